// Opening a data file for the walk of its framing and for the library's READ.
#include "data_source.hpp"

#include <fmt/format.h>

namespace vornmd_data {

std::optional<file_spec> spec_from(const std::string& layout, const std::string& convert,
                                   uint64_t recl, std::string* why) {
    file_spec spec;
    const std::optional<layout_kind> l = layout_named(layout);
    if (!l) {
        *why = fmt::format("'{}' is not a layout (one of {})", layout, layout_names());
        return std::nullopt;
    }
    const std::optional<conversion_kind> c = conversion_named(convert);
    if (!c) {
        *why = fmt::format("'{}' is not a numeric format (one of {})", convert, conversion_names());
        return std::nullopt;
    }
    if (recl > 0x7FFFFFFFu) {
        *why = fmt::format("a record length of {} bytes is more than the library takes", recl);
        return std::nullopt;
    }
    if (*l == layout_kind::fixed && recl == 0) {
        *why = "the fixed layout needs its record length";
        return std::nullopt;
    }
    spec.layout = *l;
    spec.conversion = *c;
    spec.recl = static_cast<uint32_t>(recl);
    return spec;
}

std::unique_ptr<data_source> data_source::open(const std::string& path, const file_spec& spec,
                                               int32_t unit, std::string* why) {
    std::unique_ptr<data_source> s(new data_source);
    s->probe_ = record_probe::open(path, spec.layout, spec.conversion, spec.recl, why);
    if (!s->probe_) return nullptr;
    s->spec_ = spec;
    s->unit_ = unit;
    // A stream read as records of a given length: the unit itself takes the bytes as they
    // come, so its OPEN names no record length.
    file_spec unit_spec = spec;
    if (spec.layout == layout_kind::stream) unit_spec.recl = 0;
    if (outcome o = open_data_file(unit, path, unit_spec, false)) {
        *why = fmt::format("cannot open {}: {}", path, o.text);
        return nullptr;
    }
    s->connected_ = true;
    return s;
}

data_source::~data_source() {
    if (connected_) close_data_file(unit_, false);
}

outcome data_source::skip_record() {
    item_list items;
    items.end();
    record_statement read(unit_, false);
    return read.start(items);
}

}  // namespace vornmd_data
