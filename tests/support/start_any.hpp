// The common start call of a family named at run time, for tests whose cases list families.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "zizidi/io/transfer_statement.hpp"

namespace vornmd::test {

namespace detail {
using start_entry = start_result (*)(for_word*, int32_t, uint32_t, uint32_t,
                                    const for_transfer_specifiers*);
template <size_t... F>
constexpr std::array<start_entry, sizeof...(F)> start_entries(std::index_sequence<F...>) {
    return {&start_statement<static_cast<family>(F)>...};
}
}  // namespace detail

inline start_result start_any(for_word* frame, int32_t unit, uint32_t flags, uint32_t extra,
                              family fam) {
    static constexpr auto entries = detail::start_entries(
        std::make_index_sequence<static_cast<size_t>(family::read_internal) + 1>{});
    return entries[static_cast<size_t>(fam)](frame, unit, flags, extra, nullptr);
}

}  // namespace vornmd::test
