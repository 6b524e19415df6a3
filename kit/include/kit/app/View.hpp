#pragma once
// A view: a rectangle in a window that draws, lays out its subviews and handles events.
// Frames are in the superview's coordinates; a flipped view measures y down from its top.
// Whatever the flip, draw() gets a cairo context with the origin at the view's top-left
// corner and y down, so text never comes out mirrored.

#include "kit/app/Cursor.hpp"
#include "kit/app/Event.hpp"
#include "kit/app/Layer.hpp"
#include "kit/app/TrackingArea.hpp"
#include "kit/base/Geometry.hpp"

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Window;

class View : public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    template <typename V = View, typename... A>
    static std::shared_ptr<V> make(A&&... args) {
        return std::make_shared<V>(std::forward<A>(args)...);
    }

    // Geometry.
    Rect frame() const { return frame_; }
    virtual void setFrame(Rect frame);
    void setFrameOrigin(Point origin) { setFrame({origin, frame_.size}); }
    void setFrameSize(Size size) { setFrame({frame_.origin, size}); }
    Rect bounds() const { return {0, 0, frame_.width(), frame_.height()}; }
    virtual bool isFlipped() const { return false; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    // Hidden itself or through an ancestor.
    bool isHiddenOrHasHiddenAncestor() const;
    // The part of the bounds not clipped away by the ancestors, in own coordinates.
    Rect visibleRect() const;

    // Hierarchy. A superview keeps its subviews; a subview knows its superview weakly.
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    View* superview() const { return superview_; }
    void addSubview(std::shared_ptr<View> view);
    void removeFromSuperview();
    void removeAllSubviews();
    bool isDescendantOf(const View* view) const;
    Window* window() const;

    // Layer backing. The layer is made on first need by makeBackingLayer(); its frame
    // follows the view's bounds.
    bool wantsLayer() const { return wantsLayer_; }
    void setWantsLayer(bool wants);
    Layer* layer();
    std::shared_ptr<Layer> layerPtr();
    virtual std::shared_ptr<Layer> makeBackingLayer();

    // Layout.
    bool needsLayout() const { return needsLayout_; }
    void setNeedsLayout(bool needs = true);
    virtual void layout();
    // Lays out this view and every descendant that needs it, top down.
    void layoutSubtreeIfNeeded();
    // The size the view would like: its fixed size when it has one, else its intrinsic
    // content size, else its frame size.
    virtual Size fittingSize();
    // A width and height the view keeps whatever its content (stacks honour it).
    std::optional<Size> fixedSize() const { return fixedSize_; }
    void setFixedSize(std::optional<Size> size);
    // The view's own wish, or none (then fittingSize of the frame is used by stacks).
    virtual std::optional<Size> intrinsicContentSize() const { return std::nullopt; }

    // Drawing.
    void setNeedsDisplay();
    virtual void draw(cairo_t* cr);
    // A view that draws its subviews itself, inside draw(), in an order of its own.
    virtual bool drawsSubviewsInDraw() const { return false; }

    // Called after the view joined or left a window (window() is already the new one).
    virtual void viewDidMoveToWindow() {}

    // Events. `point` is in the superview's coordinates; the result is the deepest view
    // under it that takes events, or none.
    virtual View* hitTest(Point point);
    virtual bool acceptsFirstMouse(const Event&) const { return false; }
    // The base versions pass the event up the responder chain: to the superview, and
    // from the content view to the window.
    virtual void mouseDown(const Event& event);
    virtual void mouseDragged(const Event& event);
    virtual void mouseUp(const Event& event);
    virtual void rightMouseDown(const Event& event);
    virtual void rightMouseUp(const Event& event);
    virtual void mouseMoved(const Event& event);
    virtual void mouseEntered(const Event& event);
    virtual void mouseExited(const Event& event);
    virtual void scrollWheel(const Event& event);
    virtual void keyDown(const Event& event);
    virtual void keyUp(const Event& event);

    // Tracking areas.
    const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return trackingAreas_; }
    void addTrackingArea(std::shared_ptr<TrackingArea> area);
    void removeTrackingArea(const std::shared_ptr<TrackingArea>& area);
    // Called when the view's geometry or window changed; rebuild areas here.
    virtual void updateTrackingAreas() {}

    // Cursor rectangles: rebuilt by resetCursorRects() when the window finds them invalid.
    virtual void resetCursorRects() {}
    void addCursorRect(Rect rect, Cursor cursor);
    void discardCursorRects() { cursorRects_.clear(); }
    struct CursorRect {
        Rect rect;
        Cursor cursor;
    };
    const std::vector<CursorRect>& cursorRects() const { return cursorRects_; }

    const std::optional<std::string>& toolTip() const { return toolTip_; }
    void setToolTip(std::optional<std::string> tip) { toolTip_ = std::move(tip); }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }

    // Conversions. Window coordinates have the origin at the frame's bottom left, y up.
    Point convertFromWindow(Point pointInWindow) const;
    Point convertToWindow(Point pointInView) const;
    Rect convertRectToWindow(Rect rectInView) const;
    Point convertToScreen(Point pointInView) const;
    // Own point of a point in the superview's coordinates, and back.
    Point convertFromSuperview(Point p) const;
    Point convertToSuperview(Point p) const;

    // The kit sets these while the view joins a window.
    void setWindowInternal(Window* window);

private:
    Point convertFromAncestor(const View* ancestor, Point p) const;

    Rect frame_;
    bool hidden_ = false;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
    bool wantsLayer_ = false;
    std::shared_ptr<Layer> layer_;
    bool needsLayout_ = true;
    std::vector<std::shared_ptr<TrackingArea>> trackingAreas_;
    std::vector<CursorRect> cursorRects_;
    std::optional<Size> fixedSize_;
    std::optional<std::string> toolTip_;
    std::string accessibilityLabel_;
    std::string identifier_;
};

// Draws `view` and its subtree into a context whose origin is the view's top-left corner,
// y down (windows and tests call this).
void renderView(View& view, cairo_t* cr);

} // namespace kit
