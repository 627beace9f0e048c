// Serial lines on Windows: the COM devices opened for overlapped I/O, their control block,
// time-outs, purges and escape functions, passed through to the system.
#include <windows.h>

#include <cstdio>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

namespace {

HANDLE win(handle h) { return reinterpret_cast<HANDLE>(h); }

// Waits for an overlapped operation that ReadFile or WriteFile started.
bool finish_overlapped(HANDLE line, BOOL started, OVERLAPPED* overlapped, uint32_t* done) {
    DWORD moved = 0;
    bool ok;
    if (started || GetLastError() == ERROR_IO_PENDING) {
        ok = GetOverlappedResult(line, overlapped, &moved, TRUE) != 0;
    } else {
        ok = false;
    }
    if (done != nullptr) *done = moved;
    return ok;
}

}  // namespace

bool serial_device_path(uint32_t port, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return false;
    // The device namespace form reaches every port number, not only COM1 to COM9.
    const int n = std::snprintf(buffer, size, "\\\\.\\COM%u", port);
    return n > 0 && static_cast<size_t>(n) < size;
}

bool serial_port_mapped(uint32_t) { return true; }

handle open_serial_port(uint32_t port) {
    char name[32];
    if (!serial_device_path(port, name, sizeof name)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return invalid_handle;
    }
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
    return h == INVALID_HANDLE_VALUE ? invalid_handle : reinterpret_cast<handle>(h);
}

bool close_serial_port(handle line) { return CloseHandle(win(line)) != 0; }

bool get_comm_state(handle line, comm_state* state) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(win(line), &dcb)) return false;
    state->baud_rate = dcb.BaudRate;
    state->byte_size = dcb.ByteSize;
    state->parity = dcb.Parity;
    state->stop_bits = dcb.StopBits;
    state->dtr_control = static_cast<uint8_t>(dcb.fDtrControl);
    state->rts_control = static_cast<uint8_t>(dcb.fRtsControl);
    state->binary = dcb.fBinary != 0;
    state->parity_check = dcb.fParity != 0;
    state->out_cts_flow = dcb.fOutxCtsFlow != 0;
    state->out_dsr_flow = dcb.fOutxDsrFlow != 0;
    state->dsr_sensitivity = dcb.fDsrSensitivity != 0;
    state->tx_continue_on_xoff = dcb.fTXContinueOnXoff != 0;
    state->out_x = dcb.fOutX != 0;
    state->in_x = dcb.fInX != 0;
    state->error_char_enabled = dcb.fErrorChar != 0;
    state->null_strip = dcb.fNull != 0;
    state->abort_on_error = dcb.fAbortOnError != 0;
    state->xon_limit = dcb.XonLim;
    state->xoff_limit = dcb.XoffLim;
    state->xon_char = static_cast<uint8_t>(dcb.XonChar);
    state->xoff_char = static_cast<uint8_t>(dcb.XoffChar);
    state->error_char = static_cast<uint8_t>(dcb.ErrorChar);
    state->eof_char = static_cast<uint8_t>(dcb.EofChar);
    state->event_char = static_cast<uint8_t>(dcb.EvtChar);
    return true;
}

bool set_comm_state(handle line, const comm_state* state) {
    // The fields the record does not carry keep the device's values.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(win(line), &dcb)) return false;
    dcb.BaudRate = state->baud_rate;
    dcb.ByteSize = state->byte_size;
    dcb.Parity = state->parity;
    dcb.StopBits = state->stop_bits;
    dcb.fDtrControl = state->dtr_control;
    dcb.fRtsControl = state->rts_control;
    dcb.fBinary = state->binary;
    dcb.fParity = state->parity_check;
    dcb.fOutxCtsFlow = state->out_cts_flow;
    dcb.fOutxDsrFlow = state->out_dsr_flow;
    dcb.fDsrSensitivity = state->dsr_sensitivity;
    dcb.fTXContinueOnXoff = state->tx_continue_on_xoff;
    dcb.fOutX = state->out_x;
    dcb.fInX = state->in_x;
    dcb.fErrorChar = state->error_char_enabled;
    dcb.fNull = state->null_strip;
    dcb.fAbortOnError = state->abort_on_error;
    dcb.XonLim = state->xon_limit;
    dcb.XoffLim = state->xoff_limit;
    dcb.XonChar = static_cast<char>(state->xon_char);
    dcb.XoffChar = static_cast<char>(state->xoff_char);
    dcb.ErrorChar = static_cast<char>(state->error_char);
    dcb.EofChar = static_cast<char>(state->eof_char);
    dcb.EvtChar = static_cast<char>(state->event_char);
    return SetCommState(win(line), &dcb) != 0;
}

bool get_comm_timeouts(handle line, comm_timeouts* timeouts) {
    COMMTIMEOUTS t{};
    if (!GetCommTimeouts(win(line), &t)) return false;
    timeouts->read_interval = t.ReadIntervalTimeout;
    timeouts->read_total_multiplier = t.ReadTotalTimeoutMultiplier;
    timeouts->read_total_constant = t.ReadTotalTimeoutConstant;
    timeouts->write_total_multiplier = t.WriteTotalTimeoutMultiplier;
    timeouts->write_total_constant = t.WriteTotalTimeoutConstant;
    return true;
}

bool set_comm_timeouts(handle line, const comm_timeouts* timeouts) {
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = timeouts->read_interval;
    t.ReadTotalTimeoutMultiplier = timeouts->read_total_multiplier;
    t.ReadTotalTimeoutConstant = timeouts->read_total_constant;
    t.WriteTotalTimeoutMultiplier = timeouts->write_total_multiplier;
    t.WriteTotalTimeoutConstant = timeouts->write_total_constant;
    return SetCommTimeouts(win(line), &t) != 0;
}

bool purge_comm(handle line, uint32_t flags) { return PurgeComm(win(line), flags) != 0; }

bool escape_comm_function(handle line, uint32_t function) {
    return EscapeCommFunction(win(line), function) != 0;
}

bool serial_read(handle line, void* buffer, uint32_t count, uint32_t* done, handle event) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = win(event);
    const BOOL started = ReadFile(win(line), buffer, count, nullptr, &overlapped);
    return finish_overlapped(win(line), started, &overlapped, done);
}

bool serial_write(handle line, const void* data, uint32_t count, uint32_t* done, handle event) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = win(event);
    const BOOL started = WriteFile(win(line), data, count, nullptr, &overlapped);
    return finish_overlapped(win(line), started, &overlapped, done);
}

}  // namespace vornmd::plat
