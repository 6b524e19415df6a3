/*
 * Records capture events under one mutex so that another thread can read them while capture goes
 * on. callbacks() supplies the writers, and the getters return copies taken under the lock, so a
 * caller can go through a result without blocking the worker.
 */
#include "support/StreamRecorder.hpp"

namespace e2e {

using kit::x11::CapturedFrame;
using kit::FrameStatus;

// The callbacks hold a plain `this`, so the recorder must outlive whatever may still call them.
kit::x11::CaptureWorker::Callbacks StreamRecorder::callbacks() {
    return {
        [this](CapturedFrame frame) {
            std::lock_guard lock(mutex_);
            if (frame.status == FrameStatus::complete) {
                ++complete_;
                lastComplete_ = frame;
            } else if (frame.status == FrameStatus::idle) {
                ++idle_;
            }
            // Comes last because it moves the frame away, after `lastComplete_` took its copy.
            // Frames of every status are kept here, also those neither counter counts.
            if (keepsFrames_) frames_.push_back(std::move(frame));
        },
        [this](long code) {
            std::lock_guard lock(mutex_);
            stops_.push_back(code);
        },
        [this] {
            std::lock_guard lock(mutex_);
            ++inactive_;
        },
        [this] {
            std::lock_guard lock(mutex_);
            ++active_;
        },
    };
}

std::vector<CapturedFrame> StreamRecorder::frames() {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::optional<CapturedFrame> StreamRecorder::lastComplete() {
    std::lock_guard lock(mutex_);
    return lastComplete_;
}

std::size_t StreamRecorder::completeCount() {
    std::lock_guard lock(mutex_);
    return complete_;
}

std::size_t StreamRecorder::idleCount() {
    std::lock_guard lock(mutex_);
    return idle_;
}

std::vector<long> StreamRecorder::stops() {
    std::lock_guard lock(mutex_);
    return stops_;
}

int StreamRecorder::inactiveCount() {
    std::lock_guard lock(mutex_);
    return inactive_;
}

int StreamRecorder::activeCount() {
    std::lock_guard lock(mutex_);
    return active_;
}

// The counters stay as they are, so counts taken before and after can still be compared.
void StreamRecorder::dropFrames() {
    std::lock_guard lock(mutex_);
    frames_.clear();
    lastComplete_.reset();
}

void StreamRecorder::setKeepsFrames(bool keeps) {
    // Affects later frames only: those already kept stay, and the last complete one is still
    // remembered.
    std::lock_guard lock(mutex_);
    keepsFrames_ = keeps;
}

} // namespace e2e
