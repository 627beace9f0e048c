// The record layouts and numeric formats the tool names, and how OPEN asks for each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornmd_data {

enum class layout_kind : uint8_t { variable, segmented, blocked, fixed, stream, stream_lf, stream_cr };
enum class conversion_kind : uint8_t { native, big_endian, ibm, cray, zold, zolg, fdx, fgx };

std::optional<layout_kind> layout_named(std::string_view name);
std::optional<conversion_kind> conversion_named(std::string_view name);
const char* layout_name(layout_kind k);
const char* conversion_name(conversion_kind k);
// The names the command line accepts, for its help.
std::string layout_names();
std::string conversion_names();

// The RECORDTYPE= word of a layout (null for the blocked layout, which is asked for by the
// connecting statement's compatibility flag), and the CONVERT= word (null for native).
const char* record_type_word(layout_kind k);
const char* convert_word(conversion_kind k);

// Whether the length words (and numbers) of a conversion are big-endian.
bool big_endian_words(conversion_kind k);
// Whether the numbers of two conversions are stored alike, so raw bytes may be copied.
bool same_numbers(conversion_kind a, conversion_kind b);

}  // namespace vornmd_data
