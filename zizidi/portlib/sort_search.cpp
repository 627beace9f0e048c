// SORTQQ and BSEARCHQQ: the ascending sort and the binary search of an array whose element
// type a size code names (REAL(4), REAL(8), INTEGER(1), (2), (4), or CHARACTER of a length).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vornmd/portlib.h"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/portlib/port_text.hpp"

namespace vornmd {
namespace {

enum class element_kind { real4, real8, int1, int2, int4, character, invalid };
struct element_type {
    element_kind kind;
    size_t size;
};

element_type element_type_of(int32_t code) {
    switch (code) {
    case FOR_SORT_REAL4: return {element_kind::real4, sizeof(float)};
    case FOR_SORT_REAL8: return {element_kind::real8, sizeof(double)};
    case FOR_SORT_INT1: return {element_kind::int1, sizeof(int8_t)};
    case FOR_SORT_INT2: return {element_kind::int2, sizeof(int16_t)};
    case FOR_SORT_INT4: return {element_kind::int4, sizeof(int32_t)};
    default:
        if (code >= 1 && code <= FOR_SORT_CHARACTER_MAX)
            return {element_kind::character, static_cast<size_t>(code)};
        return {element_kind::invalid, 0};
    }
}

// ---- The order ----
// Numbers by value, where any comparison that involves a NaN says "less"; integers signed;
// characters byte by byte as unsigned values.

template <class T>
T load(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class T>
int compare_numbers(const uint8_t* a, const uint8_t* b, size_t) {
    const T x = load<T>(a), y = load<T>(b);
    if (x < y) return -1;
    if (y < x) return 1;
    return x == y ? 0 : -1;  // unordered: a NaN is involved
}

int compare_characters(const uint8_t* a, const uint8_t* b, size_t length) {
    return std::memcmp(a, b, length);
}

using comparison = int (*)(const uint8_t*, const uint8_t*, size_t);

comparison comparison_of(element_kind kind) {
    switch (kind) {
    case element_kind::real4: return compare_numbers<float>;
    case element_kind::real8: return compare_numbers<double>;
    case element_kind::int1: return compare_numbers<int8_t>;
    case element_kind::int2: return compare_numbers<int16_t>;
    case element_kind::int4: return compare_numbers<int32_t>;
    default: return compare_characters;
    }
}

// ---- Sorting ----

// Sorts elements of type T in place, working on an aligned copy when the array is not
// aligned for T; false when that copy cannot be had.
template <class T, class Sort>
bool sort_typed(uint8_t* data, size_t count, Sort sort) {
    if (reinterpret_cast<uintptr_t>(data) % alignof(T) == 0) {
        sort(reinterpret_cast<T*>(data), count);
        return true;
    }
    T* copy = static_cast<T*>(std::malloc(count * sizeof(T)));
    if (copy == nullptr) return false;
    std::memcpy(copy, data, count * sizeof(T));
    sort(copy, count);
    std::memcpy(data, copy, count * sizeof(T));
    std::free(copy);
    return true;
}

template <class T>
void sort_integers(T* a, size_t count) {
    std::sort(a, a + count);
}

// NaN compares less than whatever it meets, so the NaNs come first; the numbers follow in
// ascending order. (Sorting with the "less" answer itself would not be a consistent order.)
template <class T>
void sort_reals(T* a, size_t count) {
    T* numbers = std::partition(a, a + count, [](T x) { return x != x; });
    std::sort(numbers, a + count);
}

// The same order as a comparison, for the sort of elements where they stand.
template <class T>
int compare_reals_for_sort(const uint8_t* a, const uint8_t* b, size_t size) {
    const T x = load<T>(a), y = load<T>(b);
    const bool x_nan = x != x, y_nan = y != y;
    if (x_nan || y_nan) return x_nan == y_nan ? 0 : (x_nan ? -1 : 1);
    return compare_numbers<T>(a, b, size);
}

void swap_elements(uint8_t* a, uint8_t* b, size_t size) {
    for (size_t i = 0; i < size; ++i) std::swap(a[i], b[i]);
}

// Heap sort of elements of any size where they stand: O(n log n) without memory of its own.
void heap_sort(uint8_t* data, size_t count, size_t size, comparison compare) {
    auto at = [&](size_t i) { return data + i * size; };
    auto sift_down = [&](size_t root, size_t end) {
        for (;;) {
            size_t child = 2 * root + 1;
            if (child >= end) return;
            if (child + 1 < end && compare(at(child), at(child + 1), size) < 0) ++child;
            if (compare(at(root), at(child), size) >= 0) return;
            swap_elements(at(root), at(child), size);
            root = child;
        }
    };
    for (size_t i = count / 2; i-- > 0;) sift_down(i, count);
    for (size_t end = count; end-- > 1;) {
        swap_elements(at(0), at(end), size);
        sift_down(0, end);
    }
}

// CHARACTER elements by keys: the first eight bytes of an element, read as a big-endian
// number, order elements as their bytes do. Elements of up to eight bytes are sorted as
// those numbers alone; longer ones by the number and then their other bytes, the elements
// being copied into the order found. False when the work memory cannot be had.
constexpr size_t key_bytes = sizeof(uint64_t);

uint64_t key_of(const uint8_t* element, size_t length) {
    uint64_t key = 0;
    const size_t n = length < key_bytes ? length : key_bytes;
    for (size_t i = 0; i < n; ++i) key |= uint64_t{element[i]} << (8 * (key_bytes - 1 - i));
    return key;
}

bool sort_short_characters(uint8_t* data, size_t count, size_t length) {
    auto* keys = static_cast<uint64_t*>(std::malloc(count * sizeof(uint64_t)));
    if (keys == nullptr) return false;
    for (size_t i = 0; i < count; ++i) keys[i] = key_of(data + i * length, length);
    std::sort(keys, keys + count);
    for (size_t i = 0; i < count; ++i)
        for (size_t b = 0; b < length; ++b)
            data[i * length + b] = static_cast<uint8_t>(keys[i] >> (8 * (key_bytes - 1 - b)));
    std::free(keys);
    return true;
}

struct keyed_element {
    uint64_t key;
    const uint8_t* element;
};

bool sort_long_characters(uint8_t* data, size_t count, size_t length) {
    auto* order = static_cast<keyed_element*>(std::malloc(count * sizeof(keyed_element)));
    auto* sorted = static_cast<uint8_t*>(std::malloc(count * length));
    if (order == nullptr || sorted == nullptr) {
        std::free(order);
        std::free(sorted);
        return false;
    }
    for (size_t i = 0; i < count; ++i) order[i] = {key_of(data + i * length, length), data + i * length};
    const size_t rest = length - key_bytes;
    std::sort(order, order + count, [rest](const keyed_element& a, const keyed_element& b) {
        if (a.key != b.key) return a.key < b.key;
        return std::memcmp(a.element + key_bytes, b.element + key_bytes, rest) < 0;
    });
    for (size_t i = 0; i < count; ++i) std::memcpy(sorted + i * length, order[i].element, length);
    std::memcpy(data, sorted, count * length);
    std::free(order);
    std::free(sorted);
    return true;
}

bool sort_characters_by_key(uint8_t* data, size_t count, size_t length) {
    return length <= key_bytes ? sort_short_characters(data, count, length)
                               : sort_long_characters(data, count, length);
}

void sort_elements(uint8_t* data, size_t count, element_type type) {
    bool sorted = false;
    comparison order = comparison_of(type.kind);
    switch (type.kind) {
    case element_kind::real4:
        sorted = sort_typed<float>(data, count, sort_reals<float>);
        order = compare_reals_for_sort<float>;
        break;
    case element_kind::real8:
        sorted = sort_typed<double>(data, count, sort_reals<double>);
        order = compare_reals_for_sort<double>;
        break;
    case element_kind::int1: sorted = sort_typed<int8_t>(data, count, sort_integers<int8_t>); break;
    case element_kind::int2: sorted = sort_typed<int16_t>(data, count, sort_integers<int16_t>); break;
    case element_kind::int4: sorted = sort_typed<int32_t>(data, count, sort_integers<int32_t>); break;
    case element_kind::character:
        sorted = fast_paths && sort_characters_by_key(data, count, type.size);
        break;
    case element_kind::invalid: return;
    }
    // Without memory for the work, the elements are sorted where they stand.
    if (!sorted) heap_sort(data, count, type.size, order);
}

uint8_t* address_of(const for_word* address) {
    return address != nullptr ? reinterpret_cast<uint8_t*>(*address) : nullptr;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT void FOR_FORTRAN_CALL SORTQQ(const for_word* address, int32_t* count,
                                        const int32_t* size_code) {
    uint8_t* data = address_of(address);
    const element_type type = element_type_of(*size_code);
    if (data == nullptr || *count <= 0 || type.kind == element_kind::invalid) {
        set_error_indicator(port_error::invalid);
        *count = 0;
        return;
    }
    sort_elements(data, static_cast<size_t>(*count), type);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL BSEARCHQQ(const for_word* key_address,
                                              const for_word* array_address,
                                              const int32_t* count, const int32_t* size_code) {
    const element_type type = element_type_of(*size_code);
    const uint8_t* key = address_of(key_address);
    const uint8_t* data = address_of(array_address);
    if (type.kind == element_kind::invalid || key == nullptr || data == nullptr) {
        set_error_indicator(port_error::invalid);
        return 0;
    }
    const comparison compare = comparison_of(type.kind);
    size_t low = 0;
    size_t high = *count > 0 ? static_cast<size_t>(*count) : 0;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = compare(key, data + middle * type.size, type.size);
        if (order == 0) return static_cast<int32_t>(middle + 1);
        if (order < 0) high = middle;
        else low = middle + 1;
    }
    return 0;
}

}  // extern "C"
