// The pinned window's geometry: aspect-locked limits and resize steps, snapping, corner
// moves, crop resizes and frame reports.

#include "Windows/PinnedWindowController.hpp"

#include "kit/app/Animation.hpp"
#include "kit/app/Workspace.hpp"
#include "kit/base/MainThread.hpp"

#include <algorithm>

namespace kestrow {

namespace {

// A window that is on no screen is measured against the active screen instead, so callers get a
// usable area.
kit::Rect visibleFrameFor(const kit::Window& window) {
    if (auto screen = window.screen()) return screen->visibleFrame;
    return pinned_geometry::visibleFrameOr(pinned_geometry::activeScreen());
}

} // namespace

// The crop's width and height act as fractions of the source: 1920 by 1080 with a crop 0.5 wide
// and 1 high gives 960 by 1080.
kit::Size PinnedWindowController::effectiveContentSize() const {
    return {sourceContentSize_.width * cropState_.width(), sourceContentSize_.height * cropState_.height()};
}

kit::Size PinnedWindowController::resizeContentSize() const {
    // A camera pin is kept square whatever its stream or crop measures.
    if (sourceKind_ == CaptureSourceMetadata::Kind::camera) return {1, 1};
    return effectiveContentSize();
}

void PinnedWindowController::updateResizeConstraints(bool preservingFrame) {
    kit::assertMainThread();
    if (!panel_) return;
    // New limits may make the window system adjust the frame, so callers that want the window left
    // in place have it restored at the end.
    kit::Rect remembered = panel_->frame();
    kit::Rect visible = visibleFrameFor(*panel_);
    auto limits = pinned_geometry::resizeLimits(resizeContentSize(), visible);
    double ratio = pinned_geometry::validAspectRatio(resizeContentSize());
    // Only the proportion matters here, so a 16:9 source is passed as roughly 1.78 by 1.
    panel_->setContentAspectRatio(kit::Size{ratio, 1});
    panel_->setContentMinSize(limits.minimum);
    panel_->setContentMaxSize(limits.maximum);
    if (preservingFrame) panel_->setFrame(remembered, false);
}

// The aspect ratio applies to the content, not to the frame around it, so both sizes are converted
// to content sizes, locked there, and converted back. The limits and ratio come from the same
// calls as in updateResizeConstraints, which keeps a drag in line with the window's own limits.
kit::Size PinnedWindowController::windowWillResize(kit::Window& window, kit::Size frameSize) {
    kit::assertMainThread();
    kit::Size proposed = window.contentRectForFrameRect({{0, 0}, frameSize}).size;
    kit::Size current = window.contentRectForFrameRect(window.frame()).size;
    kit::Rect visible = visibleFrameFor(window);
    auto limits = pinned_geometry::resizeLimits(resizeContentSize(), visible);
    double ratio = pinned_geometry::validAspectRatio(resizeContentSize());
    kit::Size content = pinned_geometry::aspectLockedContentSize(proposed, current, limits, ratio);
    return window.frameRectForContentRect({{0, 0}, content}).size;
}

void PinnedWindowController::applyMagneticSnappingIfNeeded() {
    // Setting the origin below can cause another windowDidMove, which would come back here. The
    // flag stops that, and it also keeps snapping away from the frames of a move animation.
    if (isApplyingSnappedFrame_ || !panel_) return;
    kit::Rect frame = panel_->frame();
    auto screen = pinned_geometry::screenContainingMost(frame);
    if (!screen) return;
    kit::Rect snapped = pinned_geometry::snappedFrame(frame, screen->visibleFrame, pinned_geometry::kMargin,
                                                      pinned_geometry::kSnapThreshold);
    // Snapping only shifts the window, so comparing origins is enough to see that nothing would
    // change.
    if (snapped.origin == frame.origin) return;
    isApplyingSnappedFrame_ = true;
    panel_->setFrameOrigin(snapped.origin);
    isApplyingSnappedFrame_ = false;
}

void PinnedWindowController::move(PinnedWindowPlacement placement) {
    kit::assertMainThread();
    if (!panel_) return;
    auto screen = pinned_geometry::screenContainingMost(panel_->frame());
    // A window lying outside all screens may still be assigned to one; without either there is no
    // area to place it in.
    if (!screen) screen = panel_->screen();
    if (!screen) return;
    kit::Rect target = pinned_geometry::placementFrame(placement, panel_->frame().size, screen->visibleFrame,
                                                       pinned_geometry::kMargin);
    // Held until the move is over, which for an animated move means its completion handler.
    // Clearing it earlier would let snapping pull at the window on its way.
    isApplyingSnappedFrame_ = true;
    if (kit::Workspace::accessibilityDisplayShouldReduceMotion()) {
        panel_->setFrame(target, true);
        isApplyingSnappedFrame_ = false;
        reportFrame();
        return;
    }
    std::weak_ptr<PinnedWindowController> weak = weak_from_this();
    std::weak_ptr<kit::Panel> panel = panel_;
    kit::AnimationContext::runAnimationGroup(
        [panel, target](kit::AnimationContext& context) {
            context.setDuration(pinned_geometry::kMoveAnimationSeconds);
            context.setTimingFunction(kit::TimingFunction::easeOut);
            if (auto p = panel.lock()) p->animator().setFrame(target, true);
        },
        [weak] {
            kit::Task<>::run([weak]() -> kit::Async<void> {
                // If the controller is gone by now, there is no flag to clear and nobody to report
                // for.
                if (auto self = weak.lock()) {
                    self->isApplyingSnappedFrame_ = false;
                    self->reportFrame();
                }
                co_return;
            });
        });
}

void PinnedWindowController::resizePanelForCrop() {
    kit::assertMainThread();
    if (!panel_) return;
    kit::Rect visible = visibleFrameFor(*panel_);
    auto limits = pinned_geometry::resizeLimits(resizeContentSize(), visible);
    double ratio = pinned_geometry::validAspectRatio(resizeContentSize());
    kit::Rect frame = panel_->frame();
    // The current content width is kept as far as the limits allow and the height follows from it:
    // 480 wide at a ratio of 1.5 becomes 320 high.
    double width = std::clamp(panel_->contentRectForFrameRect(frame).width(), limits.minimum.width, limits.maximum.width);
    kit::Size frameSize = panel_->frameRectForContentRect({0, 0, width, width / ratio}).size;
    panel_->setFrame(pinned_geometry::frameKeepingTopAndCentre(frame, frameSize, visible), true);
}

void PinnedWindowController::reportFrame() {
    if (!panel_) return;
    if (callbacks_.onFrameChange) callbacks_.onFrameChange(panel_->frame(), panel_->backingScaleFactor());
}

// Snapping comes first, so that the shelf and the report both use the final position.
void PinnedWindowController::windowDidMove(kit::Window&) {
    applyMagneticSnappingIfNeeded();
    if (isControlShelfVisible_) positionControlShelf(false);
    reportFrame();
}

void PinnedWindowController::windowDidResize(kit::Window& window) {
    if (isControlShelfVisible_) positionControlShelf(false);
    // During a drag the frame changes constantly, so the report waits for windowDidEndLiveResize
    // or, in a manual resize, for manualResizeStateChanged.
    if (!window.inLiveResize() && !isPerformingManualResize_) reportFrame();
}

void PinnedWindowController::windowDidEndLiveResize(kit::Window&) {
    if (isControlShelfVisible_) positionControlShelf(false);
    reportFrame();
}

// The frame may be the same, but the report also carries the scale factor, which may have changed.
void PinnedWindowController::windowDidChangeBackingProperties(kit::Window&) { reportFrame(); }

void PinnedWindowController::windowDidChangeScreen(kit::Window&) {
    // The limits depend on the screen's visible area, so they are worked out anew for the new
    // screen.
    updateResizeConstraints(true);
    if (isControlShelfVisible_) positionControlShelf(false);
    reportFrame();
}

// Without key status typing no longer reaches this window, so control is asked to end. A resign
// caused by disabling finds the flag already false and asks nothing.
void PinnedWindowController::windowDidResignKey(kit::Window&) {
    if (isKeyboardControlEnabled_ && callbacks_.onSetKeyboardControlEnabled) callbacks_.onSetKeyboardControlEnabled(false);
}

} // namespace kestrow
