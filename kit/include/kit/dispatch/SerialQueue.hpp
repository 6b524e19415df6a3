#pragma once
// A named serial queue: work runs in FIFO order, one item at a time, on the queue's own
// thread. The quality of service is kept as a hint only.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kit {

enum class QualityOfService { background, utility, defaultLevel, userInitiated, userInteractive };

class SerialQueue {
public:
    explicit SerialQueue(std::string label, QualityOfService qos = QualityOfService::defaultLevel);
    // Runs what is queued, then stops the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    QualityOfService qualityOfService() const { return qos_; }

    // Any thread.
    void async(std::function<void()> work);
    // Blocks until everything queued before this call, and anything it queued, has run.
    void drain();
    // Whether the calling code runs on this queue's thread.
    bool isCurrent() const;

private:
    void loop();

    std::string label_;
    QualityOfService qos_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> work_;
    bool busy_ = false;
    bool stopping_ = false;
    std::atomic<std::thread::id> threadId_{};
    std::thread thread_;
};

} // namespace kit
