// The pinned window's control shelf: where it goes, when it shows and hides, and the hover
// inputs that decide it.

#include "Windows/PinnedWindowController.hpp"

#include "kit/app/Animation.hpp"
#include "kit/app/Workspace.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"

#include <algorithm>
#include <cmath>

namespace kestrow {

// Hover inputs just record their flag and leave the decision to updateControlShelfVisibility.
// Passing false doesn't hide the shelf at once; it starts the delayed check.
void PinnedWindowController::setMirrorHovering(bool hovering) {
    kit::assertMainThread();
    isMirrorHovering_ = hovering;
    updateControlShelfVisibility();
}

void PinnedWindowController::setShelfHovering(bool hovering) {
    kit::assertMainThread();
    isShelfHovering_ = hovering;
    updateControlShelfVisibility();
}

void PinnedWindowController::setShelfPopoverPresented(bool presented) {
    kit::assertMainThread();
    isShelfPopoverPresented_ = presented;
    updateControlShelfVisibility();
}

// The order is a ranking: a manual resize beats crop editing, and both beat hovering. When nothing
// asks for the shelf, it gets a delayed check rather than an instant hide, which leaves the
// pointer time to cross from the pin to the shelf.
void PinnedWindowController::updateControlShelfVisibility() {
    if (isPerformingManualResize_) hideControlShelfImmediately();
    else if (isEditingCrop_) hideControlShelf();
    else if (isMirrorHovering_ || isShelfHovering_ || isShelfPopoverPresented_) showControlShelf();
    else scheduleControlShelfAutoHideCheck();
}

PinnedWindowController::ShelfPlacement PinnedWindowController::controlShelfFrame() {
    if (!panel_) return {{{0, 0}, PinnedControlShelfPanel::kDefaultSize}, true};
    // The fitting size is only current after layout, and updateContent may just have replaced the
    // content.
    shelfHostingView_->layoutSubtreeIfNeeded();
    kit::Size fitting = shelfHostingView_->fittingSize();
    kit::Rect pin = panel_->frame();
    auto screen = pinned_geometry::screenContainingMost(pin);
    if (!screen) screen = panel_->screen();
    // With no screen to go by, the negative inset grows the pin's frame into a surrounding area
    // that stands in for one.
    kit::Rect visible = screen ? screen->visibleFrame : pin.insetBy(-kShelfFallbackArea, -kShelfFallbackArea);
    const double margin = pinned_geometry::kMargin;

    // The content decides the width, rounded up so that nothing is cut off, and the visible area
    // caps it. The minimum wins over both, even on a very narrow screen.
    double width = std::min(std::max(visible.width() - pinned_geometry::kDoubleMargin, kShelfMinimumSize.width),
                            std::max(std::ceil(fitting.width), kShelfMinimumSize.width));
    double height = std::max(std::ceil(fitting.height), kShelfMinimumSize.height);
    double x = pin.midX() - width / 2;
    // The shelf is centred on the pin and then pushed inside the margins. The right edge is
    // applied last, so it wins if the shelf is too wide for both.
    x = std::max(x, visible.minX() + margin);
    x = std::min(x, visible.maxX() - margin - width);
    // Vertical coordinates grow upwards, so this hangs the shelf under the pin with a small
    // overlap. With the pin's bottom at 400 and a height of 60, it starts at 340 plus the overlap.
    double y = pin.minY() - height + kShelfOverlap;
    bool below = true;
    // Too little room below moves the shelf to the pin's top edge. The result also tells
    // showControlShelf which way to slide.
    if (visible.minY() + margin > y) {
        y = pin.maxY() - kShelfOverlap;
        below = false;
    }
    return {{x, y, width, height}, below};
}

void PinnedWindowController::positionControlShelf(bool) {
    kit::Rect frame = controlShelfFrame().frame;
    // Hover events keep coming while the shelf slides in; setting its frame directly would
    // cut the slide short although it already heads there.
    if (shelfSlide_ && shelfSlide_->target == frame && kit::MainLoop::main().now() < shelfSlide_->endTime) return;
    // The shelf now has another target or the slide has run its time, so the record no longer
    // describes anything.
    shelfSlide_.reset();
    controlShelfPanel_->setFrame(frame, true);
}

void PinnedWindowController::showControlShelf() {
    kit::assertMainThread();
    // A check left over from an earlier moment must not hide the shelf that is about to be shown.
    shelfDismissTask_.cancel();
    shelfDismissTask_ = {};
    if (!panel_ || !panel_->isVisible()) return;
    ShelfPlacement placement = controlShelfFrame();
    kit::Rect frame = placement.frame;
    bool below = placement.appearsBelow;
    // As a child window the shelf moves along with the pin; it is attached only once.
    if (!controlShelfPanel_->parentWindow()) panel_->addChildWindow(controlShelfPanel_);
    // An already visible shelf is only put in place, so repeated hover events don't restart the
    // fade.
    if (isControlShelfVisible_) {
        positionControlShelf(true);
        scheduleControlShelfAutoHideCheck();
        return;
    }
    isControlShelfVisible_ = true;
    // It slides away from the pin into place.
    kit::Rect start = frame.offsetBy(0, below ? kShelfSlideDistance : -kShelfSlideDistance);
    // Position and transparency are set before the shelf is ordered in, or it would flash at full
    // strength before sliding.
    controlShelfPanel_->setFrame(start, false);
    controlShelfPanel_->setAlphaValue(0);
    controlShelfPanel_->orderFront();
    if (kit::Workspace::accessibilityDisplayShouldReduceMotion()) {
        controlShelfPanel_->setFrame(frame, true);
        controlShelfPanel_->setAlphaValue(1);
    } else {
        std::weak_ptr<PinnedControlShelfPanel> shelf = controlShelfPanel_;
        // Lets positionControlShelf recognise a slide still under way to the same place and leave
        // it alone.
        shelfSlide_ = ShelfSlide{frame, kit::MainLoop::main().now() + kShelfShowSeconds};
        kit::AnimationContext::runAnimationGroup([shelf, target = frame](kit::AnimationContext& context) {
            context.setDuration(kShelfShowSeconds);
            context.setTimingFunction(kit::TimingFunction::easeOut);
            if (auto s = shelf.lock()) {
                s->animator().setFrame(target, true);
                s->animator().setAlphaValue(1);
            }
        });
    }
    // Started even while the pointer is inside, so that a missed exit event can't leave the shelf
    // up.
    scheduleControlShelfAutoHideCheck();
}

void PinnedWindowController::hideControlShelf() {
    kit::assertMainThread();
    shelfDismissTask_.cancel();
    shelfDismissTask_ = {};
    if (!isControlShelfVisible_) return;
    isControlShelfVisible_ = false;
    // A popover can't outlast its shelf; a flag left true would make the next visibility update
    // show the shelf again.
    isShelfPopoverPresented_ = false;
    if (kit::Workspace::accessibilityDisplayShouldReduceMotion()) {
        controlShelfPanel_->setAlphaValue(0);
        controlShelfPanel_->orderOut();
        return;
    }
    std::weak_ptr<PinnedControlShelfPanel> shelf = controlShelfPanel_;
    std::weak_ptr<PinnedWindowController> weak = weak_from_this();
    kit::AnimationContext::runAnimationGroup(
        [shelf](kit::AnimationContext& context) {
            context.setDuration(kShelfHideSeconds);
            context.setTimingFunction(kit::TimingFunction::easeIn);
            if (auto s = shelf.lock()) s->animator().setAlphaValue(0);
        },
        [weak] {
            kit::Task<>::run([weak]() -> kit::Async<void> {
                // A show during the fade keeps the shelf.
                if (auto self = weak.lock(); self && !self->isControlShelfVisible_) self->controlShelfPanel_->orderOut();
                co_return;
            });
        });
}

// Unlike hideControlShelf, this doesn't stop when the shelf already counts as hidden, so it also
// removes one that is still fading out.
void PinnedWindowController::hideControlShelfImmediately() {
    kit::assertMainThread();
    shelfDismissTask_.cancel();
    shelfDismissTask_ = {};
    isControlShelfVisible_ = false;
    isShelfPopoverPresented_ = false;
    controlShelfPanel_->setAlphaValue(0);
    controlShelfPanel_->orderOut();
}

// Cancelling first keeps at most one check pending, and each call starts the wait afresh. The task
// holds the controller weakly, so waiting doesn't keep it alive.
void PinnedWindowController::scheduleControlShelfAutoHideCheck() {
    shelfDismissTask_.cancel();
    shelfDismissTask_ = kit::Task<>::run([weak = weak_from_this()] { return runAutoHideCheck(weak); });
}

kit::Async<void> PinnedWindowController::runAutoHideCheck(std::weak_ptr<PinnedWindowController> controller) {
    try {
        auto waiting = kit::sleep(kShelfAutoHideCheckSeconds);
        co_await waiting;
    } catch (const kit::CancellationError&) {
        // Cancelled means that a newer check, a show or a hide has taken over, so nothing may be
        // changed here.
        co_return;
    }
    auto self = controller.lock();
    // The cancellation can also arrive after the sleep has ended, so it is tested again before any
    // state is touched.
    if (kit::isTaskCancelled() || !self) co_return;
    // The real pointer position replaces the recorded hover flags, which may be out of date if an
    // exit event was missed.
    kit::Point pointer = kit::mouseLocation();
    self->isMirrorHovering_ = self->panel_ && self->panel_->frame().contains(pointer);
    self->isShelfHovering_ = self->controlShelfPanel_->isVisible() && self->controlShelfPanel_->frame().contains(pointer);
    // Cleared before the calls below, which cancel whatever task is stored; here that would be the
    // one now running.
    self->shelfDismissTask_ = {};
    if (self->isMirrorHovering_ || self->isShelfHovering_ || self->isShelfPopoverPresented_) {
        // The check repeats at its interval for as long as something still holds the shelf.
        self->scheduleControlShelfAutoHideCheck();
    } else {
        self->hideControlShelf();
    }
}

// A press borrows the popover flag to keep the shelf up for a while, even if the pointer leaves.
// Another press cancels the running hold and starts a full new one.
void PinnedWindowController::holdShelfForInteraction() {
    kit::assertMainThread();
    shelfInteractionHoldTask_.cancel();
    isShelfPopoverPresented_ = true;
    updateControlShelfVisibility();
    shelfInteractionHoldTask_ = kit::Task<>::run([weak = weak_from_this()] { return runInteractionHold(weak); });
}

kit::Async<void> PinnedWindowController::runInteractionHold(std::weak_ptr<PinnedWindowController> controller) {
    try {
        auto waiting = kit::sleep(kShelfInteractionHoldSeconds);
        co_await waiting;
    } catch (const kit::CancellationError&) {
        co_return;
    }
    auto self = controller.lock();
    if (kit::isTaskCancelled() || !self) co_return;
    self->isShelfPopoverPresented_ = false;
    self->shelfInteractionHoldTask_ = {};
    // With the hold over, the shelf stays if the pointer is over it; otherwise the delayed check
    // begins.
    self->updateControlShelfVisibility();
}

// Events can only show that the pointer is inside, so this never passes false; leaving is noticed
// by the auto-hide check.
void PinnedWindowController::handleMouseEvent(const kit::Event& event) {
    if (isEditingCrop_) return;
    if (panel_ && event.window == panel_.get()) {
        setMirrorHovering(true);
    } else if (event.window == controlShelfPanel_.get()) {
        setShelfHovering(true);
        if (event.isMouseDown()) holdShelfForInteraction();
    }
}

void PinnedWindowController::manualResizeStateChanged(bool active) {
    if (active) {
        isPerformingManualResize_ = true;
        // Read before the shelf is hidden, because hiding clears the visible flag.
        restoreShelfAfterManualResize_ = isControlShelfVisible_;
        hideControlShelfImmediately();
        return;
    }
    isPerformingManualResize_ = false;
    // windowDidResize held its reports back during the drag, so the final size is sent now, after
    // the flag is cleared.
    reportFrame();
    // If the pointer has left in the meantime, the check started by showControlShelf hides the
    // shelf again.
    if (restoreShelfAfterManualResize_ || isMirrorHovering_) {
        restoreShelfAfterManualResize_ = false;
        showControlShelf();
    }
}

} // namespace kestrow
