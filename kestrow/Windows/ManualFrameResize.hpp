#pragma once
// Resizing a borderless pin by hand: which edges a press grabs, the resize cursors along
// the edges, and the frame a drag leads to (aspect kept, limits and screen margins kept,
// rounded to device pixels). The hosting view drives it from its mouse events.

#include "Windows/PinnedResizeEdges.hpp"
#include "kit/app/Event.hpp"
#include "kit/app/View.hpp"
#include "kit/app/Window.hpp"
#include "kit/base/Geometry.hpp"

#include <functional>
#include <optional>

namespace kestrow {

class ManualFrameResize {
public:
    static constexpr double kCursorBandThickness = 14;
    static constexpr double kCursorCornerLength = 32;
    static constexpr double kMinimumCursorViewSize = 64;
    static constexpr double kGrabDistance = 32;
    static constexpr double kMinimumFrameChange = 0.25;

    // What the frame of a drag depends on, read from the panel.
    struct WindowMetrics {
        std::optional<kit::Size> contentAspectRatio;
        std::optional<kit::Size> contentMinSize;
        std::optional<kit::Size> contentMaxSize;
        double backingScaleFactor = 1;
        std::optional<kit::Rect> visibleFrame;
    };
    static WindowMetrics metrics(const kit::Window& window);

    // The edges within the grab distance of a point in a view's bounds.
    static PinnedResizeEdges resizeEdges(kit::Point point, kit::Rect bounds, bool flipped);
    // Adds the eight resize cursor rectangles to `view` (none on views of 64 points or less).
    static void addCursorRects(kit::View& view);
    static kit::Rect resizedFrame(kit::Rect start, kit::Point mouseLocation, kit::Point startMouseLocation,
                                  PinnedResizeEdges edges, const WindowMetrics& window);

    // Called with true when a resize starts and false when it ends.
    std::function<void(bool)> onStateChange;

    const std::optional<PinnedResizeEdges>& activeEdges() const { return activeEdges_; }
    kit::Point startMouseLocation() const { return startMouseLocation_; }
    kit::Rect startWindowFrame() const { return startWindowFrame_; }

    // Each answers whether it took the event (otherwise the view passes it on).
    bool mouseDown(kit::View& view, const kit::Event& event);
    bool mouseDragged(kit::View& view, const kit::Event& event);
    bool mouseUp(const kit::Event& event);

private:
    std::optional<PinnedResizeEdges> activeEdges_;
    kit::Point startMouseLocation_;
    kit::Rect startWindowFrame_;
};

} // namespace kestrow
