/*
 * Runs work items one after another on a dedicated thread, in the order they were queued. The
 * mutex guards the queue and the busy and stopping flags; one condition variable wakes the worker
 * and another tells drain() that all is quiet.
 */
#include "kit/dispatch/SerialQueue.hpp"

namespace kit {

SerialQueue::SerialQueue(std::string label, QualityOfService qos)
    : label_(std::move(label)), qos_(qos), thread_([this] { loop(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        // A thread cannot join itself.
        if (isCurrent()) {
            thread_.detach();  // the last owner went away inside one of our own work items
        } else {
            thread_.join();
        }
    }
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake_.notify_one();
}

// Must not be called from a work item on this queue: that item keeps busy_ true, so the wait would
// never end.
void SerialQueue::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return work_.empty() && !busy_; });
}

bool SerialQueue::isCurrent() const { return threadId_.load() == std::this_thread::get_id(); }

void SerialQueue::loop() {
    threadId_.store(std::this_thread::get_id());
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
        if (work_.empty()) {
            // Stopping takes effect only with an empty queue, so work already queued still runs.
            if (stopping_) break;
            continue;
        }
        auto item = std::move(work_.front());
        work_.pop_front();
        busy_ = true;
        lock.unlock();
        item();
        // Destroys the item's captures while unlocked and still marked busy, so their destructors
        // can use the queue and drain() returns only after they are gone.
        item = nullptr;
        lock.lock();
        busy_ = false;
        if (work_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
}

} // namespace kit
