#pragma once
// The simulated desktop's capture: it records every stream the application creates and
// every configuration and filter it asks for, and leaves each awaited call pending until
// the test completes or fails it (or completes them all at once in auto-complete mode).
// Frames the test pushes go onto the stream's sample queue; stops, inactivity and
// activity are reported from a framework thread of its own.

#include "kit/backend/CaptureBackend.hpp"
#include "kit/base/Color.hpp"
#include "kit/capture/FrameInfo.hpp"
#include "kit/capture/Stream.hpp"
#include "kit/dispatch/SerialQueue.hpp"
#include "kit/media/SampleBuffer.hpp"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace kit::sim {

enum class SimStreamOperation { start, stop, updateConfiguration, updateContentFilter };

// One frame as a test describes it.
struct SimFrame {
    enum class Defect { none, invalid, notReady, noImageBuffer, noAttachments, emptyAttachments, noTiming };

    int width = 64;
    int height = 40;
    // Fills the pixels; by default the whole buffer is `color`.
    std::function<void(PixelBuffer&)> paint;
    std::uint32_t color = 0xFF808080;
    // An integer status; any other value is delivered as given (a malformed status).
    std::variant<FrameStatus, MediaValue> status = FrameStatus::complete;
    std::optional<Rect> screenRect;
    std::optional<Rect> contentRect;
    Defect defect = Defect::none;
    // When set, the frame uses this buffer instead of making one.
    std::shared_ptr<PixelBuffer> imageBuffer;

    // The sample buffer the stream would deliver for this frame.
    SampleBufferRef makeSampleBuffer() const;
};

class SimCaptureService;

// The simulated side of one kit::Stream.
class SimStream {
public:
    StreamRef stream() const { return stream_.lock(); }
    ContentFilterRef initialFilter() const { return initialFilter_; }
    // The configuration the stream was created with, then every update asked for.
    std::vector<StreamConfiguration> configurations() const;
    std::vector<ContentFilterRef> filterUpdates() const;
    bool hasOutput() const;
    std::size_t callCount(SimStreamOperation operation) const;

    std::size_t pendingCount(SimStreamOperation operation) const;
    // Completes or fails the oldest pending call of that kind; false when none is pending.
    bool complete(SimStreamOperation operation);
    bool fail(SimStreamOperation operation, long code);
    bool completeStart() { return complete(SimStreamOperation::start); }
    bool failStart(long code) { return fail(SimStreamOperation::start, code); }
    bool completeStop() { return complete(SimStreamOperation::stop); }
    bool failStop(long code) { return fail(SimStreamOperation::stop, code); }
    bool completeUpdateConfiguration() { return complete(SimStreamOperation::updateConfiguration); }
    bool failUpdateConfiguration(long code) { return fail(SimStreamOperation::updateConfiguration, code); }
    bool completeUpdateContentFilter() { return complete(SimStreamOperation::updateContentFilter); }
    bool failUpdateContentFilter(long code) { return fail(SimStreamOperation::updateContentFilter, code); }

    // Hands a frame to the stream, which queues it on the output's sample queue while it
    // captures. Returns whether it was handed over (the stream may still drop it).
    bool pushFrame(const SimFrame& frame);
    void pushSampleBuffer(const SampleBufferRef& sample);
    // Waits until the output's sample queue has run everything queued so far.
    void drainOutputQueue() const;

    // Reported on the service's framework thread.
    void stopWithError(long code);
    void becomeInactive();
    void becomeActive();

private:
    friend class SimCaptureService;
    friend class SimNativeStream;
    void addOutput();
    void removeOutput();
    void start(backend::CaptureDone done);
    void stop(backend::CaptureDone done);
    void updateConfiguration(const StreamConfiguration& configuration, backend::CaptureDone done);
    void updateContentFilter(const ContentFilterRef& filter, backend::CaptureDone done);

public:
    SimStream(std::weak_ptr<SimCaptureService> service, std::weak_ptr<Stream> stream, ContentFilterRef filter,
              StreamConfiguration configuration);

private:
    void submit(SimStreamOperation operation, backend::CaptureDone done);

    std::weak_ptr<SimCaptureService> service_;
    std::weak_ptr<Stream> stream_;
    ContentFilterRef initialFilter_;

    mutable std::mutex mutex_;
    std::vector<StreamConfiguration> configurations_;
    std::vector<ContentFilterRef> filterUpdates_;
    bool hasOutput_ = false;
    std::size_t calls_[4] = {};
    std::deque<backend::CaptureDone> pending_[4];
};

class SimCaptureService final : public backend::CaptureBackend,
                                public std::enable_shared_from_this<SimCaptureService> {
public:
    // Makes a service and installs it as the capture backend.
    static std::shared_ptr<SimCaptureService> install();
    // Removes the installed backend.
    static void uninstall();
    ~SimCaptureService() override;

    // Every stream created while the service was installed, oldest first.
    std::vector<SimStream*> streams() const;
    SimStream* lastStream() const;
    // The simulated side of a kit stream; null for one this service did not make.
    SimStream* streamFor(const Stream& stream) const;
    std::size_t streamCount() const;

    // Every call completes at once (and succeeds, unless scripted with failNext).
    void setAutoComplete(bool value);
    bool isAutoComplete() const;
    // The next call of that kind fails with `code` in auto-complete mode.
    void failNext(SimStreamOperation operation, long code);
    // The next addStreamOutput fails with `code`.
    void failNextAddOutput(long code);

    // The framework thread that reports stops and activity.
    SerialQueue& frameworkQueue() { return framework_; }
    void drainFrameworkQueue() { framework_.drain(); }

    // NativeCaptureStream factory.
    std::unique_ptr<backend::NativeCaptureStream> createStream(const std::weak_ptr<Stream>& stream,
                                                               const ContentFilterRef& filter,
                                                               const StreamConfiguration& configuration) override;

private:
    friend class SimStream;
    SimCaptureService();
    std::optional<long> takeScriptedFailure(SimStreamOperation operation);
    std::optional<long> takeAddOutputFailure();

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SimStream>> streams_;
    bool autoComplete_ = false;
    std::deque<long> scripted_[4];
    std::optional<long> addOutputFailure_;
    SerialQueue framework_;
};

} // namespace kit::sim
