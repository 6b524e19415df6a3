#pragma once
// The renderer half of a sample-buffer display layer: it takes samples from any one
// thread at a time (a capture sample queue) while the layer shows the latest of them on
// the main thread. Thread-safe. Samples show as soon as they are enqueued (no timebase).

#include "kit/media/SampleBuffer.hpp"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kit {

enum class RendererStatus { unknown, rendering, failed };

class SampleBufferVideoRenderer {
public:
    RendererStatus status() const { return status_.load(); }
    bool requiresFlushToResumeDecoding() const { return requiresFlush_.load(); }
    bool isReadyForMoreMediaData() const { return ready_.load(); }

    // Shows `sample` from now on; a failed renderer ignores it until flushed.
    void enqueue(SampleBufferRef sample);
    // Resets decoding (a failed renderer becomes usable again); the displayed image stays.
    void flush();
    void flush(bool removingDisplayedImage);

    // The sample on screen, if any. Any thread.
    SampleBufferRef displayedSample() const;

    // Told (on the enqueuing thread) whenever the displayed sample changes; the layer uses
    // it to ask for a redraw.
    void setOnDisplayedSampleChange(std::function<void()> handler);

    // Backends report decoder trouble and back-pressure; tests script them.
    void setStatus(RendererStatus status) { status_.store(status); }
    void setRequiresFlushToResumeDecoding(bool value) { requiresFlush_.store(value); }
    void setReadyForMoreMediaData(bool value) { ready_.store(value); }

    // What happened, in order, for tests. Kept only while recording is on.
    enum class Call { enqueue, flush, flushRemovingDisplayedImage };
    struct Record {
        Call call;
        SampleBufferRef sample;
    };
    void setRecordsCalls(bool value);
    std::vector<Record> recordedCalls() const;
    std::size_t enqueuedCount() const { return enqueued_.load(); }
    std::size_t flushCount() const { return flushes_.load(); }

private:
    void record(Call call, const SampleBufferRef& sample);

    std::atomic<RendererStatus> status_{RendererStatus::unknown};
    std::atomic<bool> requiresFlush_{false};
    std::atomic<bool> ready_{true};
    std::atomic<std::size_t> enqueued_{0};
    std::atomic<std::size_t> flushes_{0};

    mutable std::mutex mutex_;
    SampleBufferRef displayed_;
    // Shared, so telling it copies a pointer rather than the function.
    std::shared_ptr<const std::function<void()>> onDisplayedSampleChange_;
    bool recordsCalls_ = false;
    std::vector<Record> calls_;
};

} // namespace kit
