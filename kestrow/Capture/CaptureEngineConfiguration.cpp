// The capture engine's stream configuration, output sizing and reconfiguration.

#include "Capture/CaptureEngine.hpp"

#include "kit/base/MainThread.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace kestrow {

namespace {

// NaN, infinities, zero and negative values all fail, so whatever passes can be multiplied or
// divided by.
bool usable(double v) { return std::isfinite(v) && v > 0; }

int evenAtLeastTwo(double v) {
    int n = static_cast<int>(std::floor(v));
    n = std::max(n, 2);
    if (n % 2 != 0) --n;
    return n;
}

// A fraction of the current width or height: a stream 1000 pixels wide ignores 1079 and accepts
// 1080.
constexpr double kMinimumRelativeChange = 0.08;
constexpr double kOutputSizeDebounceSeconds = 0.3;

} // namespace

// Fits the source's pixels into the target window's pixels and the maximum with one shared factor.
// For example, 1440x900 points at scale 2 is 2880x1800; a 720x450 window at backing 2 is 1440x900,
// so the factor is 0.5 and the result 1440x900. The 1.0 in the list is what stops a small source
// from being enlarged.
OutputDimensions CaptureEngine::outputDimensions(kit::Size contentSize, double pointPixelScale,
                                                 kit::Size targetWindowSize, double backingScaleFactor,
                                                 kit::Size maximumOutputSize) {
    double scale = usable(pointPixelScale) ? pointPixelScale : 1;
    double backing = usable(backingScaleFactor) ? backingScaleFactor : 1;
    // An unusable side counts as 2 points and the product is raised to at least 2, so the
    // divisions below never meet zero.
    double sourceWidth = std::max((usable(contentSize.width) ? contentSize.width : 2) * scale, 2.0);
    double sourceHeight = std::max((usable(contentSize.height) ? contentSize.height : 2) * scale, 2.0);
    double targetWidth = std::max((usable(targetWindowSize.width) ? targetWindowSize.width : 2) * backing, 2.0);
    double targetHeight = std::max((usable(targetWindowSize.height) ? targetWindowSize.height : 2) * backing, 2.0);
    // The maximum is already in pixels, so neither scale applies to it.
    double maximumWidth = usable(maximumOutputSize.width) ? maximumOutputSize.width : 2;
    double maximumHeight = usable(maximumOutputSize.height) ? maximumOutputSize.height : 2;

    // Never above the source, the window's pixels or the maximum; the aspect ratio is kept.
    double factor = std::min({targetWidth / sourceWidth, targetHeight / sourceHeight, 1.0, maximumWidth / sourceWidth,
                              maximumHeight / sourceHeight});
    // Each side is rounded down on its own, so the ratio can shift slightly.
    return {evenAtLeastTwo(sourceWidth * factor), evenAtLeastTwo(sourceHeight * factor)};
}

// Builds a complete configuration from its arguments alone. Only the size, the frame interval and
// the queue depth depend on them, and those are what shouldApplyConfiguration compares; another
// setting that varies would have to be compared there too, or its change could be skipped.
kit::StreamConfiguration CaptureEngine::makeStreamConfiguration(kit::Size contentSize, double pointPixelScale,
                                                                kit::Size targetWindowSize, double backingScaleFactor,
                                                                const PerformanceProfile& performanceProfile) {
    auto dimensions = outputDimensions(contentSize, pointPixelScale, targetWindowSize, backingScaleFactor,
                                       performanceProfile.maximumOutputSize);
    kit::StreamConfiguration c;
    c.width = dimensions.width;
    c.height = dimensions.height;
    c.minimumFrameInterval = kit::MediaTime::make(1, performanceProfile.framesPerSecond);
    c.queueDepth = performanceProfile.queueDepth;
    c.pixelFormat = kit::kPixelFormat32BGRA;
    c.scalesToFit = true;
    c.preservesAspectRatio = true;
    c.showsCursor = true;
    c.showMouseClicks = false;
    c.capturesAudio = false;
    c.captureMicrophone = false;
    c.captureResolution = kit::CaptureResolution::nominal;
    c.captureDynamicRange = kit::CaptureDynamicRange::sdr;
    c.ignoreShadowsSingleWindow = true;
    c.ignoreGlobalClipSingleWindow = true;
    c.streamName = kStreamName;
    return c;
}

// A different queue depth or frame interval counts at once, while a size has to move by the
// minimum fraction on at least one axis. This spares the stream an update for each small resize.
bool CaptureEngine::shouldApplyConfiguration(const kit::StreamConfiguration& current,
                                             const kit::StreamConfiguration& proposed) {
    if (current.queueDepth != proposed.queueDepth) return true;
    if (current.minimumFrameInterval != proposed.minimumFrameInterval) return true;
    // The lower bound of 1 avoids dividing by a current width of zero.
    double widthChange = std::abs(proposed.width - current.width) / static_cast<double>(std::max(current.width, 1));
    if (widthChange >= kMinimumRelativeChange) return true;
    double heightChange =
        std::abs(proposed.height - current.height) / static_cast<double>(std::max(current.height, 1));
    return heightChange >= kMinimumRelativeChange;
}

// Records the newest target in any state, but schedules an update only for a live capture.
// Unusable input leaves the previous target in place.
void CaptureEngine::requestOutputSize(kit::Size size, double backingScaleFactor) {
    kit::assertMainThread();
    if (!usable(size.width) || !usable(size.height) || !usable(backingScaleFactor)) return;
    if (size == targetWindowSize_) {
        // The new scale is stored even when the difference is too small to act on.
        double previous = std::exchange(targetBackingScaleFactor_, backingScaleFactor);
        if (std::abs(backingScaleFactor - previous) <= 0.01) return;
    } else {
        targetWindowSize_ = size;
        targetBackingScaleFactor_ = backingScaleFactor;
    }
    if (state_ != State::running && state_ != State::sourceUnavailable) return;
    // Cancelling restarts the wait, so a burst of resizes ends in one update. Profile changes
    // share this task; replacing one by the other loses nothing, because the update reads both
    // from the engine when it runs.
    if (resizeTask_) resizeTask_->cancel();
    resizeTask_ = kit::Task<>::run([weak = weak_from_this()] { return runOutputSizeDebounce(weak); });
}

// Holds the engine weakly, so the wait doesn't keep it alive.
kit::Async<void> CaptureEngine::runOutputSizeDebounce(std::weak_ptr<CaptureEngine> engine) {
    try {
        auto waiting = kit::sleep(kOutputSizeDebounceSeconds);
        co_await waiting;
    } catch (const kit::CancellationError&) {
        co_return;
    }
    // Cancellation can also come after the sleep has ended, with no exception to show it.
    if (kit::isTaskCancelled() || engine.expired()) co_return;
    auto applying = applyPendingConfiguration(engine);
    co_await applying;
}

// Unlike a resize, a new profile is applied without a debounce.
void CaptureEngine::applyPerformanceProfile(const PerformanceProfile& profile) {
    kit::assertMainThread();
    if (profile == performanceProfile_) return;
    performanceProfile_ = profile;
    if (state_ != State::running && state_ != State::sourceUnavailable) return;
    if (resizeTask_) resizeTask_->cancel();
    resizeTask_ = kit::Task<>::run([weak = weak_from_this()] { return applyPendingConfiguration(weak); });
}

// Works in three steps: take the stream and build the proposal, await the update without holding
// the engine, then check the engine again before recording the result.
kit::Async<void> CaptureEngine::applyPendingConfiguration(std::weak_ptr<CaptureEngine> weak) {
    kit::StreamRef stream;
    kit::StreamConfiguration proposed;
    {
        // This strong reference ends with the block, so the engine can go away during the await.
        auto engine = weak.lock();
        if (!engine || !engine->stream_ || !engine->contentFilter_) co_return;
        stream = engine->stream_;
        const auto& filter = engine->contentFilter_;
        // The size adopted by runSourceSizeUpdate wins; until there is one, the filter's own
        // rectangle serves.
        kit::Size contentSize = engine->sourceContentSize_.value_or(filter->contentRect().size);
        proposed = makeStreamConfiguration(contentSize, filter->pointPixelScale(), engine->targetWindowSize_,
                                           engine->targetBackingScaleFactor_, engine->performanceProfile_);
        // With no current configuration to compare against, the proposal is applied whatever its
        // size.
        if (engine->currentConfiguration_ && !shouldApplyConfiguration(*engine->currentConfiguration_, proposed)) {
            co_return;
        }
    }
    std::exception_ptr error;
    try {
        auto updating = stream->updateConfiguration(proposed);
        co_await updating;
    } catch (...) {
        // Kept until the engine is checked below, so a failure on a stream since replaced is not
        // reported.
        error = std::current_exception();
    }
    auto engine = weak.lock();
    if (!engine || engine->stream_ != stream) co_return;
    if (error) {
        engine->send(Event::failed(ScreenCaptureIssue::fromError(error)));
    } else {
        // Recorded only on success, so after a failure later proposals are still compared with the
        // last configuration the stream accepted.
        engine->currentConfiguration_ = proposed;
    }
}

} // namespace kestrow
