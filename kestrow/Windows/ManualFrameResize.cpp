/*
 * Resizes a window from raw mouse events. A press near an edge records the edges, the mouse
 * position and the frame; each drag works out a whole new frame from those start values, so errors
 * do not add up; the release ends it. An empty activeEdges_ means no resize is running, and drags
 * and releases are then declined. The handlers return whether they took the event. Width leads
 * throughout, and height follows from the aspect ratio.
 */
#include "Windows/ManualFrameResize.hpp"

#include "Windows/PinnedWindowGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrow {

namespace {

// Screen coordinates are needed because the window itself moves when its left or bottom edge is
// dragged, which would shift a position measured inside it.
kit::Point screenLocation(const kit::Event& event, const kit::Window& window) {
    return {window.frame().minX() + event.locationInWindow.x, window.frame().minY() + event.locationInWindow.y};
}

// Rounds to the nearest device pixel: at scale 2, 100.3 becomes 201 pixels, which is 100.5.
double roundToPixels(double value, double scale) { return std::round(value * scale) / scale; }

} // namespace

// Gathers what resizedFrame needs, so that function works on plain values. Without a screen
// visibleFrame stays unset and the position is not limited.
ManualFrameResize::WindowMetrics ManualFrameResize::metrics(const kit::Window& window) {
    WindowMetrics m;
    m.contentAspectRatio = window.contentAspectRatio();
    m.contentMinSize = window.contentMinSize();
    m.contentMaxSize = window.contentMaxSize();
    m.backingScaleFactor = window.backingScaleFactor();
    if (auto screen = window.screen()) m.visibleFrame = screen->visibleFrame;
    return m;
}

// A point near a corner gives two edges. In a view too small to keep the grab zones apart,
// opposite edges can both be set; resizedFrame then follows left over right and bottom over top.
// Flipped views have their top at minY.
PinnedResizeEdges ManualFrameResize::resizeEdges(kit::Point p, kit::Rect bounds, bool flipped) {
    PinnedResizeEdges edges;
    if (p.x <= bounds.minX() + kGrabDistance) edges.insert(PinnedResizeEdges::left());
    if (p.x >= bounds.maxX() - kGrabDistance) edges.insert(PinnedResizeEdges::right());
    bool nearMinY = p.y <= bounds.minY() + kGrabDistance;
    bool nearMaxY = p.y >= bounds.maxY() - kGrabDistance;
    if (flipped ? nearMinY : nearMaxY) edges.insert(PinnedResizeEdges::top());
    if (flipped ? nearMaxY : nearMinY) edges.insert(PinnedResizeEdges::bottom());
    return edges;
}

void ManualFrameResize::addCursorRects(kit::View& view) {
    kit::Rect b = view.bounds();
    // Small views get no cursor areas, since the strips below are what remains after taking two
    // corner lengths off each side.
    if (b.width() <= kMinimumCursorViewSize || b.height() <= kMinimumCursorViewSize) return;
    const double band = kCursorBandThickness, corner = kCursorCornerLength;
    double topY = view.isFlipped() ? b.minY() : b.maxY() - band;
    double bottomY = view.isFlipped() ? b.maxY() - band : b.minY();
    // The side strips run between the corners, whichever way y grows.
    double sideY = b.minY() + corner;
    double sideHeight = b.height() - 2 * corner;
    using P = kit::Cursor::FramePosition;
    auto add = [&](kit::Rect r, P position) { view.addCursorRect(r, kit::Cursor::frameResize(position)); };
    add({b.minX(), topY, corner, band}, P::topLeft);
    add({b.maxX() - corner, topY, corner, band}, P::topRight);
    add({b.minX(), bottomY, corner, band}, P::bottomLeft);
    add({b.maxX() - corner, bottomY, corner, band}, P::bottomRight);
    add({b.minX() + corner, topY, b.width() - 2 * corner, band}, P::top);
    add({b.minX() + corner, bottomY, b.width() - 2 * corner, band}, P::bottom);
    add({b.minX(), sideY, band, sideHeight}, P::left);
    add({b.maxX() - band, sideY, band, sideHeight}, P::right);
}

kit::Rect ManualFrameResize::resizedFrame(kit::Rect start, kit::Point mouse, kit::Point startMouse,
                                          PinnedResizeEdges edges, const WindowMetrics& window) {
    double dx = mouse.x - startMouse.x, dy = mouse.y - startMouse.y;
    bool left = edges.contains(PinnedResizeEdges::left()), right = edges.contains(PinnedResizeEdges::right());
    bool top = edges.contains(PinnedResizeEdges::top()), bottom = edges.contains(PinnedResizeEdges::bottom());
    // Screen y grows upwards, so pulling the bottom edge down by 30 gives a dy of -30 and adds 30
    // to the height.
    double proposedWidth = left ? start.width() - dx : right ? start.width() + dx : start.width();
    double proposedHeight = bottom ? start.height() - dy : top ? start.height() + dy : start.height();

    // A missing ratio counts as 1:1, and raising both sides to at least 1 keeps a zero from
    // reaching the division.
    kit::Size aspect = window.contentAspectRatio.value_or(kit::Size{1, 1});
    double ratio = std::max(aspect.width, 1.0) / std::max(aspect.height, 1.0);
    bool horizontal = left || right, vertical = top || bottom;
    double width = proposedWidth;
    // A corner averages the widths that both directions ask for. With ratio 2 and a proposed 420
    // by 230, that is (420 + 460) / 2 = 440, and the height becomes 220.
    if (horizontal && vertical) width = (proposedWidth + proposedHeight * ratio) / 2;
    else if (vertical) width = proposedHeight * ratio;

    double minimum = std::max(window.contentMinSize ? window.contentMinSize->width : 0.0, 1.0);
    // The maximum is never below the minimum, so the minimum wins if the two conflict. Only widths
    // are limited, as the height follows.
    double maximum = std::max(window.contentMaxSize ? window.contentMaxSize->width : std::numeric_limits<double>::infinity(),
                              minimum);
    width = std::min(std::max(width, minimum), maximum);

    double scale = std::max(window.backingScaleFactor, 1.0);
    // Rounded before the height is derived, so that the height matches the final width.
    width = roundToPixels(width, scale);
    double height = width / ratio;

    // The edge opposite the dragged one stays fixed: a frame from 100 to 500 pulled left to a
    // width of 440 starts at 60. An axis without a dragged edge grows evenly about its middle.
    double x = left ? start.maxX() - width : right ? start.minX() : start.midX() - width / 2;
    double y = bottom ? start.maxY() - height : top ? start.minY() : start.midY() - height / 2;
    if (window.visibleFrame) {
        const kit::Rect& v = *window.visibleFrame;
        // Shifts the frame without shrinking it. The upper limit is applied last, so a frame too
        // large for the space keeps its margin at the right and top and runs over at the left and
        // bottom.
        x = std::min(std::max(x, v.minX() + pinned_geometry::kMargin), v.maxX() - pinned_geometry::kMargin - width);
        y = std::min(std::max(y, v.minY() + pinned_geometry::kMargin), v.maxY() - pinned_geometry::kMargin - height);
    }
    return {roundToPixels(x, scale), roundToPixels(y, scale), width, height};
}

// The edge test uses view coordinates, while the start position is kept in screen coordinates. A
// press away from the edges changes nothing and is left to the caller. The callback runs only
// after the start values are stored.
bool ManualFrameResize::mouseDown(kit::View& view, const kit::Event& event) {
    kit::Window* window = view.window();
    if (!window) return false;
    PinnedResizeEdges edges = resizeEdges(view.convertFromWindow(event.locationInWindow), view.bounds(), view.isFlipped());
    if (edges.isEmpty()) return false;
    activeEdges_ = edges;
    startMouseLocation_ = screenLocation(event, *window);
    startWindowFrame_ = window->frame();
    if (onStateChange) onStateChange(true);
    return true;
}

bool ManualFrameResize::mouseDragged(kit::View& view, const kit::Event& event) {
    kit::Window* window = view.window();
    if (!activeEdges_ || !window) return false;
    kit::Rect next = resizedFrame(startWindowFrame_, screenLocation(event, *window), startMouseLocation_, *activeEdges_,
                                  metrics(*window));
    kit::Rect current = window->frame();
    // Compared with the window's actual frame, so movement too small to matter does not set the
    // frame again.
    auto differs = [](double a, double b) { return std::abs(a - b) >= kMinimumFrameChange; };
    if (differs(next.minX(), current.minX()) || differs(next.minY(), current.minY()) ||
        differs(next.width(), current.width()) || differs(next.height(), current.height())) {
        window->setFrame(next, true);
    }
    // The event belongs to the resize even when the frame stayed the same.
    return true;
}

// Needs no window, so a resize can end after the view has left its window. The edges are cleared
// before the callback, which therefore sees the resize as finished.
bool ManualFrameResize::mouseUp(const kit::Event&) {
    if (!activeEdges_) return false;
    activeEdges_.reset();
    if (onStateChange) onStateChange(false);
    return true;
}

} // namespace kestrow
