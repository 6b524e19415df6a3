/*
 * Routes pointer events on a pin's panel between manual resizing, dragging by the background and
 * the hosted content. A press is offered to resize_ first, then tested against the content, and
 * only a press the content reacts to reaches HostingView. Drags and releases ask resize_ again,
 * which holds the state of a resize between events. Hover goes out through onHoverChange, and both
 * callbacks may be left empty.
 */
#include "Windows/PinnedWindowHostingView.hpp"

namespace kestrow {

std::shared_ptr<kit::TrackingArea> makeHoverTrackingArea(kit::View* owner) {
    return kit::TrackingArea::make({}, kit::tracking::mouseEnteredAndExited | kit::tracking::mouseMoved |
                                           kit::tracking::activeAlways | kit::tracking::inVisibleRect,
                                   owner);
}

PinnedWindowHostingView::PinnedWindowHostingView(kit::ui::AnyView rootView) : HostingView(std::move(rootView)) {
    // The callback is looked up on each change, so an owner can set or replace it after
    // construction. Capturing this is tied to resize_ being a member of the same view.
    resize_.onStateChange = [this](bool active) {
        if (onManualResizeStateChange) onManualResizeStateChange(active);
    };
}

// The flag is read by hitTest, acceptsFirstMouse and mouseDown. Setting the same value again
// returns early and leaves the cursor rects alone.
void PinnedWindowHostingView::setUsesManualFrameResize(bool uses) {
    if (uses == usesManualFrameResize_) return;
    usesManualFrameResize_ = uses;
    if (auto* w = window()) w->invalidateCursorRects(this);
}

void PinnedWindowHostingView::setEditingCrop(bool editing) {
    if (editing == isEditingCrop_) return;
    isEditingCrop_ = editing;
    if (auto* w = window()) w->invalidateCursorRects(this);
}

PinnedResizeEdges PinnedWindowHostingView::resizeEdges(kit::Point p) const {
    return ManualFrameResize::resizeEdges(p, bounds(), isFlipped());
}

kit::Rect PinnedWindowHostingView::resizedFrame(kit::Rect start, kit::Point mouse, kit::Point startMouse,
                                                PinnedResizeEdges edges, const kit::Window& window) {
    return ManualFrameResize::resizedFrame(start, mouse, startMouse, edges, ManualFrameResize::metrics(window));
}

void PinnedWindowHostingView::resetCursorRects() {
    HostingView::resetCursorRects();
    // Edge cursors are left out during crop editing, which is why setEditingCrop invalidates the
    // rects on a change.
    if (isEditingCrop_) return;
    ManualFrameResize::addCursorRects(*this);
}

bool PinnedWindowHostingView::acceptsFirstMouse(const kit::Event& event) const {
    return usesManualFrameResize_ || HostingView::acceptsFirstMouse(event);
}

void PinnedWindowHostingView::updateTrackingAreas() {
    HostingView::updateTrackingAreas();
    // The old area goes before the new one is added, otherwise each update would leave another
    // behind and hover would be reported more than once.
    if (hoverTrackingArea_) removeTrackingArea(hoverTrackingArea_);
    hoverTrackingArea_ = makeHoverTrackingArea(this);
    addTrackingArea(hoverTrackingArea_);
}

kit::View* PinnedWindowHostingView::hitTest(kit::Point point) {
    // A press near an edge must reach the view even where the content draws nothing
    // (the rounded corners of a camera pin).
    if (usesManualFrameResize_ && !isHidden()) {
        // The point arrives in the superview's coordinates, while bounds and resizeEdges work in
        // the view's own.
        kit::Point local = convertFromSuperview(point);
        if (bounds().contains(local) && !resizeEdges(local).isEmpty()) return this;
    }
    return HostingView::hitTest(point);
}

void PinnedWindowHostingView::mouseEntered(const kit::Event& event) {
    HostingView::mouseEntered(event);
    if (onHoverChange) onHoverChange(true);
}

void PinnedWindowHostingView::mouseExited(const kit::Event& event) {
    HostingView::mouseExited(event);
    if (onHoverChange) onHoverChange(false);
}

void PinnedWindowHostingView::mouseMoved(const kit::Event& event) {
    HostingView::mouseMoved(event);
    // Reports true again on each move, so a receiver must tolerate repeats without a false in
    // between.
    if (onHoverChange) onHoverChange(true);
}

// An open presentation claims the press wherever it lands. Otherwise one enabled node with a tap
// or drag handler anywhere in the hit chain is enough.
bool PinnedWindowHostingView::contentTakesPress(kit::Point local) {
    if (!graph().presentations().empty()) return true;
    for (const auto& node : graph().hitChain(local)) {
        const kit::ui::Interaction* i = node->interaction();
        if (i && i->isEnabled && (i->tap || !i->drags.empty())) return true;
    }
    return false;
}

void PinnedWindowHostingView::mouseDown(const kit::Event& event) {
    // Holds the view until the handler returns, since a callback may release the last other owner.
    // The view must therefore be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (usesManualFrameResize_ && window() && resize_.mouseDown(*this, event)) return;
    // A press on nothing that reacts to it drags the panel by its background.
    if (!contentTakesPress(convertFromWindow(event.locationInWindow))) {
        // Names kit::View directly to skip HostingView, so the hosted content does not see this
        // press.
        kit::View::mouseDown(event);
        return;
    }
    HostingView::mouseDown(event);
}

void PinnedWindowHostingView::mouseDragged(const kit::Event& event) {
    auto keep = shared_from_this();
    // usesManualFrameResize_ is not tested here or in mouseUp; resize_ alone decides whether the
    // event belongs to it.
    if (resize_.mouseDragged(*this, event)) return;
    HostingView::mouseDragged(event);
}

void PinnedWindowHostingView::mouseUp(const kit::Event& event) {
    auto keep = shared_from_this();
    if (resize_.mouseUp(event)) return;
    HostingView::mouseUp(event);
}

} // namespace kestrow
