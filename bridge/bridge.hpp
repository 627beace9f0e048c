// Shared pieces of the gfortran bridge: statement state, item streams, outcome reporting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/gfortran_blocks.hpp"
#include "vornmd/vornmd.h"

#define BRIDGE_ENTRY extern "C" __attribute__((visibility("default")))

namespace vornmd::bridge {

// A descriptor stream and item address list that one call passes to the library.
struct item_stream {
    static constexpr int max_bytes = 128, max_words = 64;  // an INQUIRE of every specifier fits
    uint8_t desc[max_bytes];
    for_word addr[max_words];
    int bytes = 0, words = 0;

    void head(int type, int mechanism) {
        desc[bytes++] = static_cast<uint8_t>(type);
        desc[bytes++] = static_cast<uint8_t>(mechanism);
    }
    void keyword(int code) {
        desc[bytes++] = static_cast<uint8_t>(static_cast<int8_t>(code));
        desc[bytes++] = 0;
    }
    void word(for_word w) { addr[words++] = w; }
    void word(const void* p) { addr[words++] = reinterpret_cast<for_word>(p); }
    void chars(const char* p, size_t length) {
        head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR);
        word(static_cast<for_word>(length));
        word(p);
    }
    // A contiguous CHARACTER array of `count` elements.
    void char_array(const char* p, size_t element_length, size_t count) {
        head(FOR_TYPE_CHARACTER, FOR_MECH_CHAR_ARRAY);
        word(static_cast<for_word>(element_length * count));
        word(p);
        word(static_cast<for_word>(element_length));
    }
    void ref(int type, const void* p) {
        head(type, FOR_MECH_REF);
        word(p);
    }
    // A gfortran array descriptor as an array with bounds and byte strides.
    void array(int type, const gf_array* a, size_t element_length);
    void batch() { head(FOR_TYPE_BATCH, 0); }
    void end() { head(FOR_TYPE_END, 0); }
};

using xmit_entry = int (*)(for_word* frame, const uint8_t* desc, const for_word* addr);

// Per-statement state, kept in the private area of the gfortran block.
struct statement {
    for_word frame[FOR_FRAME_WORDS];
    xmit_entry xmit;  // null when the statement has already ended
    int32_t unit;     // the library's unit number (FOR_UNIT_INTERNAL for internal files)
    bool reading;
    bool text;        // formatted or list-directed: the items are converted to and from text
};
static_assert(sizeof(statement) <= gf_dt::private_bytes, "state fits the block's private area");

inline statement* state_of(void* dt) {
    return reinterpret_cast<statement*>(static_cast<char*>(dt) + gf_dt::private_at);
}

// The flags word of a statement from its IOSTAT=, ERR=, END= and EOR= specifiers.
uint32_t handler_flags(const gf_common* c);
// The extra flags byte every external statement passes: list carriage control on the
// console units, and buffered files unless FORT_BUFFERED is set to a "no" value or
// GFORTRAN_UNBUFFERED_ALL asks for unbuffered units (read once).
uint32_t extra_flags();

// Whether a unit is connected (INQUIRE by unit, OPENED=), and connected for stream access
// (STREAM=).
bool unit_is_connected(int32_t unit);
bool unit_has_stream_access(int32_t unit);

// Reports a library result to the block: LIBRETURN, IOSTAT= and IOMSG= (the message of
// the error as its diagnostic names it; `unit` is the library's number of the statement's
// unit).
void report(gf_common* c, int result, int32_t unit);
// A specifier or form that the library does not have: handled like an error of the
// statement (IOSTAT=, ERR=), else a severe diagnostic that ends the program.
void unsupported(gf_common* c, const char* what);
// Trimmed, upper-case comparison of a specifier's text with a word.
bool text_is(gf_text t, const char* word);

// The library's true is every bit set; gfortran's code tests bit 0 alone (.NOT. flips it),
// so a LOGICAL the library has just stored is made gfortran's 1 or 0.
void to_gfortran_logical(void* value, int kind);
// READ (u, NML=g) and WRITE (u, NML=g) with the variables the statement registered.
void namelist_statement(void* dt, bool reading);

// Connects the exit flush of the library's units once per process.
void ensure_exit_flush();

// The conversion bits of the flags word for OPEN and unformatted statements, from the
// program's -fconvert= choice.
uint32_t conversion_flags();
// True (and the statement failed) when the program chose unformatted record markers or
// subrecord lengths the library does not write, for a unit that has records (stream
// access has none).
bool unformatted_records_unsupported(gf_common* c);

// Compiled formats cached by their text (per thread); null when the text has no
// compiled format yet.
const uint8_t* cached_format(const char* text, size_t length);
// Compiles a format text into the cache once a statement has compiled it without error:
// a text that does not compile is left to the statements, so that each reports its
// syntax error once.
void remember_format(const char* text, size_t length);

}  // namespace vornmd::bridge
