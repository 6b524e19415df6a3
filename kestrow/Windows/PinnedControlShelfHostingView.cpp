/*
 * Turns tracking-area events into onHoverChange reports: entering or moving gives true, leaving
 * gives false. Each mouse handler calls the base class first, so its own handling still runs.
 */
#include "Windows/PinnedControlShelfHostingView.hpp"

#include "Windows/PinnedWindowHostingView.hpp"

namespace kestrow {

PinnedControlShelfHostingView::PinnedControlShelfHostingView(kit::ui::AnyView rootView)
    : HostingView(std::move(rootView)) {}

void PinnedControlShelfHostingView::updateTrackingAreas() {
    HostingView::updateTrackingAreas();
    // The previous area goes first; left in place, it would go on reporting next to the new one.
    if (hoverTrackingArea_) removeTrackingArea(hoverTrackingArea_);
    hoverTrackingArea_ = makeHoverTrackingArea(this);
    addTrackingArea(hoverTrackingArea_);
}

void PinnedControlShelfHostingView::mouseEntered(const kit::Event& event) {
    HostingView::mouseEntered(event);
    if (onHoverChange) onHoverChange(true);
}

void PinnedControlShelfHostingView::mouseExited(const kit::Event& event) {
    HostingView::mouseExited(event);
    if (onHoverChange) onHoverChange(false);
}

// Moves repeat true, so the receiver must cope with the same value many times in a row.
void PinnedControlShelfHostingView::mouseMoved(const kit::Event& event) {
    HostingView::mouseMoved(event);
    if (onHoverChange) onHoverChange(true);
}

} // namespace kestrow
