// A unit block set up by hand on a file, as a connection leaves it, for the tests of the
// record layers: records go through the layer under test without OPEN or a statement.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/tempdir.hpp"
#include "zizidi/core/lub.hpp"
#include "zizidi/io/for_get.hpp"
#include "zizidi/io/for_put.hpp"

namespace vornmd::test {

// Unit 10 at record 1, connected sequential to a disk file with the layout given. Its buffer
// starts full of '#', so stale bytes that leak into a record show. Units given one node
// share the file's line state; a unit without one has its own.
class HandUnit {
public:
    struct layout {
        uint8_t type = record_type::stream_lf;
        uint8_t carriage = carriage::none;
        uint32_t record_length = 80;
        uint32_t buffer_size = 512;
        uint32_t form = open_flag::formatted;  // or open_flag::unformatted
        file_node* node = nullptr;
        bool truncate = false;  // the file is emptied first
    };

    HandUnit(const std::string& path, const layout& l) : path_(path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | (l.truncate ? O_TRUNC : 0), 0644);
        unit_ = static_cast<lub*>(std::calloc(1, sizeof(lub)));
        unit_->buffer_base = static_cast<uint8_t*>(std::malloc(l.buffer_size));
        std::memset(unit_->buffer_base, '#', l.buffer_size);
        unit_->buffer_size = l.buffer_size;
        unit_->record_length = l.record_length;
        unit_->recl = l.record_length;
        unit_->record_type = l.type;
        unit_->carriage_control = l.carriage;
        unit_->os_handle = fd_ + 1;
        unit_->unit_number = 10;
        unit_->record_number = 1;
        unit_->device_class = l.form == open_flag::formatted ? device_class::fmt_seq_file
                                                             : device_class::unfmt_seq;
        unit_->organization = organization::sequential;
        unit_->open_flags = open_flag::connected | l.form | open_flag::sequential |
                            open_flag::disk_file;
        unit_->node = l.node != nullptr ? l.node : &own_node_;
    }
    ~HandUnit() {
        std::free(unit_->buffer_base);
        std::free(unit_);
        if (fd_ >= 0) ::close(fd_);
    }
    HandUnit(const HandUnit&) = delete;
    HandUnit& operator=(const HandUnit&) = delete;

    lub* operator->() { return unit_; }
    lub* get() { return unit_; }
    file_node& node() { return *unit_->node; }  // the node it writes through
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    std::string contents() const { return read_file(path_); }

    // From now on the unit writes through its own copy of the other's descriptor: the same
    // file at the same position, as two units connected to one file by name.
    void share_descriptor_of(const HandUnit& other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = ::dup(other.fd_);
        unit_->os_handle = fd_ + 1;
    }

    // Builds one formatted record holding `text` (its first character is the control
    // character under FORTRAN carriage control), as the formatted writers do.
    void build(const std::string& text) {
        begin_formatted_record(unit_);
        std::memcpy(unit_->record_start, text.data(), text.size());
        unit_->record_cursor = unit_->record_start + text.size();
    }
    // Writes it through the record output layer and counts it, as a WRITE does.
    for_status put(const std::string& text) {
        build(text);
        const for_status status = write_formatted_record(unit_);
        if (status == 0) ++unit_->record_number;
        return status;
    }
    // An unformatted record: `data` after the framing's leading room.
    for_status put_unformatted(const std::string& data, uint32_t lead) {
        std::memcpy(unit_->buffer_base + lead, data.data(), data.size());
        unit_->record_cursor = unit_->buffer_base + lead + data.size();
        unit_->record_high = nullptr;
        return write_unformatted_record(unit_);
    }

    // What is left of the current input record.
    std::string record() const {
        return std::string(reinterpret_cast<const char*>(unit_->record_cursor),
                           static_cast<size_t>(unit_->record_limit - unit_->record_cursor));
    }
    // Gets records until one fails; returns them and leaves the failure in *last.
    std::vector<std::string> read_all(for_status* last) {
        std::vector<std::string> records;
        for (int guard = 0; guard < 1000; ++guard) {
            *last = get_record(unit_);
            if (*last != 0) break;
            records.push_back(record());
        }
        return records;
    }

private:
    std::string path_;
    int fd_ = -1;
    lub* unit_ = nullptr;
    file_node own_node_{};
};

}  // namespace vornmd::test
