// The fork-based child-process runner: pipes for the three standard streams, a poll loop
// that never deadlocks on a full pipe, and a timeout that kills a hung child.
#include "support/child.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vornmd::test {
namespace {

// Takes the error text before the first write, since a write that fails would change errno. Ends
// with _exit, so the forked copy runs none of the test program's exit handlers.
void child_fail(const char* what) {
    const char* text = std::strerror(errno);
    (void)!write(2, what, std::strlen(what));
    (void)!write(2, ": ", 2);
    (void)!write(2, text, std::strlen(text));
    (void)!write(2, "\n", 1);
    _exit(126);
}

// Monotonic time, so a change of the wall clock cannot move a deadline.
double now_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The -1 left behind marks the stream as finished for the poll loop and makes a second call
// harmless.
void close_if_open(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

[[noreturn]] void run_in_child(const std::function<void()>& body, const child_options& opts,
                               int in_pipe[2], int out_pipe[2], int err_pipe[2]) {
    if (dup2(in_pipe[0], 0) < 0 || dup2(out_pipe[1], 1) < 0 || dup2(err_pipe[1], 2) < 0)
        child_fail("dup2");
    // The copies on 0, 1 and 2 are enough. A write end of the input pipe left open here would keep
    // the body from ever seeing end of file.
    for (int* p : {in_pipe, out_pipe, err_pipe}) {
        close(p[0]);
        close(p[1]);
    }
    // Entries apply in order, so the last one for a name wins: quiet_diagnostics sets
    // FOR_DISABLE_STACK_TRACE to 1, and an unset_env for it in `extra` comes later and removes it.
    for (const auto& [name, value] : opts.env) {
        int rc = value == unset_env ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        if (rc != 0) child_fail("setenv");
    }
    if (!opts.cwd.empty() && chdir(opts.cwd.c_str()) != 0) child_fail("chdir");
    // The fork copies the parent's failure state, so a failure from before it must not be blamed
    // on the body.
    const bool failed_before = ::testing::Test::HasFailure();
    body();
    // _exit does not flush stdio, so buffered output would be lost without this.
    std::fflush(nullptr);
    _exit(!failed_before && ::testing::Test::HasFailure() ? 125 : 0);
}

}  // namespace

child_result run_child(std::function<void()> body, const child_options& opts) {
    child_result result{-1, {}, {}};
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    std::fflush(nullptr);  // nothing buffered in the parent is written twice
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return result;
    }
    if (pid == 0) run_in_child(body, opts, in_pipe, out_pipe, err_pipe);

    // The parent must drop its write ends, or the reads below would never reach end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];
    // A pipe ready for output may have less room than the remaining input. A blocking write could
    // then stall while the child waits for its own output to be read.
    fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);

    // A child that stops reading its input must not kill the test with SIGPIPE.
    sigset_t pipe_set, old_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);

    size_t written = 0;
    if (opts.stdin_data.empty()) close_if_open(in_fd);
    const double deadline = now_seconds() + opts.timeout_seconds;
    bool timed_out = false;
    // Only the outputs keep the loop going; input the child never reads does not hold it.
    while (out_fd >= 0 || err_fd >= 0) {
        const double left = deadline - now_seconds();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd fds[3];
        int n = 0;
        if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
        if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
        // The added millisecond rounds up: with 0.0004 s left the product truncates to 0, and poll
        // would return at once and spin.
        const int ready = poll(fds, n, static_cast<int>(left * 1000) + 1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                const ssize_t w = write(in_fd, opts.stdin_data.data() + written,
                                        opts.stdin_data.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                // A lasting error such as EPIPE counts the rest as sent, so the next line closes
                // the pipe.
                if (w < 0 && errno != EAGAIN && errno != EINTR) written = opts.stdin_data.size();
                if (written == opts.stdin_data.size()) close_if_open(in_fd);
                continue;
            }
            char chunk[65536];
            const ssize_t r = read(fds[i].fd, chunk, sizeof chunk);
            if (r > 0) {
                (fds[i].fd == out_fd ? result.out : result.err).append(chunk, static_cast<size_t>(r));
            } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
                close_if_open(fds[i].fd == out_fd ? out_fd : err_fd);
            }
        }
    }
    close_if_open(in_fd);
    close_if_open(out_fd);
    close_if_open(err_fd);

    // Drop a SIGPIPE raised by our own writes before the mask is restored.
    timespec zero{0, 0};
    while (sigtimedwait(&pipe_set, nullptr, &zero) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &old_set, nullptr);

    // The outputs may close before the child ends: wait for it within the same deadline.
    int status = 0;
    bool reaped = false;
    // Polls each millisecond because a plain waitpid has no time limit.
    while (!timed_out) {
        const pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid || (w < 0 && errno != EINTR)) {
            reaped = w == pid;
            break;
        }
        if (now_seconds() >= deadline) timed_out = true;
        else usleep(1000);
    }
    // Either loop may have set this. The second waitpid can block, as SIGKILL ends the child, and
    // it leaves no zombie.
    if (timed_out) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ADD_FAILURE() << "child process still running after " << opts.timeout_seconds
                      << " s; killed. stdout so far: " << result.out << " stderr: " << result.err;
        result.exit_code = -1;
        return result;
    }
    if (!reaped) return result;
    // A child ended by SIGKILL (9) gives 128 + 9 = 137.
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exit_code = 128 + WTERMSIG(status);
    return result;
}

std::string this_program() { return "/proc/self/exe"; }

// The argv pointers borrow from `arguments`, which must stay alive until execv. That returns only
// on failure, and the child then exits with 126.
void run_this_program_instead(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    static char self[] = "/proc/self/exe";
    argv.push_back(self);
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(self, argv.data());
    child_fail("execv");
    _exit(126);
}

// execv does not search PATH, and a relative path is resolved after the child's change of
// directory.
void run_program_instead(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    child_fail("execv");
    _exit(126);
}

}  // namespace vornmd::test
