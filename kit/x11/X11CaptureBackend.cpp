/*
 * Captures a single window for a stream and hands its frames on as sample buffers. createStream
 * makes an object that starts a CaptureWorker for the filter's window; the worker's callbacks turn
 * each frame into a sample and pass it, or a change of state, to the stream. The stream is held
 * weakly, so callbacks that come after its end do nothing. The configuration is shared with the
 * worker's thread under a mutex, while the filter and the worker are touched without it, so calls
 * on one capture stream must not overlap.
 */
#include "kit/x11/X11CaptureBackend.hpp"

#include "kit/base/Error.hpp"
#include "kit/capture/FrameInfo.hpp"
#include "kit/capture/Stream.hpp"
#include "kit/capture/StreamError.hpp"
#include "kit/media/VideoFormatDescription.hpp"
#include "kit/x11/CaptureWorker.hpp"

#include <cmath>
#include <mutex>

namespace kit::x11 {

namespace {

std::exception_ptr streamError(long code) { return std::make_exception_ptr(Error(stream_error::kDomain, code)); }

// Only the first included window is captured. A null filter, another style or an empty list gives
// no source.
std::optional<xcb_window_t> sourceWindow(const ContentFilterRef& filter) {
    if (!filter || filter->style() != ContentFilterStyle::window || filter->includedWindows().empty()) return std::nullopt;
    return filter->includedWindows().front().windowID;
}

class X11CaptureStream final : public backend::NativeCaptureStream {
public:
    X11CaptureStream(std::string displayName, std::function<CoordinateSpace()> space, std::weak_ptr<Stream> stream,
                     ContentFilterRef filter, StreamConfiguration configuration)
        : displayName_(std::move(displayName)), space_(std::move(space)), stream_(std::move(stream)),
          filter_(std::move(filter)), configuration_(std::move(configuration)) {}
    // The frame callback uses this object's mutex and configuration, so the worker is ended before
    // the members go.
    ~X11CaptureStream() override { endWorker(); }

    void addOutput() override {}
    void removeOutput() override {}

    // The source is checked first, so a start that fails leaves a running worker alone. Starting
    // twice replaces the worker. The completion runs before this returns, with null for success.
    void start(backend::CaptureDone done) override {
        auto window = sourceWindow(filter_);
        if (!window) return done(streamError(stream_error::kNoCaptureSource));
        endWorker();
        startWorker(*window);
        done(nullptr);
    }

    void stop(backend::CaptureDone done) override {
        endWorker();
        done(nullptr);
    }

    void updateConfiguration(const StreamConfiguration& configuration, backend::CaptureDone done) override {
        {
            std::lock_guard lock(mutex_);
            configuration_ = configuration;
        }
        // The lock is released before this call, so onFrame, which takes the same lock, is not
        // held up by it.
        if (worker_) worker_->update(workerConfiguration(configuration));
        done(nullptr);
    }

    void updateContentFilter(const ContentFilterRef& filter, backend::CaptureDone done) override {
        auto window = sourceWindow(filter);
        if (!window) return done(streamError(stream_error::kNoCaptureSource));
        // Stored only once it has a usable window; a rejected filter leaves the old one in force.
        // Without a worker the new filter waits for the next start.
        filter_ = filter;
        // A stream that stopped by itself is re-targeted too and runs again on its next start.
        if (worker_ && worker_->window() != *window) {
            // A worker is bound to its window when constructed, so a new window needs a new
            // worker. With the same window capture goes on undisturbed.
            endWorker();
            startWorker(*window);
        }
        done(nullptr);
    }

private:
    void startWorker(xcb_window_t window) {
        // The space is fetched anew for each worker and its scale is fixed for that worker's life,
        // so a changed scale shows up only after a restart.
        auto space = space_();
        std::weak_ptr<Stream> stream = stream_;
        StreamConfiguration configuration;
        {
            std::lock_guard lock(mutex_);
            configuration = configuration_;
        }
        CaptureWorker::Callbacks callbacks;
        callbacks.onFrame = [this, stream, scale = space.scale()](CapturedFrame frame) {
            auto target = stream.lock();
            if (!target) return;
            StreamConfiguration configuration;
            {
                // Copied for each frame, so a new configuration applies from the next sample, and
                // the sample itself is built without holding the lock.
                std::lock_guard lock(mutex_);
                configuration = configuration_;
            }
            if (auto sample = makeSampleBuffer(frame, configuration, scale)) target->backendDeliver(sample);
        };
        // Only the stream is told. worker_ stays set, and a later start, stop or change of window
        // disposes of it.
        callbacks.onStop = [stream](long code) {
            if (auto target = stream.lock()) target->backendStopped(Error(stream_error::kDomain, code));
        };
        callbacks.onInactive = [stream] {
            if (auto target = stream.lock()) target->backendBecameInactive();
        };
        callbacks.onActive = [stream] {
            if (auto target = stream.lock()) target->backendBecameActive();
        };
        worker_ = std::make_unique<CaptureWorker>(displayName_, window, space, workerConfiguration(configuration),
                                                  std::move(callbacks));
        worker_->start();
    }

    // Does nothing without a worker, so start, stop and the destructor can call it in any state.
    // The worker is stopped before it is destroyed.
    void endWorker() {
        if (!worker_) return;
        worker_->stop();
        worker_.reset();
    }

    std::string displayName_;
    std::function<CoordinateSpace()> space_;
    std::weak_ptr<Stream> stream_;
    ContentFilterRef filter_;
    // Read by the worker's thread for each frame.
    std::mutex mutex_;
    StreamConfiguration configuration_;
    std::unique_ptr<CaptureWorker> worker_;
};

} // namespace

X11CaptureBackend::X11CaptureBackend(std::string displayName, std::function<CoordinateSpace()> space)
    : displayName_(std::move(displayName)), space_(std::move(space)) {}

std::unique_ptr<backend::NativeCaptureStream> X11CaptureBackend::createStream(const std::weak_ptr<Stream>& stream,
                                                                             const ContentFilterRef& filter,
                                                                             const StreamConfiguration& configuration) {
    return std::make_unique<X11CaptureStream>(displayName_, space_, stream, filter, configuration);
}

// Raises sizes and queue depth to at least 1, so a width of 0 becomes 1.
CaptureConfiguration workerConfiguration(const StreamConfiguration& configuration) {
    CaptureConfiguration c;
    c.width = std::max(1, configuration.width);
    c.height = std::max(1, configuration.height);
    // Without a valid interval frames come as fast as the window changes.
    c.minimumFrameInterval = configuration.minimumFrameInterval.isValid() ? configuration.minimumFrameInterval.seconds() : 0;
    c.queueDepth = std::max(1, configuration.queueDepth);
    return c;
}

// A frame without an image still gives a sample, which carries the status. Null is returned when
// an image has no usable format description, and onFrame then drops the frame.
SampleBufferRef makeSampleBuffer(const CapturedFrame& frame, const StreamConfiguration& configuration, double scaleFactor) {
    SampleBuffer::Contents contents;
    contents.imageBuffer = frame.buffer;
    if (frame.buffer) {
        contents.formatDescription = VideoFormatDescription::createForImageBuffer(frame.buffer);
        if (!contents.formatDescription) return nullptr;
    }
    constexpr std::int32_t kMicroseconds = 1'000'000;
    auto duration = configuration.minimumFrameInterval.isValid() ? configuration.minimumFrameInterval : MediaTime::invalid();
    // Seconds become whole microseconds, rounded to the nearest: 0.0333334 s is 33333.4 and is
    // stored as 33333 over 1,000,000. The duration is the minimum interval, not a measured one.
    contents.timing = SampleTimingInfo{duration,
                                       MediaTime::make(std::llround(frame.presentationTime * kMicroseconds), kMicroseconds),
                                       MediaTime::invalid()};
    MediaDictionary info;
    info[frame_info::kStatus] = static_cast<std::int64_t>(frame.status);
    info[frame_info::kScreenRect] = frame.screenRect;
    if (frame.contentRect) info[frame_info::kContentRect] = *frame.contentRect;
    info[frame_info::kScaleFactor] = scaleFactor;
    // The buffer holds one sample, so the list has one dictionary.
    contents.sampleAttachments = std::vector<MediaDictionary>{std::move(info)};
    return SampleBuffer::make(std::move(contents));
}

} // namespace kit::x11
