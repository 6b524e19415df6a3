/*
 * Holds a top-level window's state and mirrors it to a backend window, which is created in
 * registerWindow; until then setters just store their values. Frame changes from callers,
 * animations, live resizing and the backend meet in applyFrame, which refits the content, carries
 * child windows along and tells the delegate. Drawing runs from render through the content view,
 * title bar and accessories. Input enters at dispatchEvent, which picks a view or starts a window
 * drag or resize, while updateTrackingAndCursor works out enter and exit events, the cursor and
 * the tool tip. Stacking and key status go through the shared Application.
 */
#include "kit/app/Window.hpp"

#include "AnimationDriver.hpp"
#include "kit/app/Alert.hpp"
#include "kit/app/Application.hpp"
#include "kit/app/EventMonitor.hpp"
#include "kit/backend/Backend.hpp"
#include "kit/base/MainThread.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace kit {

std::shared_ptr<Window> Window::make(Rect contentRect, StyleMask style) { return make<Window>(contentRect, style); }

Window::Window(Rect contentRect, StyleMask style) : styleMask_(style) {
    // The stored frame includes the title bar, while callers give the content area. The conversion
    // reads styleMask_, which the initializer list has already set.
    frame_ = frameRectForContentRect(contentRect);
    contentView_ = std::make_shared<View>(contentViewFrame());
}

Window::~Window() {
    detail::endAllWindowAnimations(*this);
    for (auto& weak : children_) {
        // Children refer to their parent by raw pointer, so it is cleared before it dangles.
        if (auto c = weak.lock()) c->parent_ = nullptr;
    }
    if (parent_) {
        auto& list = parent_->children_;
        // Weak references to this window have expired by the time its destructor runs, so dropping
        // expired entries takes it out of the parent's list.
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    }
    Application::shared().unregisterWindow(this);
    // Views can have other owners and would otherwise keep a raw pointer to a destroyed window.
    if (contentView_) contentView_->setWindowInternal(nullptr);
    for (auto& v : leftAccessories_) v->setWindowInternal(nullptr);
    for (auto& v : rightAccessories_) v->setWindowInternal(nullptr);
    if (visible_) {
        // Released here instead of with the other members, so the backend window is gone before
        // the remaining windows are restacked.
        backend_.reset();
        Application::shared().restack();
    }
}

// Needs a shared owner because of shared_from_this, so it cannot run from the constructor. It
// creates the backend window and replays the state that was set before one existed.
void Window::registerWindow() {
    assertMainThread();
    Application::shared().registerWindow(shared_from_this());
    backend_ = backend::current().createWindow(*this);
    backend_->setStyleMask(styleMask_);
    backend_->setFrame(frame_);
    backend_->setLevel(level_);
    backend_->setCollectionBehavior(collectionBehavior_);
    backend_->setOpaque(opaque_);
    backend_->setHasShadow(hasShadow_);
    backend_->setAlpha(alphaValue_);
    backend_->setIgnoresMouseEvents(ignoresMouseEvents_);
    if (!title_.empty()) backend_->setTitle(title_);
    if (!identifier_.empty()) backend_->setIdentifier(identifier_);
    pushSizeHints();
    // Attached after the backend is set up, so viewDidMoveToWindow hooks find a window that
    // already has one.
    contentView_->setWindowInternal(this);
    // Starting values for fireScreenChecks, which reports differences from them.
    lastScreen_ = screen();
    lastScale_ = backingScaleFactor();
}

template <typename F>
void Window::tellDelegate(F&& f) {
    if (auto d = delegate()) f(*d);
}

// MARK: properties

void Window::setStyleMask(StyleMask mask) {
    assertMainThread();
    if (mask == styleMask_) return;
    // The content rectangle is read under the old mask and turned back into a frame under the new
    // one. Adding or removing a title bar thus keeps the content's place and size and changes the
    // outer height.
    Rect content = contentRectForFrameRect(frame_);
    styleMask_ = mask;
    if (backend_) backend_->setStyleMask(mask);
    applyFrame(frameRectForContentRect(content), false);
    contentView_->setFrame(contentViewFrame());
    pushSizeHints();
    setViewsNeedDisplay();
}

void Window::setLevel(WindowLevel level) {
    assertMainThread();
    level_ = level;
    if (backend_) backend_->setLevel(level);
    if (visible_) restack();
}

void Window::setCollectionBehavior(CollectionBehavior behavior) {
    collectionBehavior_ = behavior;
    if (backend_) backend_->setCollectionBehavior(behavior);
}

void Window::setOpaque(bool v) {
    opaque_ = v;
    if (backend_) backend_->setOpaque(v);
    setViewsNeedDisplay();
}

void Window::setBackgroundColor(Color c) {
    backgroundColor_ = c;
    setViewsNeedDisplay();
}

void Window::setHasShadow(bool v) {
    hasShadow_ = v;
    if (backend_) backend_->setHasShadow(v);
}

void Window::setAlphaValue(double alpha) {
    assertMainThread();
    // An explicit value ends a running fade, which could otherwise overwrite it.
    // applyAnimatedAlpha sets the value without ending the animation.
    detail::endWindowAnimation(*this, detail::AnimatedProperty::alpha);
    applyAnimatedAlpha(alpha);
}

void Window::applyAnimatedAlpha(double alpha) {
    alphaValue_ = std::clamp(alpha, 0.0, 1.0);
    if (backend_) backend_->setAlpha(alphaValue_);
}

void Window::setIgnoresMouseEvents(bool v) {
    ignoresMouseEvents_ = v;
    if (backend_) backend_->setIgnoresMouseEvents(v);
}

void Window::setTitle(std::string title) {
    title_ = std::move(title);
    if (backend_) backend_->setTitle(title_);
    setViewsNeedDisplay();
}

void Window::setTitleVisibility(TitleVisibility v) {
    titleVisibility_ = v;
    setViewsNeedDisplay();
}

void Window::setTitlebarAppearsTransparent(bool v) {
    titlebarAppearsTransparent_ = v;
    setViewsNeedDisplay();
}

void Window::setStandardButtonsHidden(bool v) {
    standardButtonsHidden_ = v;
    layoutTitlebar();
    setViewsNeedDisplay();
}

void Window::addTitlebarAccessory(std::shared_ptr<View> view, bool trailing) {
    assertMainThread();
    if (!view) return;
    // Accessories hang directly on the window without a superview, so their frames are in window
    // coordinates.
    view->removeFromSuperview();
    (trailing ? rightAccessories_ : leftAccessories_).push_back(view);
    view->setWindowInternal(this);
    layoutTitlebar();
    setViewsNeedDisplay();
}

void Window::removeTitlebarAccessory(const View* view) {
    for (auto* list : {&leftAccessories_, &rightAccessories_}) {
        auto it = std::find_if(list->begin(), list->end(), [view](const auto& v) { return v.get() == view; });
        if (it != list->end()) {
            // The list entry may be the last owner, and the view is still needed for the call
            // below.
            auto keep = *it;
            list->erase(it);
            keep->setWindowInternal(nullptr);
        }
    }
    layoutTitlebar();
    setViewsNeedDisplay();
}

void Window::removeAllTitlebarAccessories() {
    // The copy keeps the views alive after both lists are cleared, so they can still be told that
    // they left the window.
    auto all = leftAccessories_;
    all.insert(all.end(), rightAccessories_.begin(), rightAccessories_.end());
    leftAccessories_.clear();
    rightAccessories_.clear();
    for (auto& v : all) v->setWindowInternal(nullptr);
    setViewsNeedDisplay();
}

// Packs leading accessories rightwards from the buttons and trailing ones leftwards from the right
// edge, so the first trailing view is the outermost. In a window 400 wide, trailing widths of 50
// and 30 give x 350 and 320.
void Window::layoutTitlebar() {
    if (!isTitled()) return;
    double top = frame_.height() - kTitleBarHeight;
    // The last button is centred at x 54 with radius 6 and ends at 60, so starting at 70 leaves a
    // gap of 10.
    double x = standardButtonsHidden_ ? 0 : 70;
    for (auto& v : leftAccessories_) {
        double w = v->fittingSize().width;
        v->setFrame({x, top, w, kTitleBarHeight});
        x += w;
    }
    double right = frame_.width();
    for (auto& v : rightAccessories_) {
        double w = v->fittingSize().width;
        right -= w;
        v->setFrame({right, top, w, kTitleBarHeight});
    }
}

void Window::setIdentifier(std::string id) {
    identifier_ = std::move(id);
    if (backend_) backend_->setIdentifier(identifier_);
}

void Window::setContentView(std::shared_ptr<View> view) {
    assertMainThread();
    if (view == contentView_) return;
    auto old = contentView_;
    if (old) old->setWindowInternal(nullptr);
    // The content view is the root of its tree: coordinate conversion and event forwarding rely on
    // it having no superview.
    if (view) view->removeFromSuperview();
    // Null is replaced by an empty view, because other methods use contentView_ without checking
    // it.
    contentView_ = view ? std::move(view) : std::make_shared<View>();
    // Fitted before it joins the window, so viewDidMoveToWindow already sees the final size.
    contentView_->setFrame(contentViewFrame());
    contentView_->setWindowInternal(this);
    invalidateCursorRects();
    setViewsNeedDisplay();
}

void Window::setContentMinSize(std::optional<Size> s) {
    contentMinSize_ = s;
    pushSizeHints();
}
void Window::setContentMaxSize(std::optional<Size> s) {
    contentMaxSize_ = s;
    pushSizeHints();
}
void Window::setContentAspectRatio(std::optional<Size> s) {
    contentAspectRatio_ = s;
    pushSizeHints();
}

// Minimum and maximum are stored as content sizes, but the backend gets frame sizes: in a titled
// window without full-size content, a minimum height of 200 is sent as 200 plus the title bar. The
// aspect ratio goes out unconverted and still describes the content.
void Window::pushSizeHints() {
    if (!backend_) return;
    auto toFrame = [this](std::optional<Size> s) -> std::optional<Size> {
        if (!s) return std::nullopt;
        return frameRectForContentRect({{0, 0}, *s}).size;
    };
    backend_->setSizeHints(toFrame(contentMinSize_), toFrame(contentMaxSize_), contentAspectRatio_);
}

// MARK: key and main

bool Window::canBecomeKey() const { return isTitled(); }
bool Window::canBecomeMain() const { return isTitled() && !isPanel(); }
bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }
bool Window::isMainWindow() const { return Application::shared().mainWindow() == this; }

void Window::makeKeyWindow() {
    assertMainThread();
    if (canBecomeKey()) Application::shared().setKeyWindow(this);
}

void Window::makeMainWindow() {
    assertMainThread();
    if (canBecomeMain()) Application::shared().setMainWindow(this);
}

void Window::resignKeyWindow() {
    // The check keeps this call from taking key status away from another window.
    if (isKeyWindow()) Application::shared().setKeyWindow(nullptr);
}

// MARK: geometry

Rect Window::contentRectForFrameRect(Rect frame) const {
    // Full-size content runs under the title bar, so frame and content are then equal. Otherwise
    // the bar comes off the height and the origin stays, because y grows upwards from the
    // bottom-left corner.
    if (isTitled() && !(styleMask_ & style_mask::fullSizeContentView)) {
        return {frame.origin.x, frame.origin.y, frame.size.width, std::max(0.0, frame.size.height - kTitleBarHeight)};
    }
    return frame;
}

// Reverses contentRectForFrameRect, except for frames shorter than the title bar, whose content
// height was clamped to zero.
Rect Window::frameRectForContentRect(Rect content) const {
    if (isTitled() && !(styleMask_ & style_mask::fullSizeContentView)) {
        return {content.origin.x, content.origin.y, content.size.width, content.size.height + kTitleBarHeight};
    }
    return content;
}

// The area below the title bar, also for full-size content, where contentRectForFrameRect would
// include the part under the bar.
Rect Window::contentLayoutRect() const {
    double h = frame_.height() - (isTitled() ? kTitleBarHeight : 0);
    return {0, 0, frame_.width(), std::max(0.0, h)};
}

Rect Window::contentViewFrame() const {
    Rect c = contentRectForFrameRect(frame_);
    return {0, 0, c.width(), c.height()};
}

void Window::setFrame(Rect frame, bool) {
    assertMainThread();
    // A direct change ends a running frame animation, which could otherwise move the window again.
    // applyAnimatedFrame leaves out this step.
    detail::endWindowAnimation(*this, detail::AnimatedProperty::frame);
    applyFrame(frame, false);
}

void Window::applyAnimatedFrame(Rect frame) { applyFrame(frame, false); }

// Stores the frame before anything else runs, so a nested call with the same frame returns at
// once. The backend, content view and child windows follow, and the delegate comes after them, so
// its callbacks see the window already updated. fromBackend prevents a frame that the backend
// reported from being sent back to it.
void Window::applyFrame(Rect frame, bool fromBackend) {
    if (frame == frame_) return;
    // Keeps the window alive should a delegate drop its last owner. Unlike shared_from_this, this
    // gives null instead of throwing when there is no shared owner.
    auto self = weak_from_this().lock();
    Rect old = frame_;
    frame_ = frame;
    bool resized = old.size != frame.size;
    bool moved = old.origin != frame.origin;
    if (backend_ && !fromBackend) backend_->setFrame(frame);
    if (resized) {
        contentView_->setFrame(contentViewFrame());
        layoutTitlebar();
        setViewsNeedDisplay();
    }
    if (moved) {
        // Children keep their offset from the parent: a move from (100, 100) to (130, 90) shifts
        // each by (30, -10). Their own children follow, because setFrameOrigin leads back to
        // applyFrame.
        double dx = frame.origin.x - old.origin.x, dy = frame.origin.y - old.origin.y;
        for (auto& c : childWindows()) c->setFrameOrigin({c->frame().origin.x + dx, c->frame().origin.y + dy});
    }
    if (resized) tellDelegate([&](WindowDelegate& d) { d.windowDidResize(*this); });
    if (moved) tellDelegate([&](WindowDelegate& d) { d.windowDidMove(*this); });
    // Moving and resizing can both bring the window onto another screen.
    fireScreenChecks();
}

void Window::setFrameOrigin(Point origin) { setFrame({origin, frame_.size}); }

// With y growing upwards, the origin lies one frame height below the top-left point.
void Window::setFrameTopLeftPoint(Point topLeft) { setFrame({{topLeft.x, topLeft.y - frame_.height()}, frame_.size}); }

void Window::setContentSize(Size size) {
    Rect f = frameRectForContentRect({contentRectForFrameRect(frame_).origin, size});
    // The top-left corner stays where it is.
    f.origin.y = frame_.maxY() - f.height();
    setFrame(f);
}

void Window::center() {
    auto s = screen();
    if (!s) s = Screen::main();
    if (!s) return;
    Rect v = s->visibleFrame;
    double x = std::round(v.midX() - frame_.width() / 2);
    // Puts two thirds of the spare height below the window: with 900 visible and a window 300
    // high, 400 is left below and 200 above.
    double y = std::round(v.minY() + (v.height() - frame_.height()) * 2 / 3);
    setFrameOrigin({x, y});
}

std::optional<Screen> Window::screen() const { return Screen::forRect(frame_); }

// A window on no screen takes the main screen's scale, or 1 when there is no screen.
double Window::backingScaleFactor() const {
    if (auto s = screen()) return s->backingScaleFactor;
    if (auto m = Screen::main()) return m->backingScaleFactor;
    return 1;
}

// Compares the current screen and scale with the remembered ones and reports differences. Each
// remembered value is updated before its own callback, so a callback that moves the window does
// not cause the same change to be reported twice.
void Window::fireScreenChecks() {
    auto s = screen();
    double scale = backingScaleFactor();
    auto self = weak_from_this().lock();
    // Gaining or losing a screen counts as a change too, hence the comparison of has_value before
    // the identifiers.
    bool screenChanged = s.has_value() != lastScreen_.has_value() ||
                         (s && lastScreen_ && s->identifier != lastScreen_->identifier);
    lastScreen_ = s;
    if (screenChanged) tellDelegate([&](WindowDelegate& d) { d.windowDidChangeScreen(*this); });
    if (scale != lastScale_) {
        lastScale_ = scale;
        setViewsNeedDisplay();
        tellDelegate([&](WindowDelegate& d) { d.windowDidChangeBackingProperties(*this); });
    }
}

void Window::screensChanged() { fireScreenChecks(); }

// MARK: ordering

void Window::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    if (backend_) backend_->setVisible(visible);
    // Hiding gives up key and main status and forgets the pointer state. Areas are marked as
    // outside directly, so no mouseExited is sent for them here.
    if (!visible) {
        if (isKeyWindow()) Application::shared().setKeyWindow(nullptr);
        if (isMainWindow()) Application::shared().setMainWindow(nullptr);
        for (auto* v : viewTree()) {
            for (auto& a : v->trackingAreas()) a->setInside(false);
        }
        cursorRectUnderPointer_.reset();
        edgeUnderPointer_.reset();
    }
}

void Window::restack() { Application::shared().restack(); }

void Window::orderFront() {
    assertMainThread();
    auto self = shared_from_this();
    // Showing a closed window opens it again, so that a later close() takes effect.
    closed_ = false;
    orderStamp_ = Application::shared().nextOrderStamp();
    setVisible(true);
    for (auto& c : childWindows()) {
        // Brings back just those children that orderOut hid along with this window. They draw
        // their stamps after the parent has drawn its own.
        if (c->hiddenWithParent_) {
            c->hiddenWithParent_ = false;
            c->orderStamp_ = Application::shared().nextOrderStamp();
            c->setVisible(true);
        }
    }
    restack();
    setViewsNeedDisplay();
}

void Window::orderFrontRegardless() { orderFront(); }

void Window::orderBack() {
    assertMainThread();
    orderStamp_ = 0;
    setVisible(true);
    restack();
}

void Window::orderOut() {
    assertMainThread();
    auto self = shared_from_this();
    // A child ordered out on its own leaves its parent, so showing the parent later does not bring
    // it back. This window's own children stay attached and are flagged for orderFront instead.
    if (parent_) parent_->removeChildWindow(this);
    for (auto& c : childWindows()) {
        if (c->visible_) {
            c->hiddenWithParent_ = true;
            c->setVisible(false);
        }
    }
    setVisible(false);
    restack();
}

void Window::makeKeyAndOrderFront() {
    assertMainThread();
    auto self = shared_from_this();
    orderFront();
    makeKeyWindow();
    makeMainWindow();
}

void Window::close() {
    assertMainThread();
    if (closed_) return;
    // Kept alive until the call returns: a delegate or an action may drop the last owner.
    auto self = shared_from_this();
    // Set before the delegate is told, so a close() from within windowWillClose returns at once.
    closed_ = true;
    tellDelegate([&](WindowDelegate& d) { d.windowWillClose(*this); });
    orderOut();
}

// The polite way to close, taken by the close button and by backend requests: the delegate can
// refuse. close() itself does not ask.
void Window::performClose() {
    assertMainThread();
    auto self = shared_from_this();
    if (auto d = delegate(); d && !d->windowShouldClose(*this)) return;
    close();
}

void Window::addChildWindow(const std::shared_ptr<Window>& child) {
    assertMainThread();
    if (!child || child.get() == this) return;
    if (child->parent_ == this) return;
    // A window has one parent at a time, so the old one lets go first.
    if (child->parent_) child->parent_->removeChildWindow(child.get());
    child->parent_ = this;
    // Stored weakly: being a child does not keep a window alive.
    children_.push_back(child);
    // A visible parent shows the child at once; a hidden one leaves the child's visibility alone.
    if (visible_) {
        child->orderStamp_ = Application::shared().nextOrderStamp();
        child->setVisible(true);
    }
    restack();
}

void Window::removeChildWindow(Window* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& w) { return w.lock().get() == child; });
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    // Cleared so that a later parent does not show the child because this one had hidden it.
    child->hiddenWithParent_ = false;
    restack();
}

// Returns strong references to the children still alive. Callers iterate over this snapshot, so
// callbacks can change children_ meanwhile.
std::vector<std::shared_ptr<Window>> Window::childWindows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : children_) {
        if (auto s = w.lock()) out.push_back(std::move(s));
    }
    return out;
}

std::uint32_t Window::windowNumber() const { return backend_ ? backend_->windowNumber() : 0; }

// Marks the rectangles of the whole window as stale, whichever view asked. They are rebuilt on the
// next pointer event that stays in the window.
void Window::invalidateCursorRects(View*) { cursorRectsValid_ = false; }

// Records the request and notifies the backend; the drawing itself happens in render, which clears
// the flag.
void Window::setViewsNeedDisplay() {
    needsDisplay_ = true;
    if (backend_) backend_->invalidate();
}

// MARK: drawing

void Window::drawTitleBar(cairo_t* cr) {
    double w = frame_.width();
    cairo_save(cr);
    if (!titlebarAppearsTransparent_) {
        cairo_rectangle(cr, 0, 0, w, kTitleBarHeight);
        cairo_set_source_rgba(cr, 0.91, 0.91, 0.91, 1);
        cairo_fill(cr);
        if (titlebarSeparatorStyle_ != TitlebarSeparatorStyle::none) {
            cairo_rectangle(cr, 0, kTitleBarHeight - 1, w, 1);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
            cairo_fill(cr);
        }
    }
    if (!standardButtonsHidden_) {
        const double colors[3][3] = {{1, 0.37, 0.34}, {1, 0.74, 0.18}, {0.16, 0.78, 0.25}};
        for (int i = 0; i < 3; ++i) {
            // The centres lie at x 14, 34 and 54. dispatchEvent tests presses on the first, the
            // close button, against the same centre, so the two must change together.
            cairo_arc(cr, 14 + i * 20, kTitleBarHeight / 2, 6, 0, 2 * M_PI);
            cairo_set_source_rgb(cr, colors[i][0], colors[i][1], colors[i][2]);
            cairo_fill(cr);
        }
    }
    if (titleVisibility_ == TitleVisibility::visible && !title_.empty()) {
        auto* layout = pango_cairo_create_layout(cr);
        auto* font = pango_font_description_from_string("Sans Bold 10");
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, title_.c_str(), -1);
        int tw = 0, th = 0;
        pango_layout_get_pixel_size(layout, &tw, &th);
        cairo_move_to(cr, (w - tw) / 2, (kTitleBarHeight - th) / 2);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
        pango_cairo_show_layout(cr, layout);
        // Pango's layout keeps its own copy of the font description, so this one has to be freed
        // here.
        pango_font_description_free(font);
        g_object_unref(layout);
    }
    cairo_restore(cr);
}

void Window::render(cairo_t* cr) {
    assertMainThread();
    auto self = shared_from_this();
    // Pending layout is settled first, because drawing reads the frames it may change.
    contentView_->layoutSubtreeIfNeeded();
    double w = frame_.width(), h = frame_.height();
    cairo_save(cr);
    // The window is drawn into a group so that alphaValue_ fades it as one image, not part by
    // part.
    cairo_push_group(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source_rgba(cr, backgroundColor_.red, backgroundColor_.green, backgroundColor_.blue,
                          opaque_ ? 1.0 : backgroundColor_.alpha);
    cairo_fill(cr);
    Rect cv = contentView_->frame();
    cairo_save(cr);
    // Turns the window's y-up frame into cairo's y-down offset: a content view reaching up to maxY
    // 370 in a window 400 high starts 30 down.
    cairo_translate(cr, cv.minX(), h - cv.maxY());
    renderView(*contentView_, cr);
    cairo_restore(cr);
    // Drawn after the content so that it covers full-size content; the accessories then go on top
    // of the bar.
    if (isTitled()) drawTitleBar(cr);
    for (auto* list : {&leftAccessories_, &rightAccessories_}) {
        for (auto& v : *list) {
            Rect f = v->frame();
            cairo_save(cr);
            cairo_translate(cr, f.minX(), h - f.maxY());
            renderView(*v, cr);
            cairo_restore(cr);
        }
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alphaValue_);
    cairo_restore(cr);
    needsDisplay_ = false;
}

// The caller owns the returned surface and has to destroy it. Pixel sizes round up and are at
// least 1, so a width of 100.3 at scale 2 gives 201 pixels.
cairo_surface_t* Window::renderToImage(double scale) {
    int w = std::max(1, static_cast<int>(std::ceil(frame_.width() * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(frame_.height() * scale)));
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// MARK: input

std::vector<View*> Window::viewTree() const {
    // Collects visible views in drawing order, parents before children, and leaves out the whole
    // subtree of a hidden view. The pointers are raw, so they hold only as long as the tree is not
    // changed.
    std::vector<View*> out;
    // A lambda cannot name itself, so it receives itself as an argument in order to recurse.
    auto visit = [&](auto& self, View* v) -> void {
        if (v->isHidden()) return;
        out.push_back(v);
        for (auto& s : v->subviews()) self(self, s.get());
    };
    visit(visit, contentView_.get());
    for (auto* list : {&leftAccessories_, &rightAccessories_}) {
        for (auto& v : *list) visit(visit, v.get());
    }
    return out;
}

View* Window::hitView(Point p) {
    // In the title bar, accessories are asked first, the last drawn before the others. If none
    // takes the point, the result is null and a press falls to the window's own handlers, unless
    // full-size content extends under the bar.
    if (isTitled() && p.y >= frame_.height() - kTitleBarHeight) {
        for (auto* list : {&rightAccessories_, &leftAccessories_}) {
            for (auto it = list->rbegin(); it != list->rend(); ++it) {
                if (auto* hit = (*it)->hitTest(p)) return hit;
            }
        }
        if (!(styleMask_ & style_mask::fullSizeContentView)) return nullptr;
    }
    return contentView_->hitTest(p);
}

// The grab band reaches e to both sides of each border, and corners reach c, twice as far, along
// it. With e 5 in a window of 200 by 100, the point (3, 92) is on the left band and within 10 of
// the top, so it gives topLeft, while (3, 50) gives left.
std::optional<Cursor::FramePosition> Window::resizeEdgeAt(Point p) const {
    if (!(styleMask_ & style_mask::resizable)) return std::nullopt;
    double w = frame_.width(), h = frame_.height(), e = kResizeEdgeWidth, c = 2 * kResizeEdgeWidth;
    if (p.x < -e || p.y < -e || p.x > w + e || p.y > h + e) return std::nullopt;
    bool left = p.x < e, right = p.x > w - e, bottom = p.y < e, top = p.y > h - e;
    bool nearLeft = p.x < c, nearRight = p.x > w - c, nearBottom = p.y < c, nearTop = p.y > h - c;
    using P = Cursor::FramePosition;
    // Corners come before plain edges, because a corner point also passes an edge test.
    if ((left && nearTop) || (top && nearLeft)) return P::topLeft;
    if ((right && nearTop) || (top && nearRight)) return P::topRight;
    if ((left && nearBottom) || (bottom && nearLeft)) return P::bottomLeft;
    if ((right && nearBottom) || (bottom && nearRight)) return P::bottomRight;
    if (left) return P::left;
    if (right) return P::right;
    if (top) return P::top;
    if (bottom) return P::bottom;
    return std::nullopt;
}

void Window::dispatchEvent(const Event& incoming) {
    assertMainThread();
    if (!Alert::acceptsInput(*this)) return;
    // The window and its views stay alive until the dispatch returns, whatever an action
    // closes or replaces.
    auto self = shared_from_this();
    auto content = contentView_;
    Event event = incoming;
    event.window = this;
    // A monitor can swallow the event by returning nothing, or hand back a changed one. The window
    // is set again afterwards, as the result may carry a different one.
    auto monitored = EventMonitor::runLocalMonitors(event);
    if (!monitored) return;
    event = *monitored;
    event.window = this;
    Point p = event.locationInWindow;
    // Drags are measured in screen coordinates, since locationInWindow shifts whenever the window
    // itself moves or resizes.
    Point global{frame_.minX() + p.x, frame_.minY() + p.y};

    switch (event.type) {
    case EventType::leftMouseDown: {
        // Resize edges take precedence over the title bar, the close button and views.
        if (auto edge = resizeEdgeAt(p)) {
            resizeEdge_ = edge;
            // Each drag step is computed from this frame and pointer position, so clamped steps do
            // not add up to a drift.
            resizeStartFrame_ = frame_;
            dragStartMouse_ = global;
            beginLiveResize();
            return;
        }
        // Remembered for Window::mouseDown, which is reached later if the press goes unhandled and
        // then decides whether to drag the window.
        pressInTitleBar_ = isTitled() && p.y >= frame_.height() - kTitleBarHeight;
        // The close button reacts within 7 units of its centre, slightly more than the drawn
        // radius of 6. It is tested before makeKeyWindow, so closing a background window does not
        // make it key first.
        if (pressInTitleBar_ && !standardButtonsHidden_ && (styleMask_ & style_mask::closable) &&
            std::hypot(p.x - 14, p.y - (frame_.height() - kTitleBarHeight / 2)) <= 7) {
            performClose();
            return;
        }
        if (canBecomeKey() && !becomesKeyOnlyIfNeeded_) makeKeyWindow();
        View* hit = hitView(p);
        if (hit) {
            auto keep = hit->shared_from_this();
            // Drags and the release go to the pressed view even when the pointer has left it. The
            // reference is weak, so a view destroyed in between drops out and the window gets
            // those events.
            mouseDownView_ = keep;
            hit->mouseDown(event);
        } else {
            mouseDownView_.reset();
            mouseDown(event);
        }
        return;
    }
    case EventType::leftMouseDragged:
        if (resizeEdge_) {
            double dx = global.x - dragStartMouse_.x, dy = global.y - dragStartMouse_.y;
            Rect f = resizeStartFrame_;
            using P = Cursor::FramePosition;
            auto e = *resizeEdge_;
            // Dragging the left edge moves the origin and takes the same amount off the width, so
            // the right edge stays: x 100 and width 300 dragged by 20 become x 120 and width 280.
            if (e == P::left || e == P::topLeft || e == P::bottomLeft) f = {f.minX() + dx, f.minY(), f.width() - dx, f.height()};
            if (e == P::right || e == P::topRight || e == P::bottomRight) f.size.width += dx;
            // The bottom edge holds the origin's y, so it works like the left one, while the top
            // edge below changes just the height.
            if (e == P::bottom || e == P::bottomLeft || e == P::bottomRight) f = {f.minX(), f.minY() + dy, f.width(), f.height() - dy};
            if (e == P::top || e == P::topLeft || e == P::topRight) f.size.height += dy;
            liveResizeStep(f, e);
            return;
        }
        // Once a forwarded press has started a window drag, the window takes the events itself and
        // the pressed view gets neither drags nor the release.
        if (draggingWindow_) {
            mouseDragged(event);
            return;
        }
        if (auto v = mouseDownView_.lock()) {
            v->mouseDragged(event);
        } else {
            mouseDragged(event);
        }
        return;
    case EventType::leftMouseUp:
        if (resizeEdge_) {
            resizeEdge_.reset();
            endLiveResize();
            return;
        }
        if (draggingWindow_) {
            mouseUp(event);
            return;
        }
        if (auto v = mouseDownView_.lock()) {
            // Cleared before the call, so that a press state set up inside the handler is not
            // wiped afterwards.
            mouseDownView_.reset();
            v->mouseUp(event);
        } else {
            mouseUp(event);
        }
        return;
    case EventType::rightMouseDown:
        if (View* hit = hitView(p)) {
            auto keep = hit->shared_from_this();
            hit->rightMouseDown(event);
        }
        return;
    case EventType::rightMouseUp:
        if (View* hit = hitView(p)) {
            auto keep = hit->shared_from_this();
            hit->rightMouseUp(event);
        }
        return;
    case EventType::mouseMoved:
    case EventType::mouseEntered:
    case EventType::mouseExited:
        updateTrackingAndCursor(event);
        // Plain moves reach the hit view only if the window opted in; tracking areas get theirs
        // from the call above regardless.
        if (event.type == EventType::mouseMoved && acceptsMouseMovedEvents_) {
            if (View* hit = hitView(p)) {
                auto keep = hit->shared_from_this();
                hit->mouseMoved(event);
            }
        }
        return;
    case EventType::scrollWheel:
        if (View* hit = hitView(p)) {
            auto keep = hit->shared_from_this();
            hit->scrollWheel(event);
        }
        return;
    case EventType::keyDown:
        // Goes to the content view held since the start of the dispatch, even if a monitor has
        // replaced it meanwhile.
        content->keyDown(event);
        return;
    case EventType::keyUp:
        content->keyUp(event);
        return;
    case EventType::rightMouseDragged:
        return;
    }
}

// End of the chain for presses that views passed on or that hit no view. It starts a drag if the
// window is movable and the press was in the title bar or the background is draggable.
void Window::mouseDown(const Event& event) {
    if (movable_ && (movableByWindowBackground_ || pressInTitleBar_)) {
        draggingWindow_ = true;
        dragStartMouse_ = {frame_.minX() + event.locationInWindow.x, frame_.minY() + event.locationInWindow.y};
        dragStartOrigin_ = frame_.origin;
    }
}

void Window::mouseDragged(const Event& event) {
    if (!draggingWindow_) return;
    Point global{frame_.minX() + event.locationInWindow.x, frame_.minY() + event.locationInWindow.y};
    // With the origin at 100 and the pointer at 150 at the start, a pointer at 170 puts the origin
    // at 120.
    setFrameOrigin({dragStartOrigin_.x + global.x - dragStartMouse_.x, dragStartOrigin_.y + global.y - dragStartMouse_.y});
}

void Window::mouseUp(const Event&) { draggingWindow_ = false; }

void Window::keyDown(const Event&) {}

// Collects the tracking changes first and calls the views afterwards, because a callback may alter
// the tree or its area lists. The cursor and tool tip are settled last, on the tree as the
// callbacks left it.
void Window::updateTrackingAndCursor(const Event& event) {
    Point p = event.locationInWindow;
    bool leaving = event.type == EventType::mouseExited;
    bool active = Application::shared().wasActiveAtLastChange();
    // The shared pointers keep view and area alive until the callback has run, even if an earlier
    // callback removed them.
    struct Hit {
        std::shared_ptr<View> owner;
        std::shared_ptr<TrackingArea> area;
        bool inside;
    };
    std::vector<Hit> changes;
    std::vector<Hit> moves;
    for (auto* v : viewTree()) {
        for (auto& a : v->trackingAreas()) {
            auto opts = a->options();
            bool enabled = (opts & tracking::activeAlways) || active;
            // While the application is inactive, areas without activeAlways are passed over and
            // keep their last inside state.
            if (!enabled) continue;
            Rect r = (opts & tracking::inVisibleRect) ? v->visibleRect() : a->rect();
            bool inside = !leaving && r.contains(v->convertFromWindow(p));
            auto owner = v->shared_from_this();
            if (inside != a->isInside()) {
                // The state is kept up to date even for areas that did not ask for enter and exit
                // events.
                a->setInside(inside);
                if (opts & tracking::mouseEnteredAndExited) changes.push_back({owner, a, inside});
            }
            if (inside && (opts & tracking::mouseMoved) && event.type == EventType::mouseMoved) {
                moves.push_back({owner, a, true});
            }
        }
    }
    // Exits before entries, as the pointer leaves one area before it enters the next.
    std::stable_sort(changes.begin(), changes.end(), [](const Hit& a, const Hit& b) { return !a.inside && b.inside; });
    for (auto& c : changes) {
        Event e = event;
        e.type = c.inside ? EventType::mouseEntered : EventType::mouseExited;
        if (c.inside) c.owner->mouseEntered(e);
        else c.owner->mouseExited(e);
    }
    for (auto& m : moves) {
        Event e = event;
        e.type = EventType::mouseMoved;
        m.owner->mouseMoved(e);
    }

    if (leaving) {
        // Forgetting the rectangle and edge means that returning to the same one sets its cursor
        // again.
        cursorRectUnderPointer_.reset();
        edgeUnderPointer_.reset();
        toolTipUnderPointer_.reset();
        return;
    }
    if (!cursorRectsValid_) {
        for (auto* v : viewTree()) {
            v->discardCursorRects();
            v->resetCursorRects();
        }
        cursorRectsValid_ = true;
        // The remembered index refers to the old lists and could match a different rectangle in
        // the new ones.
        cursorRectUnderPointer_.reset();
    }
    auto edge = resizeEdgeAt(p);
    std::optional<std::pair<const View*, std::size_t>> under;
    std::optional<Cursor> cursor;
    if (!edge) {
        // The search does not stop at the first match: viewTree runs in drawing order, so the last
        // match is the topmost.
        for (auto* v : viewTree()) {
            Point local = v->convertFromWindow(p);
            const auto& rects = v->cursorRects();
            for (std::size_t i = 0; i < rects.size(); ++i) {
                if (rects[i].rect.contains(local)) {
                    under = std::make_pair(static_cast<const View*>(v), i);
                    cursor = rects[i].cursor;
                }
            }
        }
    }
    // The cursor is set on a change only, not on each pointer move.
    if (edge != edgeUnderPointer_ || under != cursorRectUnderPointer_) {
        edgeUnderPointer_ = edge;
        cursorRectUnderPointer_ = under;
        if (edge) Cursor::frameResize(*edge).set();
        else if (cursor) cursor->set();
        else Cursor::arrow().set();
    }
    toolTipUnderPointer_.reset();
    // The nearest view upwards that has a tool tip wins, so a container's text also covers
    // subviews without their own.
    for (View* v = hitView(p); v; v = v->superview()) {
        if (v->toolTip()) {
            toolTipUnderPointer_ = v->toolTip();
            break;
        }
    }
}

void Window::beginLiveResize() {
    auto self = shared_from_this();
    inLiveResize_ = true;
    tellDelegate([&](WindowDelegate& d) { d.windowWillStartLiveResize(*this); });
}

// Uses just the size of the proposed frame and works the origin out anew. The size passes through
// the aspect ratio, the limits and then the delegate, whose answer is final.
void Window::liveResizeStep(Rect proposed, Cursor::FramePosition edge) {
    auto self = shared_from_this();
    Size size = proposed.size;
    Rect content = contentRectForFrameRect({{0, 0}, size});
    Size c = content.size;
    using P = Cursor::FramePosition;
    if (contentAspectRatio_ && contentAspectRatio_->width > 0 && contentAspectRatio_->height > 0) {
        double ratio = contentAspectRatio_->width / contentAspectRatio_->height;
        // Top and bottom drags let the height lead; sides and corners let the width lead. At a
        // ratio of 2 to 1, a height of 150 gives width 300, and a width of 400 gives height 200.
        if (edge == P::top || edge == P::bottom) c.width = c.height * ratio;
        else c.height = c.width / ratio;
    }
    // Limits come after the ratio and can break it. The maximum is applied after the minimum, so
    // it wins if the two conflict.
    if (contentMinSize_) {
        c.width = std::max(c.width, contentMinSize_->width);
        c.height = std::max(c.height, contentMinSize_->height);
    }
    if (contentMaxSize_) {
        c.width = std::min(c.width, contentMaxSize_->width);
        c.height = std::min(c.height, contentMaxSize_->height);
    }
    // Dragging an edge past the opposite one proposes a negative size, which is held at one unit
    // even without a minimum.
    c.width = std::max(c.width, 1.0);
    c.height = std::max(c.height, 1.0);
    size = frameRectForContentRect({{0, 0}, c}).size;
    if (auto d = delegate()) size = d->windowWillResize(*this, size);
    // The edges opposite the dragged ones stay where they were; unless the top edge is
    // dragged, the window hangs from its top.
    Rect start = resizeEdge_ ? resizeStartFrame_ : frame_;
    Rect f{start.origin, size};
    // The right edge is fixed: starting from x 100 and width 300, a final width of 250 gives x
    // 150. This uses the size after limits and delegate, so a refused shrink does not move the
    // window.
    if (edge == P::left || edge == P::topLeft || edge == P::bottomLeft) f.origin.x = start.maxX() - size.width;
    bool topDragged = edge == P::top || edge == P::topLeft || edge == P::topRight;
    if (!topDragged) f.origin.y = start.maxY() - size.height;
    applyFrame(f, false);
}

void Window::endLiveResize() {
    auto self = shared_from_this();
    inLiveResize_ = false;
    tellDelegate([&](WindowDelegate& d) { d.windowDidEndLiveResize(*this); });
}

// MARK: backend notifications

void Window::backendFrameChanged(Rect frame) {
    assertMainThread();
    // The backend's frame takes precedence over an animation, and passing true below keeps it from
    // being echoed back.
    detail::endWindowAnimation(*this, detail::AnimatedProperty::frame);
    applyFrame(frame, true);
}

void Window::backendFocusChanged(bool focused) {
    assertMainThread();
    if (focused && canBecomeKey()) {
        // Clearing, in the branch below, depends on this window still being key, since another
        // window may have become key before the loss of focus is reported.
        Application::shared().setKeyWindow(this);
    } else if (!focused && isKeyWindow()) {
        Application::shared().setKeyWindow(nullptr);
    }
}

void Window::backendCloseRequested() { performClose(); }

} // namespace kit
