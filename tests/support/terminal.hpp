// A program run on a new pseudo-terminal (POSIX only): its standard input and output are the
// terminal's slave side; the test reads what it shows, and types to it, on the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace vornmd::test {

struct Terminal {
    int master = -1;
    pid_t pid = -1;
};

// Forks `program` onto a new terminal; the child ends with status 0 when the program
// returns, 90 when the terminal cannot be opened. False when no terminal could be made.
inline bool start_on_terminal(void (*program)(), Terminal* t) {
    t->master = posix_openpt(O_RDWR | O_NOCTTY);
    if (t->master < 0 || grantpt(t->master) != 0 || unlockpt(t->master) != 0) return false;
    const std::string slave_name = ptsname(t->master);
    t->pid = fork();
    if (t->pid < 0) return false;
    if (t->pid == 0) {
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR);
        if (slave < 0) _exit(90);
        dup2(slave, 0);
        dup2(slave, 1);
        close(t->master);
        program();
        _exit(0);
    }
    return true;
}

// Waits until the program has put its terminal in raw mode (no echo, no line editing), so
// that keys typed from now on are taken as the program reads them, not echoed by the
// terminal. The master side reports the terminal's modes. False when the time is up.
inline bool wait_for_raw_mode(int master, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        termios mode{};
        if (tcgetattr(master, &mode) == 0 && !(mode.c_lflag & ECHO) && !(mode.c_lflag & ICANON))
            return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(1000);
    }
}

// Bytes from the terminal's master side until `wanted` has appeared or the time is up.
inline std::string read_until(int master, const std::string& wanted, std::string seen, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (seen.find(wanted) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<size_t>(n));
    }
    return seen;
}

// Waits for the program (killing it if it is still there) and closes the terminal; the
// program's wait status.
inline int finish_on_terminal(Terminal* t) {
    int status = 0;
    if (waitpid(t->pid, &status, 0) != t->pid) {
        kill(t->pid, SIGKILL);
        waitpid(t->pid, &status, 0);
    }
    close(t->master);
    return status;
}

}  // namespace vornmd::test
