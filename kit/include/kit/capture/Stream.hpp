#pragma once
// A capture stream: what a content filter shows, delivered as sample buffers in the shape
// its configuration asks for. Identity is the object. The stream keeps its own state; the
// capture backend only carries it out.
//
// After stopCapture() completes, and after removeStreamOutput() returns, no new output
// callbacks are queued (ones already queued may still run). Frames may arrive before
// startCapture() completes.

#include "kit/capture/ContentFilter.hpp"
#include "kit/capture/StreamConfiguration.hpp"
#include "kit/capture/StreamDelegate.hpp"
#include "kit/capture/StreamOutput.hpp"
#include "kit/dispatch/Async.hpp"
#include "kit/dispatch/SerialQueue.hpp"

#include <memory>
#include <mutex>

namespace kit {

namespace backend {
class NativeCaptureStream;
}

class Stream : public std::enable_shared_from_this<Stream> {
public:
    // The output and the delegate are held weakly.
    static std::shared_ptr<Stream> create(ContentFilterRef filter, StreamConfiguration configuration,
                                          std::weak_ptr<StreamDelegate> delegate);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    ContentFilterRef contentFilter() const;
    StreamConfiguration configuration() const;
    bool isCapturing() const;

    // One screen output at a time; samples reach it on `queue`, which must outlive the
    // registration. Throws kit::Error when the output cannot be added.
    void addStreamOutput(std::weak_ptr<StreamOutput> output, StreamOutputType type, SerialQueue& queue);
    // Throws kit::Error when no such output was added.
    void removeStreamOutput(const StreamOutput& output, StreamOutputType type);

    // Main thread; each completes on the main thread and throws kit::Error on failure.
    Async<void> startCapture();
    Async<void> stopCapture();
    Async<void> updateConfiguration(StreamConfiguration configuration);
    Async<void> updateContentFilter(ContentFilterRef filter);

    // The backend's side (any thread).
    void backendDeliver(const SampleBufferRef& sample);
    void backendStopped(const Error& error);
    void backendBecameInactive();
    void backendBecameActive();
    // The queue the screen output receives samples on, if one was added.
    SerialQueue* outputQueue() const;

private:
    Stream(ContentFilterRef filter, StreamConfiguration configuration, std::weak_ptr<StreamDelegate> delegate);

    mutable std::mutex mutex_;
    ContentFilterRef filter_;
    StreamConfiguration configuration_;
    std::weak_ptr<StreamDelegate> delegate_;
    std::weak_ptr<StreamOutput> output_;
    StreamOutput* outputIdentity_ = nullptr;
    SerialQueue* queue_ = nullptr;
    bool capturing_ = false;
    std::unique_ptr<backend::NativeCaptureStream> native_;
};

using StreamRef = std::shared_ptr<Stream>;

} // namespace kit
