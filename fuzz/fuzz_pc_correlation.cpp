// Fuzz target: arbitrary bytes read as a ".trace" section (it comes from an image file, so
// it may be damaged) never make the PC-correlation reader read outside the section, crash
// or hang, and every answer's names are terminated within their capacity. The first four
// bytes of the input are the program counter looked up, the rest is the section.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zizidi/diag/pc_correlation.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t pc = 0;
    std::memcpy(&pc, data, 4);
    // An exactly sized copy, so that a read one byte past the section is caught.
    const size_t section_size = size - 4;
    uint8_t* section = static_cast<uint8_t*>(std::malloc(section_size ? section_size : 1));
    if (section_size) std::memcpy(section, data + 4, section_size);

    vornmd::pc_correlation answer;
    std::memset(&answer, 0x5A, sizeof answer);
    const bool found = vornmd::correlate_pc(section, section_size, pc, &answer);
    if (found != answer.found) abort();
    if (!std::memchr(answer.routine, 0, sizeof answer.routine)) abort();
    if (!std::memchr(answer.source, 0, sizeof answer.source)) abort();
    if (!found && (answer.routine[0] != '\0' || answer.source[0] != '\0')) abort();

    // The same section asked about the PC just below: walks end the same way or earlier,
    // never outside the section.
    vornmd::correlate_pc(section, section_size, pc - 1, &answer);
    std::free(section);
    return 0;
}
