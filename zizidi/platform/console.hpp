// The console keyboard read key by key without echo, and the speaker.
#pragma once

#include <cstdint>

namespace vornmd::plat {

// _kbhit: a key is waiting on the standard input (on a terminal a key pressed; on a pipe
// or a file a byte that can be read).
bool console_key_waiting();
// _getch: the next key, 0..255, without echo. On a terminal the key is taken alone, without
// waiting for a line; a key without a character of its own (arrows, function keys, Home,
// ...) arrives as two calls, 0 or 224 first, then its code. From a pipe or a file the next
// byte. -1 when the input has ended or cannot be read.
int console_read_key();
// Beep: a tone of the frequency (hertz) for the duration (milliseconds); a frequency of 0
// only waits. The call returns when the duration has passed.
void beep(uint32_t frequency, uint32_t duration_ms);

}  // namespace vornmd::plat
