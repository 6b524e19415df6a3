/*
 * Runs posted jobs, timers and coroutine tasks on one main thread. Other threads hand work over
 * through post(), whose queue has its own mutex, while timers and tasks are kept without a lock
 * and belong to the main thread. Time comes from a replaceable clock: a virtual one is moved by
 * hand through advance(), and run() sleeps until a job arrives or the next timer is due. An
 * optional driver replaces the built-in waiting.
 */
#include "kit/dispatch/MainLoop.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/dispatch/Task.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

namespace kit {

MainLoop& MainLoop::main() {
    static MainLoop* loop = new MainLoop();  // never destroyed: other threads may still post at exit
    return *loop;
}

MainLoop::MainLoop() {
    auto clock = std::make_shared<VirtualClock>();
    virtualClock_ = clock.get();
    clock_ = clock;
}

void MainLoop::configure(std::shared_ptr<Clock> clock, LoopDriver* driver) {
    // Null when the clock is not virtual, and then advance() leaves the time alone.
    virtualClock_ = dynamic_cast<VirtualClock*>(clock.get());
    clock_ = std::move(clock);
    driver_ = driver;
}

void MainLoop::reset() {
    setMainThread();
    // Moved out first, because destroying task frames can run code that calls back into the loop
    // and changes the set.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    for (const auto& task : tasks) task->abandon();
    tasks.clear();
    {
        std::lock_guard lock(incomingMutex_);
        // Cleared after the tasks are abandoned, so jobs posted by their destructors are dropped
        // too. Sequence numbers are not restarted, so a stale TimerId cannot match a newer timer.
        incoming_.clear();
    }
    timers_.clear();
    timerKeys_.clear();
    auto clock = std::make_shared<VirtualClock>();
    virtualClock_ = clock.get();
    clock_ = clock;
    driver_ = nullptr;
    running_ = false;
    quitRequested_ = false;
}

void MainLoop::post(std::function<void()> job) {
    {
        std::lock_guard lock(incomingMutex_);
        incoming_.push_back(std::move(job));
    }
    incomingSignal_.notify_one();
    // A driver waits by its own means and would not notice the condition variable.
    if (driver_) driver_->wake();
}

TimerId MainLoop::asyncAfter(double seconds, std::function<void()> job) {
    assertMainThread();
    // Negative delays count as zero. The sequence number separates timers with equal deadlines and
    // doubles as the id.
    TimerKey key{now() + std::max(0.0, seconds), nextSequence_++};
    TimerId id = key.sequence;
    timers_.emplace(key, std::make_pair(id, std::move(job)));
    timerKeys_.emplace(id, key);
    return id;
}

void MainLoop::cancelTimer(TimerId id) {
    auto it = timerKeys_.find(id);
    // An id that has already fired or been cancelled is ignored.
    if (it == timerKeys_.end()) return;
    timers_.erase(it->second);
    timerKeys_.erase(it);
}

bool MainLoop::runReadyJobs() {
    bool ran = false;
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(incomingMutex_);
            if (incoming_.empty()) break;
            job = std::move(incoming_.front());
            incoming_.pop_front();
        }
        // Runs unlocked, so a job can post more work; that work is picked up in this same pass.
        job();
        ran = true;
    }
    return ran;
}

bool MainLoop::fireDueTimers() {
    if (timers_.empty()) return false;
    auto it = timers_.begin();
    if (it->first.deadline > now()) return false;
    auto job = std::move(it->second.second);
    // Both entries go before the job runs, so the job can add or cancel timers without touching
    // its own.
    timerKeys_.erase(it->second.first);
    timers_.erase(it);
    job();
    return true;
}

// Alternates between emptying the job queue and firing a single timer, so work posted by one timer
// runs before the next timer fires.
bool MainLoop::runUntilIdle() {
    assertMainThread();
    bool ranAny = false;
    for (;;) {
        bool ran = runReadyJobs();
        ran = fireDueTimers() || ran;
        ranAny = ranAny || ran;
        if (!ran) break;
    }
    return ranAny;
}

std::optional<double> MainLoop::nextTimerDeadline() const {
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.deadline;
}

// Moves virtual time from deadline to deadline instead of jumping. With timers at 1 and 3,
// advancing from 0 by 2 fires the first while the clock reads 1, then stops at 2 with the second
// still pending.
void MainLoop::advance(double seconds) {
    assertMainThread();
    double target = now() + std::max(0.0, seconds);
    for (;;) {
        runUntilIdle();
        auto next = nextTimerDeadline();
        if (!next || *next > target) break;
        if (virtualClock_) virtualClock_->set(std::max(now(), *next));
    }
    if (virtualClock_) virtualClock_->set(std::max(now(), target));
    runUntilIdle();
}

bool MainLoop::advanceToNextTimer() {
    runUntilIdle();
    auto next = nextTimerDeadline();
    if (!next) return false;
    advance(std::max(0.0, *next - now()));
    return true;
}

void MainLoop::run() {
    assertMainThread();
    running_ = true;
    // A quit() issued shortly before run() still works, because its posted job sets the flag after
    // this reset.
    quitRequested_ = false;
    while (!quitRequested_) {
        runUntilIdle();
        if (quitRequested_) break;
        std::optional<double> timeout;
        if (auto next = nextTimerDeadline()) timeout = std::max(0.0, *next - now());
        if (driver_) {
            driver_->wait(timeout);
        } else {
            std::unique_lock lock(incomingMutex_);
            // Checked under the lock, so a job posted just before the wait begins is not missed.
            auto ready = [this] { return !incoming_.empty() || quitRequested_; };
            if (timeout) {
                incomingSignal_.wait_for(lock, std::chrono::duration<double>(*timeout), ready);
            } else {
                incomingSignal_.wait(lock, ready);
            }
        }
    }
    running_ = false;
}

// Posting changes the flag on the loop's own thread and also wakes a sleeping loop.
void MainLoop::quit() {
    post([this] { quitRequested_ = true; });
}

// The set owns running tasks until release() drops them.
void MainLoop::adopt(std::shared_ptr<detail::TaskStateBase> task) { tasks_.insert(std::move(task)); }

void MainLoop::release(detail::TaskStateBase* task) {
    auto it = std::find_if(tasks_.begin(), tasks_.end(), [task](const auto& t) { return t.get() == task; });
    if (it != tasks_.end()) tasks_.erase(it);
}

} // namespace kit
