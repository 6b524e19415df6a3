#pragma once
// The capture engine as a pin session and the pin manager drive it. Main thread only.

#include "Capture/CaptureEngineEvent.hpp"
#include "Capture/CaptureEngineState.hpp"
#include "Capture/PerformanceProfile.hpp"
#include "Capture/VideoRenderSink.hpp"
#include "kit/capture/ContentFilter.hpp"
#include "kit/capture/Stream.hpp"
#include "kit/dispatch/Async.hpp"

#include <functional>
#include <memory>

namespace kestrow {

class PinCaptureControlling {
public:
    using EventHandler = std::function<void(const CaptureEngineEvent&)>;

    virtual ~PinCaptureControlling() = default;

    virtual const EventHandler& onEvent() const = 0;
    virtual void setOnEvent(EventHandler handler) = 0;
    virtual CaptureEngineState state() const = 0;
    virtual const kit::ContentFilterRef& contentFilter() const = 0;
    virtual const kit::StreamRef& stream() const = 0;

    // Throws CaptureEngineError, the stream's kit::Error, or kit::CancellationError when
    // another start or a stop came in between.
    virtual kit::Async<void> start(std::shared_ptr<VideoRenderSink> renderer, kit::Size targetWindowSize,
                                   double backingScaleFactor) = 0;
    virtual bool owns(const kit::StreamRef& stream) const = 0;
    virtual void applySelectionChange(kit::ContentFilterRef filter, kit::StreamRef stream) = 0;
    virtual void requestOutputSize(kit::Size size, double backingScaleFactor) = 0;
    virtual void detachRenderer() = 0;
    virtual void applyPerformanceProfile(const PerformanceProfile& profile) = 0;
    // Never fails.
    virtual kit::Async<void> stop() = 0;
};

} // namespace kestrow
