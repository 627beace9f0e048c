// SPORT_SHOW_STATE: a connected port's line settings, and on request its time-outs, listed
// on standard output piece by piece.
#include <cstdarg>
#include <cstdio>

#include "vornmd/sport.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/sport/sport_port.hpp"

using namespace vornmd;
using namespace vornmd::sport;

namespace {

// Every piece is formatted in this one buffer under its lock, then written out.
char listing_buffer[4096];
// The lock is taken for one piece at a time, not for a whole listing, so pieces from two threads
// can alternate on standard output, but one piece never overwrites another in the buffer.
volatile int32_t listing_lock;

void show(const char* format, ...) {
    // Without the lock the shared buffer may be in use by another thread, so the piece is dropped
    // rather than formatted over someone else's text.
    if (global_lock_acquire(&listing_lock) != 0) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(listing_buffer, sizeof listing_buffer, format, args);
    va_end(args);
    if (n > 0) {
        // vsnprintf returns the length the full text would need, not what it stored. A piece of
        // 5000 characters gives n = 5000 while the buffer holds 4095 and the closing null, so 4095
        // are written.
        const uint32_t length = static_cast<uint32_t>(n) < sizeof listing_buffer
                                    ? static_cast<uint32_t>(n)
                                    : static_cast<uint32_t>(sizeof listing_buffer - 1);
        uint32_t done = 0;
        plat::write_file(plat::std_handle(plat::std_stream::output), listing_buffer, length, &done);
    }
    global_lock_release(&listing_lock);
}

const char* stop_bits_text(uint8_t code) {
    switch (code) {
    case plat::comm_stop_bits::one: return "1";
    case plat::comm_stop_bits::one_and_half: return "1.5";
    case plat::comm_stop_bits::two: return "2";
    default: return "?";
    }
}

char parity_letter(uint8_t parity) {
    constexpr char letters[] = "NOEMS";  // none, odd, even, mark, space
    // The array also holds the closing null, so its size is 6 and the limit is 5: parity 4 gives
    // S, parity 5 gives a question mark.
    return parity < sizeof letters - 1 ? letters[parity] : '?';
}

unsigned flag(bool value) { return value ? 1u : 0u; }

}  // namespace

extern "C" {

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_SHOW_STATE(const int32_t* port, const int32_t* level) {
    sport_port* p = find_own_port(port);
    if (p == nullptr) return static_cast<int32_t>(plat::win_error::invalid_parameter);
    plat::comm_state s;
    // The settings, and the time-outs if wanted, are fetched before the first piece is shown, so a
    // failing call returns its error with nothing listed.
    if (!plat::get_comm_state(p->device, &s)) return static_cast<int32_t>(plat::last_error());
    const int32_t given = level != nullptr ? *level : 0;
    // The last digit of the level picks the detail, and a level of 10 or more adds the time-outs.
    // Level 13 lists detail 3 with time-outs, level 10 the short form with time-outs; a null or
    // negative level gives the short form alone.
    const int32_t detail = given > 0 ? given % 10 : 0;
    plat::comm_timeouts t{};
    const bool with_timeouts = given >= 10;
    if (with_timeouts && !plat::get_comm_timeouts(p->device, &t))
        return static_cast<int32_t>(plat::last_error());

    show(" COM%u:", static_cast<unsigned>(p->port_number));
    if (detail == 0) {
        show("  Baud/Data/Stop/Parity: %lu,%u,%s", static_cast<unsigned long>(s.baud_rate),
             static_cast<unsigned>(s.byte_size), stop_bits_text(s.stop_bits));
        // With parity checking off the short form prints N whatever parity code is stored; the
        // longer form shows the switch and the code separately.
        show(",%c\n", s.parity_check ? parity_letter(s.parity) : 'N');
    } else {
        show("  BaudRate: %lu", static_cast<unsigned long>(s.baud_rate));
        show("  ParityEnb: %u", flag(s.parity_check));
        show("  Parity: %c", parity_letter(s.parity));
        show("  DataBits: %u", static_cast<unsigned>(s.byte_size));
        show("  StopBits: %s\n", stop_bits_text(s.stop_bits));
    }
    // The blocks add up: detail 3 prints this one and the next, and details 5 to 9 print the same
    // as 4.
    if (detail >= 2) {
        show(" RTSctrl: %u", static_cast<unsigned>(s.rts_control));
        show("  OutCTSFlow: %u", flag(s.out_cts_flow));
        show("  OutDSRFlow: %u", flag(s.out_dsr_flow));
        show("  DTRctrl: %u", static_cast<unsigned>(s.dtr_control));
        show("  DSRSense: %u\n", flag(s.dsr_sensitivity));
    }
    if (detail >= 3) {
        show(" OutXonOff: %u", flag(s.out_x));
        show("  InXonOff: %u", flag(s.in_x));
        show("  TXContXonOff: %u", flag(s.tx_continue_on_xoff));
        show("  Binmode: %u", flag(s.binary));
        show("  NullStrip: %u\n", flag(s.null_strip));
        show(" XonLim: %u", static_cast<unsigned>(s.xon_limit));
        show("  XoffLim: %u", static_cast<unsigned>(s.xoff_limit));
        show("  XonChar: %u", static_cast<unsigned>(s.xon_char));
        show("  XoffChar: %u\n", static_cast<unsigned>(s.xoff_char));
    }
    if (detail >= 4) {
        show(" ErrCharEnb: %u", flag(s.error_char_enabled));
        show("  ErrChar: %u", static_cast<unsigned>(s.error_char));
        show("  EvtChar: %u", static_cast<unsigned>(s.event_char));
        show("  EofChar: %u", static_cast<unsigned>(s.eof_char));
        show("  ErrAbort: %u\n", flag(s.abort_on_error));
    }
    if (with_timeouts) {
        // Time-outs are listed as unsigned values, so one set as -1 through SPORT_SET_TIMEOUTS
        // appears as 4294967295 if the system keeps it unchanged.
        show(" ReadIntervalTimeout= %lu\n", static_cast<unsigned long>(t.read_interval));
        show(" ReadTotalTimeoutMultiplier= %lu", static_cast<unsigned long>(t.read_total_multiplier));
        show("  WriteTotalTimeoutMultiplier= %lu\n",
             static_cast<unsigned long>(t.write_total_multiplier));
        show(" ReadTotalTimeoutConstant= %lu", static_cast<unsigned long>(t.read_total_constant));
        show("  WriteTotalTimeoutConstant= %lu\n",
             static_cast<unsigned long>(t.write_total_constant));
    }
    return 0;
}

}  // extern "C"
