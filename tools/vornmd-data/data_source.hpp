// A data file opened for reading twice over: the walk of its framing, which says how long each
// record is, and a unit of the library, which reads the records' data.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "record_probe.hpp"
#include "statements.hpp"

namespace vornmd_data {

// The layout and numeric format named on the command line; nullopt with the reason.
std::optional<file_spec> spec_from(const std::string& layout, const std::string& convert,
                                   uint64_t recl, std::string* why);

class data_source {
public:
    // Opens the file's walk and connects the unit; nullptr with the reason.
    static std::unique_ptr<data_source> open(const std::string& path, const file_spec& spec,
                                             int32_t unit, std::string* why);
    ~data_source();
    record_probe& probe() { return *probe_; }
    int32_t unit() const { return unit_; }
    const file_spec& spec() const { return spec_; }
    // Passes over a record with a READ of no items.
    outcome skip_record();

private:
    data_source() = default;
    std::unique_ptr<record_probe> probe_;
    file_spec spec_;
    int32_t unit_ = 0;
    bool connected_ = false;
};

}  // namespace vornmd_data
