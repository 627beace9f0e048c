// The compiled-code simulator: builds a statement's descriptor stream and item address list
// (and keyword lists) the way compiled code lays them out, so tests read like the statement.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "vornmd/abi.h"

namespace vornmd::test {

// The type code compiled code uses for a C++ element type (CHARACTER is 56).
template <class T>
constexpr int32_t type_code_of() {
    if constexpr (std::is_same_v<T, int8_t>) return FOR_TYPE_INT1;
    else if constexpr (std::is_same_v<T, uint8_t>) return FOR_TYPE_UINT1;
    else if constexpr (std::is_same_v<T, int16_t>) return FOR_TYPE_INT2;
    else if constexpr (std::is_same_v<T, uint16_t>) return FOR_TYPE_UINT2;
    else if constexpr (std::is_same_v<T, int32_t>) return FOR_TYPE_INT4;
    else if constexpr (std::is_same_v<T, uint32_t>) return FOR_TYPE_UINT4;
    else if constexpr (std::is_same_v<T, int64_t>) return FOR_TYPE_INT8;
    else if constexpr (std::is_same_v<T, uint64_t>) return FOR_TYPE_UINT8;
    else if constexpr (std::is_same_v<T, float>) return FOR_TYPE_REAL4;
    else if constexpr (std::is_same_v<T, double>) return FOR_TYPE_REAL8;
    else if constexpr (std::is_same_v<T, std::complex<float>>) return FOR_TYPE_COMPLEX8;
    else if constexpr (std::is_same_v<T, std::complex<double>>) return FOR_TYPE_COMPLEX16;
    else if constexpr (std::is_same_v<T, char>) return FOR_TYPE_CHARACTER;
    else static_assert(sizeof(T) == 0, "no type code for this element type");
}

// Bounds of one dimension of an array with bounds.
struct Bounds {
    for_sword lower, upper;
};
// One dimension as the descriptor carries it: bounds and the stride in bytes.
struct Dim {
    for_sword lower, upper, stride;
};
// A subscript triplet first:last:step of an array section.
struct Triplet {
    for_sword first, last, step = 1;
};

class Items {
public:
    Items() : Items(false) {}
    explicit Items(bool keyword_list) : keyword_list_(keyword_list) {
        desc_.reserve(64);  // desc() and addr() are never null, even for an empty list
        addr_.reserve(16);
    }

    // ---- By reference (mechanism 3; the *_b forms and ref_b use 10) ----
    Items& i1(int8_t* p) { return ref(FOR_TYPE_INT1, p); }
    Items& i2(int16_t* p) { return ref(FOR_TYPE_INT2, p); }
    Items& i4(int32_t* p) { return ref(FOR_TYPE_INT4, p); }
    Items& i8(int64_t* p) { return ref(FOR_TYPE_INT8, p); }
    Items& u1(uint8_t* p) { return ref(FOR_TYPE_UINT1, p); }
    Items& u2(uint16_t* p) { return ref(FOR_TYPE_UINT2, p); }
    Items& u4(uint32_t* p) { return ref(FOR_TYPE_UINT4, p); }
    Items& u8(uint64_t* p) { return ref(FOR_TYPE_UINT8, p); }
    Items& l1(int8_t* p) { return ref(FOR_TYPE_LOGICAL1, p); }
    Items& l2(int16_t* p) { return ref(FOR_TYPE_LOGICAL2, p); }
    Items& l4(int32_t* p) { return ref(FOR_TYPE_LOGICAL4, p); }
    Items& l8(int64_t* p) { return ref(FOR_TYPE_LOGICAL8, p); }
    Items& r4(float* p) { return ref(FOR_TYPE_REAL4, p); }
    Items& r8(double* p) { return ref(FOR_TYPE_REAL8, p); }
    Items& r16(void* p) { return ref(FOR_TYPE_REAL16, p); }
    Items& c8(std::complex<float>* p) { return ref(FOR_TYPE_COMPLEX8, p); }
    Items& c16(std::complex<double>* p) { return ref(FOR_TYPE_COMPLEX16, p); }
    Items& c32(void* p) { return ref(FOR_TYPE_COMPLEX32, p); }
    Items& ref(int32_t type, const void* p);
    Items& ref_b(int32_t type, const void* p);

    // ---- By value (mechanism 1: the value in as many words as its size needs) ----
    Items& value_i1(int8_t v) { return value(FOR_TYPE_INT1, &v, sizeof v); }
    Items& value_i2(int16_t v) { return value(FOR_TYPE_INT2, &v, sizeof v); }
    Items& value_i4(int32_t v) { return value(FOR_TYPE_INT4, &v, sizeof v); }
    Items& value_i8(int64_t v) { return value(FOR_TYPE_INT8, &v, sizeof v); }
    Items& value_l4(int32_t v) { return value(FOR_TYPE_LOGICAL4, &v, sizeof v); }
    Items& value_r4(float v) { return value(FOR_TYPE_REAL4, &v, sizeof v); }
    Items& value_r8(double v) { return value(FOR_TYPE_REAL8, &v, sizeof v); }
    Items& value_c8(std::complex<float> v) { return value(FOR_TYPE_COMPLEX8, &v, sizeof v); }
    Items& value_c16(std::complex<double> v) { return value(FOR_TYPE_COMPLEX16, &v, sizeof v); }
    Items& value(int32_t type, const void* bytes, size_t size);

    // ---- Character scalars (mechanism 4: length, address) ----
    // A CHARACTER*N variable: all N bytes of the array.
    template <size_t N>
    Items& chars(char (&variable)[N]) { return chars(variable, static_cast<int32_t>(N)); }
    // A character literal: its text without the terminating NUL.
    template <size_t N>
    Items& chars(const char (&literal)[N]) { return chars(literal, static_cast<int32_t>(N - 1)); }
    Items& chars(const char* p, int32_t length);

    // ---- Contiguous arrays (mechanism 5: total length, address) ----
    template <class T, size_t N>
    Items& array(T (&a)[N]) { return array(a, N); }
    template <class T>
    Items& array(T* a, size_t count) {
        return contiguous(type_code_of<T>(), a, static_cast<int32_t>(count * sizeof(T)));
    }
    Items& contiguous(int32_t type, const void* p, int32_t total_length);
    // Contiguous character array (mechanism 6: total length, address, element length).
    Items& char_array(const char* p, int32_t element_length, int32_t count);

    // ---- Arrays with bounds (mechanism 7; mechanism 8 for CHARACTER) ----
    // A whole array of the given bounds, column-major, element type from T.
    template <class T>
    Items& array(T* a, Bounds b) { return array(a, {b}); }
    template <class T>
    Items& array(T* a, std::initializer_list<Bounds> bounds) {
        return whole(type_code_of<T>(), a, sizeof(T), bounds);
    }
    Items& whole(int32_t type, const void* a, size_t element_size,
                 std::initializer_list<Bounds> bounds);
    // A section a(t1, t2, ...) of an array of the given extents (lower bounds 1):
    // negative steps walk backwards from `first`.
    template <class T>
    Items& section(T* a, std::initializer_list<for_sword> extents,
                   std::initializer_list<Triplet> triplets) {
        return section_of(type_code_of<T>(), a, sizeof(T), extents, triplets);
    }
    Items& section_of(int32_t type, const void* a, size_t element_size,
                      std::initializer_list<for_sword> extents,
                      std::initializer_list<Triplet> triplets);
    // The descriptor spelled out: rank from dims, byte strides as given.
    Items& bounded(int32_t type, const void* first, const void* array, std::vector<Dim> dims);
    Items& char_bounded(const char* first, const char* array, int32_t element_length,
                        std::vector<Dim> dims);
    // CHARACTER*len array(bounds) stored contiguously, column-major (mechanism 8).
    Items& char_whole(const char* a, int32_t element_length, std::initializer_list<Bounds> bounds);

    // ---- Markers and special items ----
    Items& end() { return marker_item(FOR_TYPE_END); }          // end of the statement's list
    Items& batch();                                              // end of this call's batch
    Items& marker_end() { return marker_item(FOR_TYPE_MARKER_END); }
    Items& marker(uint8_t mechanism = 0);                        // type 61: takes no words
    Items& two_word(for_word total_length, for_word element_length,
                    uint8_t mechanism = FOR_MECH_VALUE);         // type 60
    // Any two bytes and words, for error tests (bad codes are taken as given).
    Items& raw(int type, int mechanism, std::initializer_list<for_word> words = {});

    // ---- Keyword lists: the keyword code of the next item ----
    Items& key(int8_t code) {
        next_keyword_ = code;
        return *this;
    }

    // ---- What the entry points receive ----
    for_word* frame() { return frame_; }
    // The descriptor stream and address list of batch k (batches split at batch()).
    const uint8_t* desc(size_t k = 0) const;
    const for_word* addr(size_t k = 0) const;
    for_word* addr_mutable(size_t k = 0);
    size_t desc_size() const { return desc_.size(); }
    size_t addr_size() const { return addr_.size(); }
    size_t batches() const { return batch_desc_.size() + 1; }

private:
    Items& marker_item(int type);
    void head(int type, int mechanism);
    void word(for_word w) { addr_.push_back(w); }
    void word(const void* p) { addr_.push_back(reinterpret_cast<for_word>(p)); }
    void word_signed(for_sword w) { addr_.push_back(static_cast<for_word>(w)); }
    Items& bounded_words(int mechanism, int32_t type, const void* first, const void* array,
                         int32_t element_length, const std::vector<Dim>& dims);

    bool keyword_list_ = false;
    int8_t next_keyword_ = 0;
    std::vector<uint8_t> desc_;
    std::vector<for_word> addr_;
    std::vector<size_t> batch_desc_;  // stream offset where each later batch starts
    std::vector<size_t> batch_addr_;
    for_word frame_[FOR_FRAME_WORDS] = {};
};

// A keyword list (OPEN, CLOSE, INQUIRE): every item carries a keyword code and a reserved
// byte after its two bytes.
//   Keys k; k.key(code_file).chars("a.dat").key(code_recl).value_i4(80).end();
class Keys : public Items {
public:
    Keys() : Items(true) {}
};

}  // namespace vornmd::test
