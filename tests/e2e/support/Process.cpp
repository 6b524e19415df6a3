/*
 * Starts child processes, tracks their end and collects their output. A Process is the sole owner
 * of one child: moving hands the pid over, and destruction or assignment ends a child that still
 * runs. isRunning() is the one place that reaps, and wait(), kill() and terminate() all go through
 * it, so the exit status is stored once and no signal goes to a reaped pid. run() adds a pipe and
 * a deadline on top.
 */
#include "support/Process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace e2e {

Process Process::spawn(const std::vector<std::string>& argv, int outputFd) {
    std::vector<char*> args;
    // The array is built before the fork and points into `argv`, which outlives the call. execvp
    // needs the closing null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Process process;
    pid_t pid = fork();
    if (pid == 0) {
        // Dies with the test process, also when that one crashes, so no server outlives it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Its own process group keeps terminal signals such as Ctrl-C from reaching the child
        // directly.
        setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(outputFd >= 0 ? outputFd : null, 1);
        dup2(null, 2);
        execvp(args[0], args.data());
        // Reached only when exec fails. The caller still gets a positive pid, and the failure
        // shows later as exit status 127. _exit skips the exit handlers inherited from the parent.
        _exit(127);
    }
    if (pid > 0) process.pid_ = pid;
    return process;
}

Process::Process(Process&& other) noexcept : pid_(other.pid_), reaped_(other.reaped_), status_(other.status_) {
    // Without this the moved-from object's destructor would end the child that now belongs to the
    // new owner.
    other.pid_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        terminate();
        pid_ = other.pid_;
        reaped_ = other.reaped_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

Process::~Process() { terminate(); }

// waitpid hands out a status only once, so it is stored here. After that the system may reuse the
// pid, which is why `reaped_` is tested first.
bool Process::isRunning() {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        status_ = status;
        return false;
    }
    return true;
}

void Process::kill(int signal) {
    if (isRunning()) ::kill(pid_, signal);
}

std::optional<int> Process::wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return std::nullopt;
    if (!waitUntil([this] { return !isRunning(); }, limit)) return std::nullopt;
    // A normal exit gives its own code; death by signal gives 128 plus the signal, so SIGKILL (9)
    // reads as 137, as in a shell.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

void Process::terminate() {
    if (!isRunning()) return;
    ::kill(pid_, SIGTERM);
    if (!wait(std::chrono::seconds(1))) {
        ::kill(pid_, SIGKILL);
        wait(std::chrono::seconds(5));
    }
}

CommandResult run(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    int fds[2];
    // Both ends close on exec, but the copy dup2 makes as the child's stdout does not, so that is
    // the only end the program keeps.
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    auto process = Process::spawn(argv, fds[1]);
    close(fds[1]);
    CommandResult result;
    auto deadline = std::chrono::steady_clock::now() + limit;
    char chunk[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        auto got = read(fds[0], chunk, sizeof chunk);
        if (got <= 0) break;
        result.output.append(chunk, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Even with the time used up, the child gets 100 ms to be reaped. If it still runs, the exit
    // code is -1 and the destructor of `process` ends it.
    auto status = process.wait(std::max(left, std::chrono::milliseconds(100)));
    result.exitCode = status.value_or(-1);
    return result;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The condition is tested before the clock, so it runs at least once even with a limit of
        // zero.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace e2e
