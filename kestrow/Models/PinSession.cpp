/*
 * Holds the state of one pin and forwards changes to its window controller and capture engine.
 * Most setters first drop a request that changes nothing or that the current status forbids, then
 * store the value, then push it to the window if one is attached. Status moves from starting to
 * live or sourceUnavailable and back and forth between those two; screenAccessRemoved is final, as
 * no method leaves it. Without a window the session still keeps its state, and attaching one
 * pushes the opacity, crop and status held by then.
 */
#include "Models/PinSession.hpp"

#include "Windows/PinnedWindowController.hpp"

#include "kit/base/MainThread.hpp"

#include <cmath>
#include <string>

namespace kestrow {

namespace {

constexpr double kOpacityTolerance = 0.001;
constexpr double kScaleTolerance = 0.01;

} // namespace

// The opacity is clamped before it is first published, so 0.1 starts as 0.25; the crop is taken as
// given.
PinSession::PinSession(kit::Uuid id, CaptureSourceMetadata source, std::shared_ptr<PinCaptureControlling> captureEngine,
                       double opacity, CropState cropState, kit::Size windowSize, kit::Point windowPosition)
    : id_(id), captureEngine_(std::move(captureEngine)), source_(*this, std::move(source)),
      status_(*this, Status::starting), opacity_(*this, clampedOpacity(opacity)), cropState_(*this, cropState),
      isSourceControlEnabled_(*this, false), isKeyboardControlEnabled_(*this, false),
      cameraShape_(*this, CameraPinShape::circle), windowSize_(windowSize), windowPosition_(windowPosition) {
    kit::assertMainThread();
}

// Makes no call to stop the engine or close the window; it only drops the session's references.
PinSession::~PinSession() = default;

void PinSession::attachWindowController(std::shared_ptr<PinnedWindowController> controller) {
    kit::assertMainThread();
    pinnedWindowController_ = std::move(controller);
    // A null controller just detaches the current one.
    if (!pinnedWindowController_) return;
    // Held locally: a push may call back into the session.
    auto window = pinnedWindowController_;
    window->setOpacity(clampedOpacity(opacity_.get()));
    window->setCropState(cropState_.get(), false);
    window->setStatusText(std::string(displayName(status_.get())), showsPlaceholder(status_.get()),
                          showsScreenAccessRecovery(status_.get()));
    // Stays empty when the controller has no window, and updateWindowFrame then changes nothing.
    std::optional<kit::Rect> frame;
    if (window->window()) frame = window->window()->frame();
    updateWindowFrame(frame, window->backingScaleFactor());
}

kit::Async<void> PinSession::startCapture(std::shared_ptr<VideoRenderSink> renderer, double backingScaleFactor) {
    kit::assertMainThread();
    // The local reference keeps the engine alive while the coroutine is suspended, even if the
    // session is released meanwhile.
    auto engine = captureEngine_;
    auto starting = engine->start(std::move(renderer), windowSize_, backingScaleFactor);
    co_await starting;
}

kit::Async<void> PinSession::stopCapture() {
    kit::assertMainThread();
    // A later caller does not wait for the first stop to finish, and the flag stays set even if
    // that stop fails.
    if (hasStoppedCapture_) co_return;
    // Set before the first await, so a second caller returns at once.
    hasStoppedCapture_ = true;
    auto engine = captureEngine_;
    auto stopping = engine->stop();
    co_await stopping;
}

void PinSession::updateWindowFrame(std::optional<kit::Rect> frame, double backingScaleFactor) {
    kit::assertMainThread();
    if (!frame) return;
    // Both comparisons need the old values, so they come before the assignments below.
    bool sizeUnchanged = frame->size == windowSize_;
    // With no scale recorded yet this is true, so the first frame reaches the engine even at an
    // unchanged size.
    bool scaleChanged =
        !lastBackingScaleFactor_ || std::abs(*lastBackingScaleFactor_ - backingScaleFactor) > kScaleTolerance;
    windowSize_ = frame->size;
    windowPosition_ = frame->origin;
    lastBackingScaleFactor_ = backingScaleFactor;
    // A window that only moved needs no new output size; going from scale 1 to 2 at the same size
    // does.
    if (sizeUnchanged && !scaleChanged) return;
    captureEngine_->requestOutputSize(frame->size, backingScaleFactor);
}

void PinSession::setOpacity(double value) {
    kit::assertMainThread();
    double clamped = clampedOpacity(value);
    // Compares after clamping, so asking for 1.5 at opacity 1.0 publishes nothing, and neither
    // does a step from 0.8 to 0.8005.
    if (std::abs(opacity_.get() - clamped) <= kOpacityTolerance) return;
    opacity_ = clamped;
    if (pinnedWindowController_) pinnedWindowController_->setOpacity(clampedOpacity(opacity_.get()));
}

void PinSession::setCropState(const CropState& crop) {
    kit::assertMainThread();
    if (crop == cropState_.get()) return;
    cropState_ = crop;
    if (auto window = pinnedWindowController_) {
        window->setCropState(crop, true);
        window->setViewportCrop(crop);
    }
}

void PinSession::beginCropEditing() {
    kit::assertMainThread();
    setKeyboardControlEnabled(false);
    if (auto window = pinnedWindowController_) window->beginCropEditing();
}

void PinSession::showWindow() {
    kit::assertMainThread();
    if (auto window = pinnedWindowController_) window->show();
}

void PinSession::moveWindow(PinnedWindowPlacement placement) {
    kit::assertMainThread();
    if (auto window = pinnedWindowController_) window->move(placement);
}

void PinSession::applyPerformanceProfile(const PerformanceProfile& profile) {
    kit::assertMainThread();
    captureEngine_->applyPerformanceProfile(profile);
}

void PinSession::updateSource(const kit::ContentFilter& filter) {
    kit::assertMainThread();
    // A newly chosen window cannot revive a pin that has lost screen access; from any other status
    // the pin goes live.
    if (status_.get() == Status::screenAccessRemoved) return;
    setKeyboardControlEnabled(false);
    source_ = CaptureSourceMetadata(filter);
    status_ = Status::live;
    if (auto window = pinnedWindowController_) {
        window->updateSource(source_->displayName, source_->contentSize);
    }
    updatePresentedStatus();
}

void PinSession::updateSourceContentSize(kit::Size size) {
    kit::assertMainThread();
    // Zero, negative or non-finite sizes are ignored, so the last usable size stays.
    bool usable = std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
    if (!usable || size == source_->contentSize) return;
    // The value is copied, changed and assigned back whole, which keeps the title and identifiers.
    auto resized = source_.get();
    resized.contentSize = size;
    source_ = std::move(resized);
    if (auto window = pinnedWindowController_) window->updateSource(source_->displayName, size);
}

void PinSession::markLive() {
    kit::assertMainThread();
    auto current = status_.get();
    // Does nothing when already live, and a late call cannot undo screenAccessRemoved.
    if (current != Status::starting && current != Status::sourceUnavailable) return;
    status_ = Status::live;
    updatePresentedStatus();
}

void PinSession::markSourceAvailable() { markLive(); }

void PinSession::markSourceUnavailable() {
    kit::assertMainThread();
    auto current = status_.get();
    if (current != Status::starting && current != Status::live) return;
    // Keyboard control ends while the status is still live, so observers never see it on for an
    // unavailable source.
    setKeyboardControlEnabled(false);
    status_ = Status::sourceUnavailable;
    updatePresentedStatus();
}

void PinSession::markScreenAccessRemoved() {
    kit::assertMainThread();
    if (status_.get() == Status::screenAccessRemoved) return;
    setKeyboardControlEnabled(false);
    // The last frame must not stay on screen once access is gone.
    captureEngine_->detachRenderer();
    status_ = Status::screenAccessRemoved;
    updatePresentedStatus();
}

void PinSession::setKeyboardControlEnabled(bool wanted) {
    kit::assertMainThread();
    // A request that is not allowed counts as off, so passing true can also switch control off.
    bool effective = wanted && isSourceControlEnabled_.get() && status_.get() == Status::live;
    if (effective == isKeyboardControlEnabled_.get()) return;
    isKeyboardControlEnabled_ = effective;
    if (auto window = pinnedWindowController_) window->setKeyboardControlEnabled(effective);
}

void PinSession::closeWindow() {
    kit::assertMainThread();
    setKeyboardControlEnabled(false);
    // The engine lets go of the renderer before the window closes.
    captureEngine_->detachRenderer();
    if (auto window = pinnedWindowController_) {
        window->close();
        // From here on the setters still update the session but skip the window.
        pinnedWindowController_.reset();
    }
}

// Reads the stored status, so callers must assign status_ first.
void PinSession::updatePresentedStatus() {
    if (auto window = pinnedWindowController_) {
        auto current = status_.get();
        window->setStatusText(std::string(displayName(current)), showsPlaceholder(current),
                              showsScreenAccessRecovery(current));
    }
}

} // namespace kestrow
