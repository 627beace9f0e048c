// Fuzz target: arbitrary file contents read as records of every record type, from a disk
// file or a pipe, formatted or unformatted, in either byte order and with small buffers,
// never crash, hang, leak or deliver a record outside the unit's buffer; every failure is
// one of the record input layer's error numbers.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_get.hpp"

namespace {

using namespace vornmd;

constexpr uint8_t record_types[] = {record_type::fixed,     record_type::variable_old,
                                    record_type::segmented, record_type::variable,
                                    record_type::stream,    record_type::stream_lf,
                                    record_type::stream_cr};
constexpr uint32_t buffer_sizes[] = {1, 2, 7, 16, 64, 512};

int disk_fd = -1;

bool acceptable(for_status s) {
    const uint16_t n = condition_number(s);
    return n == 22 || n == 24 || n == 36 || n == 39;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/fuzz_get_record_XXXXXX";
    disk_fd = mkstemp(name);
    if (disk_fd >= 0) unlink(name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || disk_fd < 0 || size > 60000) return 0;
    const uint8_t type = record_types[data[0] % 7];
    const uint8_t mode = data[1];
    const bool from_pipe = (mode & 0x80) != 0;
    const uint32_t buffer_size = buffer_sizes[(mode >> 4) % 6];
    data += 2;
    size -= 2;

    int read_fd = disk_fd;
    if (from_pipe) {
        int fds[2];
        if (pipe(fds) != 0) return 0;
        if (write(fds[1], data, size) != static_cast<ssize_t>(size)) {
            close(fds[0]);
            close(fds[1]);
            return 0;
        }
        close(fds[1]);
        read_fd = fds[0];
    } else {
        if (ftruncate(disk_fd, 0) != 0 || pwrite(disk_fd, data, size, 0) != static_cast<ssize_t>(size))
            return 0;
        lseek(disk_fd, 0, SEEK_SET);
    }

    lub* unit = static_cast<lub*>(std::calloc(1, sizeof(lub)));
    unit->buffer_base = static_cast<uint8_t*>(std::malloc(buffer_size));
    unit->buffer_size = buffer_size;
    unit->record_length = (mode & 0x01) ? buffer_size : (buffer_size + 1) / 2;
    unit->record_type = type;
    unit->os_handle = read_fd + 1;
    unit->record_number = 1;
    unit->organization = (mode & 0x08) ? organization::relative : organization::sequential;
    unit->open_flags = open_flag::connected | open_flag::sequential |
                       ((mode & 0x02) ? open_flag::formatted : open_flag::unformatted) |
                       (from_pipe ? 0 : open_flag::disk_file) |
                       ((mode & 0x08) ? open_flag::default_option : 0);
    unit->device_class = (mode & 0x02) ? device_class::fmt_seq_file : device_class::unfmt_seq;
    if (mode & 0x04) unit->option_flags |= option_flag::big_endian;

    // Every record consumes at least one byte of the input, so more records than bytes
    // would be a loop that never ends.
    for (size_t records = 0;; ++records) {
        if (records > size + 2) abort();
        const int64_t number = unit->record_number;
        const for_status s = get_record(unit);
        if (s != 0) {
            if (!acceptable(s)) abort();
            // An end-of-file mark is passed over: read on past it when the input says so.
            if (condition_number(s) == 24 && (mode & 0x40) && unit->record_number != number)
                continue;
            break;
        }
        const uint8_t* end = unit->buffer_base + unit->buffer_size;
        if (unit->record_cursor < unit->buffer_base || unit->record_limit > end ||
            unit->record_cursor > unit->record_limit)
            abort();
        // Touch every byte of the record, as a transfer would.
        uint8_t sum = 0;
        for (const uint8_t* p = unit->record_cursor; p < unit->record_limit; ++p) sum ^= *p;
        static volatile uint8_t sink;
        sink = sum;
        unit->record_cursor = unit->record_limit;
    }

    if (!from_pipe && type == record_type::fixed) {
        // Direct-access reads of the same bytes.
        unit->open_flags = (unit->open_flags & ~open_flag::sequential) | open_flag::direct;
        for (int64_t n = 1; n <= 4; ++n) {
            unit->record_number = n;
            const for_status s = read_direct_record(unit);
            if (s != 0 && !acceptable(s)) abort();
        }
    }
    std::free(unit->buffer_base);
    std::free(unit);
    if (from_pipe) close(read_fd);
    return 0;
}
