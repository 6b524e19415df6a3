/*
 * Keeps the most recently enqueued sample for display and tells a handler when it changes.
 * Counters and status live outside the mutex, which guards the sample, the handler and the call
 * log. Both enqueue() and flush() swap state under the lock, then release the old sample and
 * notify after it.
 */
#include "kit/media/SampleBufferVideoRenderer.hpp"

namespace kit {

void SampleBufferVideoRenderer::enqueue(SampleBufferRef sample) {
    // A failed renderer drops samples uncounted and unrecorded until a flush resets its status.
    if (status_.load() == RendererStatus::failed) return;
    ++enqueued_;
    status_.store(RendererStatus::rendering);
    std::shared_ptr<const std::function<void()>> notify;
    {
        std::lock_guard lock(mutex_);
        record(Call::enqueue, sample);
        // The previous sample is released after the lock, so a pool's recycling never
        // runs under it.
        std::swap(displayed_, sample);
        notify = onDisplayedSampleChange_;
    }
    sample.reset();
    // Called without the lock, so the handler may call displayedSample(). The local reference
    // keeps it alive even if it is replaced meanwhile.
    if (notify && *notify) (*notify)();
}

void SampleBufferVideoRenderer::flush() { flush(false); }

void SampleBufferVideoRenderer::flush(bool removingDisplayedImage) {
    ++flushes_;
    requiresFlush_.store(false);
    if (status_.load() == RendererStatus::failed) status_.store(RendererStatus::unknown);
    SampleBufferRef removed;
    std::shared_ptr<const std::function<void()>> notify;
    {
        std::lock_guard lock(mutex_);
        record(removingDisplayedImage ? Call::flushRemovingDisplayedImage : Call::flush, nullptr);
        // A plain flush keeps the picture, and the handler hears only of a sample that was really
        // removed.
        if (removingDisplayedImage && displayed_) {
            removed = std::move(displayed_);
            notify = onDisplayedSampleChange_;
        }
    }
    removed.reset();
    if (notify && *notify) (*notify)();
}

SampleBufferRef SampleBufferVideoRenderer::displayedSample() const {
    std::lock_guard lock(mutex_);
    return displayed_;
}

void SampleBufferVideoRenderer::setOnDisplayedSampleChange(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    onDisplayedSampleChange_ = std::make_shared<const std::function<void()>>(std::move(handler));
}

void SampleBufferVideoRenderer::setRecordsCalls(bool value) {
    std::lock_guard lock(mutex_);
    recordsCalls_ = value;
    if (!value) calls_.clear();
}

std::vector<SampleBufferVideoRenderer::Record> SampleBufferVideoRenderer::recordedCalls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// The caller must hold mutex_. Recorded samples stay referenced, so their pooled buffers remain in
// use until the log is cleared.
void SampleBufferVideoRenderer::record(Call call, const SampleBufferRef& sample) {
    if (recordsCalls_) calls_.push_back({call, sample});
}

} // namespace kit
