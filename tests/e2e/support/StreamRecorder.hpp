#pragma once
// Collects what a capture worker reports, from its thread, for the test thread to poll.

#include "kit/x11/CaptureWorker.hpp"

#include <mutex>
#include <optional>
#include <vector>

namespace e2e {

class StreamRecorder {
public:
    kit::x11::CaptureWorker::Callbacks callbacks();

    std::vector<kit::x11::CapturedFrame> frames();
    std::optional<kit::x11::CapturedFrame> lastComplete();
    std::size_t completeCount();
    std::size_t idleCount();
    std::vector<long> stops();
    int inactiveCount();
    int activeCount();
    // Keeps no frame (and so no buffer) any more.
    void dropFrames();
    void setKeepsFrames(bool keeps);

private:
    std::mutex mutex_;
    bool keepsFrames_ = true;
    std::vector<kit::x11::CapturedFrame> frames_;
    std::optional<kit::x11::CapturedFrame> lastComplete_;
    std::size_t complete_ = 0;
    std::size_t idle_ = 0;
    std::vector<long> stops_;
    int inactive_ = 0;
    int active_ = 0;
};

} // namespace e2e
