#pragma once
// Child processes for the desktop tests: started with a clean signal mask (the loop
// driver blocks SIGINT / SIGTERM), their output kept out of the test log, and ended
// with the test process however it ends.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

class Process {
public:
    Process() = default;
    // Starts `argv` (searched in PATH); `outputFd` receives its stdout when given.
    static Process spawn(const std::vector<std::string>& argv, int outputFd = -1);
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    pid_t pid() const { return pid_; }
    bool isRunning();
    // SIGTERM, then SIGKILL when it has not ended within a second.
    void terminate();
    void kill(int signal);
    // Waits for its end; the exit status, or none when it is still running after `limit`.
    std::optional<int> wait(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Runs a command to its end (bounded by `limit`) and returns its stdout.
CommandResult run(const std::vector<std::string>& argv, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Polls `condition` every few milliseconds until it holds or `limit` passes.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace e2e
