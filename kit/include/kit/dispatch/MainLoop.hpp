#pragma once
// The application's one event loop on the main thread: FIFO jobs posted from any thread,
// timers on the loop's clock, and a driver that waits for backend events.

#include "kit/dispatch/Clock.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace kit {

namespace detail {
class TaskStateBase;
}

// What a backend gives the loop: a way to wait for its events and to be woken.
class LoopDriver {
public:
    virtual ~LoopDriver() = default;
    // Waits for backend events (and handles them) until woken or `timeout` seconds pass;
    // no timeout waits until woken.
    virtual void wait(std::optional<double> timeout) = 0;
    // Callable from any thread.
    virtual void wake() = 0;
};

using TimerId = std::uint64_t;

class MainLoop {
public:
    // The loop of this process. It starts with a virtual clock at 0 and no driver.
    static MainLoop& main();

    // Installs a clock and a driver (the backends do this). A null driver waits on posts only.
    void configure(std::shared_ptr<Clock> clock, LoopDriver* driver);
    // Drops every job, timer and unfinished task and starts a fresh virtual clock at 0;
    // the calling thread becomes the main thread. For tests.
    void reset();

    double now() const { return clock_->now(); }
    bool isVirtual() const { return virtualClock_ != nullptr; }

    // Runs `job` on a later turn of the loop, after every job posted before it. Any thread.
    void post(std::function<void()> job);
    // Runs `job` once after `seconds` (main-queue delayed blocks). Main thread.
    TimerId asyncAfter(double seconds, std::function<void()> job);
    void cancelTimer(TimerId id);

    // Runs ready jobs and due timers until nothing is ready. Returns whether anything ran.
    bool runUntilIdle();
    // Virtual clock only: moves time forward, firing timers in deadline order (FIFO among
    // equal deadlines) and running the jobs they make ready after each one.
    void advance(double seconds);
    // Virtual clock only: advances to the next timer's deadline, if there is one.
    bool advanceToNextTimer();
    std::optional<double> nextTimerDeadline() const;
    std::size_t pendingTimerCount() const { return timers_.size(); }

    // Runs until quit() (real clock).
    void run();
    void quit();
    bool isRunning() const { return running_; }

    // Task bookkeeping: a task lives here from its creation until it ends.
    void adopt(std::shared_ptr<detail::TaskStateBase> task);
    void release(detail::TaskStateBase* task);
    std::size_t unfinishedTaskCount() const { return tasks_.size(); }

private:
    MainLoop();
    bool runReadyJobs();
    bool fireDueTimers();

    std::shared_ptr<Clock> clock_;
    VirtualClock* virtualClock_ = nullptr;
    LoopDriver* driver_ = nullptr;

    std::mutex incomingMutex_;
    std::condition_variable incomingSignal_;
    std::deque<std::function<void()>> incoming_;

    struct TimerKey {
        double deadline;
        std::uint64_t sequence;
        bool operator<(const TimerKey& o) const {
            return deadline < o.deadline || (deadline == o.deadline && sequence < o.sequence);
        }
    };
    std::map<TimerKey, std::pair<TimerId, std::function<void()>>> timers_;
    std::map<TimerId, TimerKey> timerKeys_;
    std::uint64_t nextSequence_ = 1;

    std::unordered_set<std::shared_ptr<detail::TaskStateBase>> tasks_;
    bool running_ = false;
    bool quitRequested_ = false;
};

} // namespace kit
