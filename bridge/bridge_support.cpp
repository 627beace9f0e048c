// Outcome reporting, unsupported forms, array items, the format cache and the exit flush.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/bridge.hpp"
#include "zizidi/diag/conditions.hpp"

namespace vornmd::bridge {

uint32_t handler_flags(const gf_common* c) {
    uint32_t f = FOR_SF_NEWER_RULES;
    const bool iostat = c->flags & gf::iostat;
    if (iostat || (c->flags & gf::err)) f |= FOR_SF_ERR_HANDLED;
    if (iostat || (c->flags & gf::end)) f |= FOR_SF_END;
    if (iostat || (c->flags & gf::eor)) f |= FOR_SF_EOR;
    return f;
}

void report(gf_common* c, int result, int32_t unit) {
    if (result == 0) return;
    const int32_t outcome = result == -1   ? gf::libreturn_end
                            : result == -2 ? gf::libreturn_eor
                                           : gf::libreturn_error;
    c->flags = (c->flags & ~gf::libreturn_mask) | outcome;
    if (c->flags & gf::iostat) *c->iostat = result;
    if ((c->flags & gf::iomsg) && c->iomsg_len > 0) {
        const int length = c->iomsg_len > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(c->iomsg_len);
        for__io_message(result, unit, c->iomsg, length);
    }
}

namespace {
// The number IOSTAT= receives for a form the library does not have: the user-message
// condition that the severe diagnostic shows.
constexpr int32_t unsupported_number = error_number::emitted_severe;
constexpr int32_t severe_user_message = 4 << 26;

void fill(char* out, size_t size, const char* text) {
    size_t n = std::strlen(text);
    if (n > size) n = size;
    std::memcpy(out, text, n);
    std::memset(out + n, ' ', size - n);
}
}  // namespace

void unsupported(gf_common* c, const char* what) {
    // The source file by its name alone, as the diagnostics name files of units.
    const char* source = c->filename != nullptr ? c->filename : "unknown";
    if (const char* slash = std::strrchr(source, '/')) source = slash + 1;
    char text[512];
    std::snprintf(text, sizeof text, "%s is not supported by this run-time library, file %s, line %d",
                  what, source, c->line);
    if (c->flags & (gf::iostat | gf::err)) {
        c->flags = (c->flags & ~gf::libreturn_mask) | gf::libreturn_error;
        if (c->flags & gf::iostat) *c->iostat = unsupported_number;
        if (c->flags & gf::iomsg) fill(c->iomsg, c->iomsg_len, text);
        return;
    }
    for_emit_diagnostic(severe_user_message, "%s", 0, text);
    int32_t status = unsupported_number;
    for_exit(&status);
}

bool text_is(gf_text t, const char* word) {
    size_t n = t.length;
    while (n > 0 && t.text[n - 1] == ' ') --n;
    if (n != std::strlen(word)) return false;
    for (size_t i = 0; i < n; ++i) {
        char ch = t.text[i];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch != word[i]) return false;
    }
    return true;
}

void item_stream::array(int type, const gf_array* a, size_t element_length) {
    const bool character = type == FOR_TYPE_CHARACTER;
    head(type, character ? FOR_MECH_CHAR_BOUNDED : FOR_MECH_BOUNDED);
    const int rank = a->rank;
    word(static_cast<for_word>(rank));
    word(a->base_addr);
    word(a->base_addr);
    if (character) word(static_cast<for_word>(element_length));
    for (int k = 0; k < rank; ++k) {
        word(static_cast<for_word>(a->dim[k].lbound));
        word(static_cast<for_word>(a->dim[k].ubound));
        word(static_cast<for_word>(a->dim[k].stride * static_cast<ptrdiff_t>(a->elem_len)));
    }
}

namespace {
std::atomic<bool> exit_flush_connected{false};
void finish_library() { for_rtl_finish_(); }
}  // namespace

void ensure_exit_flush() {
    if (exit_flush_connected.load(std::memory_order_acquire)) return;
    if (!exit_flush_connected.exchange(true)) std::atexit(finish_library);
}

namespace {
struct format_entry {
    const char* source;  // the address compiled code passed
    size_t length;
    char* text;          // a copy, so that a format variable that changed is compiled again
    uint8_t* code;
};
constexpr size_t format_slots = 64;
thread_local format_entry format_cache[format_slots];

// The slot of a text: its own (`hit`), else a free one or one whose format variable now
// holds another text; null when both slots are taken by other texts.
format_entry* slot_of(const char* text, size_t length, bool* hit) {
    // Two slots per text. A compiled format stays until its own text changes, never
    // pushed out by another one: a statement nested in an item's function may be using
    // it. Formats that find both slots taken are compiled by the statement itself.
    const size_t first = ((reinterpret_cast<uintptr_t>(text) >> 3) ^ length) % format_slots;
    format_entry* slot = nullptr;
    *hit = false;
    for (size_t k = 0; k < 2; ++k) {
        format_entry& e = format_cache[first ^ k];
        if (e.code != nullptr && e.source == text && e.length == length) {
            *hit = std::memcmp(e.text, text, length) == 0;
            return &e;
        }
        if (e.code == nullptr && slot == nullptr) slot = &e;
    }
    return slot;
}
}  // namespace

const uint8_t* cached_format(const char* text, size_t length) {
    bool hit = false;
    format_entry* slot = slot_of(text, length, &hit);
    return hit ? slot->code : nullptr;
}

void remember_format(const char* text, size_t length) {
    bool hit = false;
    format_entry* slot = slot_of(text, length, &hit);
    if (slot == nullptr || hit) return;
    for_text_descriptor d{static_cast<for_word>(length), text};
    uint8_t* code = nullptr;
    if (for_fmt_compile(&d, &code) != 0 || code == nullptr) return;
    char* copy = static_cast<char*>(std::malloc(length == 0 ? 1 : length));
    if (copy == nullptr) {
        std::free(code);
        return;
    }
    std::memcpy(copy, text, length);
    std::free(slot->text);
    std::free(slot->code);
    *slot = {text, length, copy, code};
}

}  // namespace vornmd::bridge
