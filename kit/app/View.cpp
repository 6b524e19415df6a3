/*
 * Implements the view tree: geometry, window membership, layout, hit testing, event forwarding and
 * drawing. Parents own their subviews through shared pointers, while superview_ and window_ are
 * raw back pointers, so adding, removing and destroying views must keep both directions in step.
 * Points move one level at a time through convertFromSuperview and convertToSuperview, which
 * handle flipped views, and the window-wide conversions and hit testing build on those two.
 * Drawing starts at renderView and descends in a y-down space.
 */
#include "kit/app/View.hpp"

#include "kit/app/Window.hpp"
#include "kit/base/MainThread.hpp"

#include <algorithm>

namespace kit {

View::View(Rect frame) : frame_(frame) {}

View::~View() {
    // Subviews can outlive this view through other owners, so their back pointer is cleared before
    // it dangles.
    for (auto& s : subviews_) s->superview_ = nullptr;
}

void View::setFrame(Rect frame) {
    // Only a size change asks for a new layout; a pure move leaves the subviews' arrangement as it
    // is.
    bool sized = frame.size != frame_.size;
    frame_ = frame;
    if (layer_) layer_->setFrame(bounds());
    if (sized) setNeedsLayout();
    if (window_) {
        window_->invalidateCursorRects(this);
        updateTrackingAreas();
    }
    setNeedsDisplay();
}

void View::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    if (layer_) layer_->setHidden(hidden);
    if (superview_) superview_->setNeedsLayout();
    if (window_) window_->invalidateCursorRects();
    setNeedsDisplay();
}

bool View::isHiddenOrHasHiddenAncestor() const {
    for (auto* v = this; v; v = v->superview_) {
        if (v->hidden_) return true;
    }
    return false;
}

Rect View::visibleRect() const {
    Rect visible = bounds();
    // Intersect with each ancestor's bounds, expressed in own coordinates.
    for (auto* v = superview_; v; v = v->superview_) {
        Point a = convertFromAncestor(v, {0, 0});
        Point b = convertFromAncestor(v, {v->bounds().width(), v->bounds().height()});
        // A flip between the two views can swap which corner has the smaller y, so the corners are
        // sorted with min and abs.
        Rect inOwn{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        visible = visible.intersection(inOwn);
        if (visible.isNull()) return {0, 0, 0, 0};
    }
    return visible;
}

void View::addSubview(std::shared_ptr<View> view) {
    assertMainThread();
    if (!view || view.get() == this) return;
    auto keep = view;
    // Detaching first keeps the view in one parent's list at a time. Adding it again to the same
    // parent moves it to the end, where it is drawn last and hit first.
    view->removeFromSuperview();
    subviews_.push_back(view);
    view->superview_ = this;
    view->setWindowInternal(window_);
    setNeedsLayout();
    setNeedsDisplay();
}

void View::removeFromSuperview() {
    assertMainThread();
    auto* parent = superview_;
    if (!parent) return;
    // The parent's list may hold the last owning reference, so this one keeps the view alive until
    // the method ends.
    auto keep = shared_from_this();
    auto& list = parent->subviews_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; }), list.end());
    superview_ = nullptr;
    setWindowInternal(nullptr);
    parent->setNeedsLayout();
    parent->setNeedsDisplay();
}

void View::removeAllSubviews() {
    // Iterates over a copy because each removal erases from subviews_.
    auto copy = subviews_;
    for (auto& v : copy) v->removeFromSuperview();
}

bool View::isDescendantOf(const View* view) const {
    for (auto* v = this; v; v = v->superview_) {
        if (v == view) return true;
    }
    return false;
}

Window* View::window() const { return window_; }

// Moves a whole subtree into a window or, with null, out of it. Children are switched before this
// view's own viewDidMoveToWindow runs, and an unchanged window returns early without visiting
// them.
void View::setWindowInternal(Window* window) {
    if (window_ == window) {
        return;
    }
    window_ = window;
    for (auto& s : subviews_) s->setWindowInternal(window);
    if (window) window->invalidateCursorRects();
    updateTrackingAreas();
    viewDidMoveToWindow();
}

void View::setWantsLayer(bool wants) {
    wantsLayer_ = wants;
    if (wants) layer();
}

Layer* View::layer() { return layerPtr().get(); }

// Creates the layer on first use once wantsLayer_ is set and seeds it with the current bounds and
// hidden state; setFrame and setHidden keep it current afterwards. Clearing wantsLayer_ later does
// not discard an existing layer.
std::shared_ptr<Layer> View::layerPtr() {
    if (!layer_ && wantsLayer_) {
        layer_ = makeBackingLayer();
        if (!layer_) layer_ = Layer::make();
        layer_->setFrame(bounds());
        layer_->setHidden(hidden_);
        // The view owns the layer, so a strong capture here would form a cycle that keeps both
        // alive.
        std::weak_ptr<View> weak = weak_from_this();
        layer_->onNeedsDisplay = [weak] {
            if (auto v = weak.lock()) v->setNeedsDisplay();
        };
    }
    return layer_;
}

std::shared_ptr<Layer> View::makeBackingLayer() { return Layer::make(); }

void View::setNeedsLayout(bool needs) { needsLayout_ = needs; }

void View::layout() {}

void View::layoutSubtreeIfNeeded() {
    if (needsLayout_) {
        // Cleared before layout() so that a request made during layout survives for the next pass.
        needsLayout_ = false;
        layout();
    }
    // A copy, because a subview's layout may add or remove views here.
    auto copy = subviews_;
    for (auto& s : copy) s->layoutSubtreeIfNeeded();
}

void View::setFixedSize(std::optional<Size> size) {
    fixedSize_ = size;
    if (size) setFrameSize(*size);
    if (superview_) superview_->setNeedsLayout();
}

Size View::fittingSize() {
    if (fixedSize_) return *fixedSize_;
    if (auto s = intrinsicContentSize()) return *s;
    return frame_.size;
}

void View::setNeedsDisplay() {
    if (window_) window_->setViewsNeedDisplay();
}

void View::draw(cairo_t*) {}

// Flips y only when this view and its parent disagree on direction; a missing parent counts as
// unflipped. With a frame at (10, 20) sized 100 by 50, the parent's point (15, 30) becomes (5,
// 10), or (5, 40) when the directions differ.
Point View::convertFromSuperview(Point p) const {
    bool superFlipped = superview_ ? superview_->isFlipped() : false;
    Point q{p.x - frame_.origin.x, p.y - frame_.origin.y};
    if (superFlipped != isFlipped()) q.y = frame_.height() - q.y;
    return q;
}

Point View::convertToSuperview(Point q) const {
    bool superFlipped = superview_ ? superview_->isFlipped() : false;
    // The flip works in this view's own coordinates, so it has to come before the origin is added.
    if (superFlipped != isFlipped()) q.y = frame_.height() - q.y;
    return {q.x + frame_.origin.x, q.y + frame_.origin.y};
}

Point View::convertFromAncestor(const View* ancestor, Point p) const {
    std::vector<const View*> chain;
    // Collected from this view upwards and applied from the outermost down, because each step
    // expects a point in its own parent's space. An ancestor that is not above this view makes the
    // chain run to the root.
    for (auto* v = this; v && v != ancestor; v = v->superview_) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->convertFromSuperview(p);
    return p;
}

Point View::convertFromWindow(Point pointInWindow) const {
    // The root of a window's tree has the window's coordinates as its superview's.
    std::vector<const View*> chain;
    for (auto* v = this; v; v = v->superview_) chain.push_back(v);
    Point p = pointInWindow;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->convertFromSuperview(p);
    return p;
}

Point View::convertToWindow(Point p) const {
    for (auto* v = this; v; v = v->superview_) p = v->convertToSuperview(p);
    return p;
}

Rect View::convertRectToWindow(Rect r) const {
    Point a = convertToWindow({r.minX(), r.minY()});
    Point b = convertToWindow({r.maxX(), r.maxY()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Point View::convertToScreen(Point p) const {
    Point w = convertToWindow(p);
    if (!window_) return w;
    Rect f = window_->frame();
    return {f.minX() + w.x, f.minY() + w.y};
}

// Takes the point in the superview's coordinates. Subviews are tried in reverse drawing order so
// that the topmost one wins, and a point outside the bounds is not offered to subviews that stick
// out.
View* View::hitTest(Point point) {
    if (hidden_) return nullptr;
    Point local = convertFromSuperview(point);
    if (!bounds().contains(local)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto keep = *it;
        // Subviews take points in this view's coordinates.
        if (auto* hit = keep->hitTest(local)) return hit;
    }
    return this;
}

namespace {
// Passes an unhandled event to the superview or, at the root, to the window, whose own handlers
// carry out window dragging.
template <typename F>
void forward(View* self, F&& f) {
    if (auto* s = self->superview()) {
        f(*s);
    } else if (auto* w = self->window()) {
        f(*w);
    }
}
} // namespace

void View::mouseDown(const Event& e) {
    forward(this, [&](auto& next) { next.mouseDown(e); });
}
void View::mouseDragged(const Event& e) {
    forward(this, [&](auto& next) { next.mouseDragged(e); });
}
void View::mouseUp(const Event& e) {
    forward(this, [&](auto& next) { next.mouseUp(e); });
}
// Unlike left-button events and key presses, this one stops at the root view and does not go on to
// the window.
void View::rightMouseDown(const Event& e) {
    if (superview_) superview_->rightMouseDown(e);
}
void View::rightMouseUp(const Event& e) {
    if (superview_) superview_->rightMouseUp(e);
}
void View::mouseMoved(const Event& e) {
    if (superview_) superview_->mouseMoved(e);
}
void View::mouseEntered(const Event&) {}
void View::mouseExited(const Event&) {}
void View::scrollWheel(const Event& e) {
    if (superview_) superview_->scrollWheel(e);
}
void View::keyDown(const Event& e) {
    forward(this, [&](auto& next) { next.keyDown(e); });
}
void View::keyUp(const Event& e) {
    if (superview_) superview_->keyUp(e);
}

void View::addTrackingArea(std::shared_ptr<TrackingArea> area) {
    if (area) trackingAreas_.push_back(std::move(area));
}

void View::removeTrackingArea(const std::shared_ptr<TrackingArea>& area) {
    trackingAreas_.erase(std::remove(trackingAreas_.begin(), trackingAreas_.end(), area), trackingAreas_.end());
}

void View::addCursorRect(Rect rect, Cursor cursor) { cursorRects_.push_back({rect, cursor}); }

namespace {

// Expects the origin at the view's top-left corner; the caller has already translated there.
void renderTree(View& view, cairo_t* cr) {
    if (view.isHidden()) return;
    Rect b = view.bounds();
    Layer* layer = view.layer();
    cairo_save(cr);
    // Opacity is applied once to the finished group, so overlapping parts do not show through one
    // another.
    bool group = layer && layer->opacity() < 1;
    if (group) cairo_push_group(cr);
    if (layer && layer->masksToBounds()) {
        addRoundedRect(cr, b, layer->cornerRadius(), layer->cornerCurve());
        cairo_clip(cr);
    }
    if (layer) {
        // The layer's own look (background, border, content, sublayers) under the view's.
        detail::renderLayerIgnoringOpacity(*layer, cr);
    }
    // Keeps changes that draw() makes to the transform, clip or source away from the subviews
    // drawn next.
    cairo_save(cr);
    view.draw(cr);
    cairo_restore(cr);
    for (auto& sub : view.subviews()) {
        auto keep = sub;
        if (sub->isHidden() || view.drawsSubviewsInDraw()) continue;
        // The subview's top-left corner in this view's y-down drawing space.
        Rect f = sub->frame();
        // An unflipped view measures y from its bottom: in a view 100 high, a subview at y 10 with
        // height 20 has maxY 30, so its top lies 70 down.
        double top = view.isFlipped() ? f.minY() : b.height() - f.maxY();
        cairo_save(cr);
        cairo_translate(cr, f.minX(), top);
        renderTree(*sub, cr);
        cairo_restore(cr);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, layer->opacity());
    }
    cairo_restore(cr);
}

} // namespace

void renderView(View& view, cairo_t* cr) { renderTree(view, cr); }

} // namespace kit
