/*
 * Shows one popover of a view graph in its own window and turns window events into graph events.
 * The popover is looked up by identity on each use, since it may have closed or the graph may be
 * gone; drawing and pointer positions then do nothing. Drawing subtracts the popover's origin and
 * pointer handling adds it back, so the two must stay exact opposites.
 */
#include "PopoverContentView.hpp"

#include "kit/app/TrackingArea.hpp"
#include "kit/ui/HostingView.hpp"

namespace kit::ui {

PopoverContentView::PopoverContentView(std::weak_ptr<ViewGraph> graph, std::string identity)
    : graph_(std::move(graph)), identity_(std::move(identity)) {}

// The result points at an element of the graph's presentations, so use it at once and do not store
// it. Null means no open popover has this identity.
const Presentation* PopoverContentView::presentation(const ViewGraph& g) const {
    for (const auto& p : g.presentations())
        if (p.identity == identity_) return &p;
    return nullptr;
}

// With a popover frame starting at (300, 120), a click at local (10, 5) becomes (310, 125).
std::optional<Point> PopoverContentView::graphPoint(const Event& event) const {
    auto g = graph_.lock();
    if (!g) return std::nullopt;
    const Presentation* p = presentation(*g);
    if (!p) return std::nullopt;
    Point local = convertFromWindow(event.locationInWindow);
    return Point{local.x + p->frame.minX(), local.y + p->frame.minY()};
}

void PopoverContentView::draw(cairo_t* cr) {
    auto g = graph_.lock();
    if (!g) return;
    const Presentation* p = presentation(*g);
    if (!p) return;
    cairo_save(cr);
    cairo_translate(cr, -p->frame.minX(), -p->frame.minY());
    g->drawPresentation(cr, *p);
    cairo_restore(cr);
}

void PopoverContentView::updateTrackingAreas() {
    // This runs again on each move to a window, so the old area goes first; otherwise areas would
    // pile up and report the same movement several times.
    if (trackingArea_) removeTrackingArea(trackingArea_);
    trackingArea_ = TrackingArea::make({}, tracking::mouseEnteredAndExited | tracking::mouseMoved | tracking::activeAlways |
                                               tracking::inVisibleRect,
                                       this);
    addTrackingArea(trackingArea_);
}

void PopoverContentView::mouseDown(const Event& event) {
    // A click handler may close the popover and drop the last other owner of this view, so it
    // holds itself until the call returns. The view must therefore be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (auto g = graph_.lock(); g && graphPoint(event)) g->mouseDown(*graphPoint(event), event.clickCount);
}

void PopoverContentView::mouseDragged(const Event& event) {
    auto keep = shared_from_this();
    if (auto g = graph_.lock(); g && graphPoint(event)) g->mouseDragged(*graphPoint(event));
}

void PopoverContentView::mouseUp(const Event& event) {
    auto keep = shared_from_this();
    if (auto g = graph_.lock(); g && graphPoint(event)) g->mouseUp(*graphPoint(event));
}

void PopoverContentView::mouseMoved(const Event& event) {
    auto keep = shared_from_this();
    if (auto g = graph_.lock(); g && graphPoint(event)) g->mouseMoved(*graphPoint(event));
}

void PopoverContentView::mouseExited(const Event&) {
    auto keep = shared_from_this();
    // Needs no position, so the graph hears of the exit even after the popover is gone from its
    // list.
    if (auto g = graph_.lock()) g->mouseExited();
}

void PopoverContentView::keyDown(const Event& event) {
    auto keep = shared_from_this();
    if (auto g = graph_.lock()) g->keyDown(keyPress(event));
}

} // namespace kit::ui
