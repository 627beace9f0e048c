// The descriptor-stream and address-list builder of the compiled-code simulator.
#include "support/items.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

namespace vornmd::test {

// Starts each item. A plain list gets two bytes per item, a keyword list four, the last one a
// zero. The code set by key() serves one item only: it goes back to 0 here, so an item added
// without key() carries code 0.
void Items::head(int type, int mechanism) {
    desc_.push_back(static_cast<uint8_t>(type));
    desc_.push_back(static_cast<uint8_t>(mechanism));
    if (keyword_list_) {
        desc_.push_back(static_cast<uint8_t>(next_keyword_));
        desc_.push_back(0);
        next_keyword_ = 0;
    }
}

Items& Items::ref(int32_t type, const void* p) {
    head(type, FOR_MECH_REF);
    word(p);
    return *this;
}

Items& Items::ref_b(int32_t type, const void* p) {
    head(type, FOR_MECH_REF_B);
    word(p);
    return *this;
}

// The size is rounded up to whole words: if for_word has 8 bytes, a 4-byte value takes one word
// and a 16-byte value two. A size of 0 still takes one word.
Items& Items::value(int32_t type, const void* bytes, size_t size) {
    head(type, FOR_MECH_VALUE);
    const size_t words = size == 0 ? 1 : (size + sizeof(for_word) - 1) / sizeof(for_word);
    const size_t at = addr_.size();
    // The new words are zeroed before the copy, so the bytes of the last word past the value are 0
    // and not leftovers.
    addr_.resize(at + words, 0);
    std::memcpy(&addr_[at], bytes, size);
    return *this;
}

Items& Items::chars(const char* p, int32_t length) {
    head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR);
    word(static_cast<for_word>(length));
    word(p);
    return *this;
}

Items& Items::contiguous(int32_t type, const void* p, int32_t total_length) {
    head(type, FOR_MECH_ARRAY);
    word(static_cast<for_word>(total_length));
    word(p);
    return *this;
}

// For three elements of CHARACTER*5 the words are 15, the address and 5. The product is formed in
// int32_t, so the total length has to fit there.
Items& Items::char_array(const char* p, int32_t element_length, int32_t count) {
    head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR_ARRAY);
    word(static_cast<for_word>(element_length * count));
    word(p);
    word(static_cast<for_word>(element_length));
    return *this;
}

// Shared by all the forms with bounds. `first` is the address of the element the item starts with
// and `array` that of the array itself; they differ for a section. A CHARACTER item of rank 2
// takes 4 + 2 * 3 = 10 words, other types one less because they carry no element length.
Items& Items::bounded_words(int mechanism, int32_t type, const void* first, const void* array,
                            int32_t element_length, const std::vector<Dim>& dims) {
    head(type, mechanism);
    word(static_cast<for_word>(dims.size()));
    word(first);
    word(array);
    if (mechanism == FOR_MECH_CHAR_BOUNDED) word(static_cast<for_word>(element_length));
    for (const Dim& d : dims) {
        word_signed(d.lower);
        word_signed(d.upper);
        word_signed(d.stride);
    }
    return *this;
}

Items& Items::bounded(int32_t type, const void* first, const void* array, std::vector<Dim> dims) {
    return bounded_words(FOR_MECH_BOUNDED, type, first, array, 0, dims);
}

Items& Items::char_bounded(const char* first, const char* array, int32_t element_length,
                           std::vector<Dim> dims) {
    return bounded_words(FOR_MECH_CHAR_BOUNDED, FOR_TYPE_CHARACTER, first, array,
                         element_length, dims);
}

namespace {
// Column-major strides of a whole array: dimension d steps over the extents before it.
std::vector<Dim> column_major(std::initializer_list<Bounds> bounds, size_t element_size) {
    // Bounds 0:3 and 1:2 with 4-byte elements give strides 4 and 16. A dimension whose upper bound
    // is below its lower one has extent 0, which makes the strides of all later dimensions 0.
    std::vector<Dim> dims;
    for_sword stride = static_cast<for_sword>(element_size);
    for (const Bounds& b : bounds) {
        dims.push_back({b.lower, b.upper, stride});
        const for_sword extent = b.upper >= b.lower ? b.upper - b.lower + 1 : 0;
        stride *= extent;
    }
    return dims;
}
}  // namespace

Items& Items::whole(int32_t type, const void* a, size_t element_size,
                    std::initializer_list<Bounds> bounds) {
    // CHARACTER needs the mechanism that carries an element length, so the type decides the layout
    // here.
    if (type == FOR_TYPE_CHARACTER)
        return bounded_words(FOR_MECH_CHAR_BOUNDED, type, a, a, static_cast<int32_t>(element_size),
                             column_major(bounds, element_size));
    return bounded_words(FOR_MECH_BOUNDED, type, a, a, 0, column_major(bounds, element_size));
}

Items& Items::char_whole(const char* a, int32_t element_length,
                         std::initializer_list<Bounds> bounds) {
    return bounded_words(FOR_MECH_CHAR_BOUNDED, FOR_TYPE_CHARACTER, a, a, element_length,
                         column_major(bounds, static_cast<size_t>(element_length)));
}

Items& Items::section_of(int32_t type, const void* a, size_t element_size,
                         std::initializer_list<for_sword> extents,
                         std::initializer_list<Triplet> triplets) {
    // The loop below steps through the extents once per triplet, so the counts must agree. On a
    // mismatch the test fails and no item is added.
    if (extents.size() != triplets.size()) {
        ADD_FAILURE() << "a section needs one triplet per dimension";
        return *this;
    }
    std::vector<Dim> dims;
    const uint8_t* first = static_cast<const uint8_t*>(a);
    for_sword parent_stride = static_cast<for_sword>(element_size);
    auto extent = extents.begin();
    for (const Triplet& t : triplets) {
        // Stays 0 for an empty triplet such as 5:4:1, and for a step of 0. For 9:1:-2 it is (9 -
        // 1) / 2 + 1 = 5.
        for_sword count = 0;
        if (t.step > 0 && t.last >= t.first) count = (t.last - t.first) / t.step + 1;
        if (t.step < 0 && t.first >= t.last) count = (t.first - t.last) / -t.step + 1;
        // The section is renumbered from 1, and its direction lives in the sign of the stride:
        // 9:1:-2 over 4-byte elements gives bounds 1:5, stride -8, and a first element 32 bytes
        // into the array.
        dims.push_back({1, count, t.step * parent_stride});
        first += (t.first - 1) * parent_stride;
        // Grows by the parent's full extent, not by the section's count, since the elements left
        // out still take up storage.
        parent_stride *= *extent++;
    }
    const int mechanism = type == FOR_TYPE_CHARACTER ? FOR_MECH_CHAR_BOUNDED : FOR_MECH_BOUNDED;
    return bounded_words(mechanism, type, first, a, static_cast<int32_t>(element_size), dims);
}

Items& Items::marker_item(int type) {
    head(type, 0);
    return *this;
}

// The offsets are taken after the marker is added, so the marker belongs to the batch it ends and
// the next item opens the new one. They are offsets, not pointers, because the vectors may move as
// they grow.
Items& Items::batch() {
    marker_item(FOR_TYPE_BATCH);
    batch_desc_.push_back(desc_.size());
    batch_addr_.push_back(addr_.size());
    return *this;
}

Items& Items::marker(uint8_t mechanism) {
    head(FOR_TYPE_MARKER, mechanism);
    return *this;
}

Items& Items::two_word(for_word total_length, for_word element_length, uint8_t mechanism) {
    head(FOR_TYPE_TWO_WORD, mechanism);
    word(total_length);
    word(element_length);
    return *this;
}

// The number of words is not checked against the mechanism, so a test can build a malformed item.
Items& Items::raw(int type, int mechanism, std::initializer_list<for_word> words) {
    head(type, mechanism);
    for (for_word w : words) word(w);
    return *this;
}

// Batch 0 starts at the front of the stream and batch k at the offset stored by the k-th batch()
// call. Adding more items can move the stream, so fetch the pointer once the list is complete.
const uint8_t* Items::desc(size_t k) const {
    if (k > batch_desc_.size()) {
        ADD_FAILURE() << "no batch " << k;
        return nullptr;
    }
    return desc_.data() + (k == 0 ? 0 : batch_desc_[k - 1]);
}

const for_word* Items::addr(size_t k) const {
    if (k > batch_addr_.size()) {
        ADD_FAILURE() << "no batch " << k;
        return nullptr;
    }
    return addr_.data() + (k == 0 ? 0 : batch_addr_[k - 1]);
}

// Casting const away is sound because the words belong to this object's own non-const vector. It
// gives null for a missing batch, as addr() does.
for_word* Items::addr_mutable(size_t k) { return const_cast<for_word*>(addr(k)); }

}  // namespace vornmd::test
