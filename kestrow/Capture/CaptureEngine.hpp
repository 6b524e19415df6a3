#pragma once
// Runs the capture stream of one pin: starts it for a content filter with the pin's render
// sink, follows selection changes, window sizes and performance profiles, and reports what
// happens to the stream as events. Main thread only, owned through std::shared_ptr; frames
// travel on its own sample queue and never touch the main thread.

#include "Capture/CaptureEngineEvent.hpp"
#include "Capture/CaptureEngineState.hpp"
#include "Capture/FrameDispatcher.hpp"
#include "Capture/OutputDimensions.hpp"
#include "Capture/PerformanceProfile.hpp"
#include "Capture/PinCaptureControlling.hpp"
#include "kit/base/Uuid.hpp"
#include "kit/capture/StreamConfiguration.hpp"
#include "kit/dispatch/SerialQueue.hpp"
#include "kit/dispatch/Task.hpp"

#include <memory>
#include <optional>
#include <string>

namespace kestrow {

class CaptureEngine final : public PinCaptureControlling, public std::enable_shared_from_this<CaptureEngine> {
public:
    using State = CaptureEngineState;
    using Event = CaptureEngineEvent;
    using PerformanceProfile = kestrow::PerformanceProfile;
    using OutputDimensions = kestrow::OutputDimensions;

    inline static const char* const kStreamName = "Kestrow Window Mirror";

    CaptureEngine();
    ~CaptureEngine() override;
    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // The filter picked for this pin; the engine is then ready to start.
    void prepare(kit::ContentFilterRef filter);

    const EventHandler& onEvent() const override { return onEvent_; }
    void setOnEvent(EventHandler handler) override;
    State state() const override { return state_; }
    const kit::ContentFilterRef& contentFilter() const override { return contentFilter_; }
    const kit::StreamRef& stream() const override { return stream_; }

    kit::Async<void> start(std::shared_ptr<VideoRenderSink> renderer, kit::Size targetWindowSize,
                           double backingScaleFactor) override;
    bool owns(const kit::StreamRef& stream) const override;
    void applySelectionChange(kit::ContentFilterRef filter, kit::StreamRef stream) override;
    void requestOutputSize(kit::Size size, double backingScaleFactor) override;
    void detachRenderer() override;
    void applyPerformanceProfile(const PerformanceProfile& profile) override;
    kit::Async<void> stop() override;

    static kit::StreamConfiguration makeStreamConfiguration(kit::Size contentSize, double pointPixelScale,
                                                            kit::Size targetWindowSize, double backingScaleFactor,
                                                            const PerformanceProfile& performanceProfile);
    static OutputDimensions outputDimensions(kit::Size contentSize, double pointPixelScale, kit::Size targetWindowSize,
                                             double backingScaleFactor, kit::Size maximumOutputSize);
    static bool shouldApplyConfiguration(const kit::StreamConfiguration& current,
                                         const kit::StreamConfiguration& proposed);

    // Read-only views of the engine's own values.
    const std::string& sampleQueueLabel() const { return sampleHandlerQueue_.label(); }
    kit::SerialQueue& sampleHandlerQueue() { return sampleHandlerQueue_; }
    const std::optional<kit::StreamConfiguration>& currentConfiguration() const { return currentConfiguration_; }
    const std::optional<kit::Size>& sourceContentSize() const { return sourceContentSize_; }
    kit::Size targetWindowSize() const { return targetWindowSize_; }
    double targetBackingScaleFactor() const { return targetBackingScaleFactor_; }
    const PerformanceProfile& performanceProfile() const { return performanceProfile_; }
    bool requiresCaptureRestart() const { return requiresCaptureRestart_; }

private:
    class StreamCallbacks;

    void send(const Event& event);
    void failedStartCleanup(const kit::Uuid& startGeneration, const kit::StreamRef& startStream);
    void scheduleSourceContentSizeUpdate(kit::Size size, const kit::StreamRef& stream);
    void streamStopped(const kit::StreamRef& stream, const ScreenCaptureIssue& issue);
    void streamBecameInactive(const kit::StreamRef& stream);
    void streamBecameActive(const kit::StreamRef& stream);

    // Tasks and their steps hold the engine weakly.
    static kit::Async<void> applyPendingConfiguration(std::weak_ptr<CaptureEngine> engine);
    static kit::Async<void> runSelectionChange(std::weak_ptr<CaptureEngine> engine, kit::ContentFilterRef filter,
                                               kit::StreamRef stream);
    static kit::Async<void> runOutputSizeDebounce(std::weak_ptr<CaptureEngine> engine);
    static kit::Async<void> runSourceSizeUpdate(std::weak_ptr<CaptureEngine> engine, kit::StreamRef stream,
                                                kit::Size size);

    EventHandler onEvent_;
    State state_ = State::idle;
    kit::ContentFilterRef contentFilter_;
    kit::StreamRef stream_;
    std::shared_ptr<FrameDispatcher> frameDispatcher_ = std::make_shared<FrameDispatcher>();
    kit::SerialQueue sampleHandlerQueue_;
    std::optional<kit::StreamConfiguration> currentConfiguration_;
    std::optional<kit::Size> sourceContentSize_;
    kit::Size targetWindowSize_{640, 400};
    double targetBackingScaleFactor_ = 2.0;
    std::optional<kit::Task<>> resizeTask_;
    std::optional<kit::Task<>> sourceResizeTask_;
    kit::Uuid generation_;
    bool requiresCaptureRestart_ = false;
    PerformanceProfile performanceProfile_ = PerformanceProfile::activePinCount(1);

    // The stream's output and delegate: a small object of its own, so that a framework
    // thread never holds the engine itself.
    std::shared_ptr<StreamCallbacks> callbacks_;
};

} // namespace kestrow
