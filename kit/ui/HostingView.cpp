/*
 * Bridges a ViewGraph to the window system: the graph measures, draws and hit-tests the content,
 * while this view supplies its size, its events and real windows. Clicks, scrolls and keys go to
 * the graph first and fall back to the base view when the graph declines them. In the other
 * direction the graph's callbacks ask for layout or display, and the sync methods then match
 * subviews and popover windows to what the graph holds. Layout updates the graph before those
 * methods read it. Tooltips run beside this on a timer that pointer movement starts and a click or
 * exit cancels.
 */
#include "kit/ui/HostingView.hpp"

#include "PopoverContentView.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/app/TrackingArea.hpp"
#include "kit/app/Workspace.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"

#include <algorithm>
#include <cctype>
#include <set>

namespace kit::ui {

HostingView::HostingView(AnyView root, Rect frame) : kit::View(frame), graph_(ViewGraph::create()) {
    graph_->setRoot(std::move(root));
    graph_->setSize(frame.size);
    graph_->setReduceMotion(Workspace::accessibilityDisplayShouldReduceMotion());
    // The graph outlives neither this view nor its callbacks: they hold the view weakly.
    graph_->onNeedsLayout = [this] { setNeedsLayout(true); };
    // Embedded frames and popovers can change without a layout pass, so both are matched here as
    // well as in layout().
    graph_->onNeedsDisplay = [this] {
        syncEmbeddedViews();
        syncPopoverWindows();
        setNeedsDisplay();
    };
    // RepresentableNode::draw calls this with the slot's object and frame. The translation lets
    // the view draw from its own origin, and the save and restore keep it from shifting what the
    // graph draws next.
    graph_->drawEmbedded = [](cairo_t* cr, const std::shared_ptr<void>& object, const Rect& frame) {
        auto view = std::static_pointer_cast<kit::View>(object);
        cairo_save(cr);
        cairo_translate(cr, frame.minX(), frame.minY());
        renderView(*view, cr);
        cairo_restore(cr);
    };
    // The handler holds the graph weakly, so the notification doesn't keep it alive after the view
    // is gone.
    reduceMotion_ = Workspace::shared().accessibilityDisplayOptionsDidChange.connect(
        [graph = std::weak_ptr<ViewGraph>(graph_)] {
            if (auto g = graph.lock()) g->setReduceMotion(Workspace::accessibilityDisplayShouldReduceMotion());
        });
}

HostingView::~HostingView() {
    // The callbacks capture this view as a raw pointer, and popover contents share ownership of
    // the graph, which may therefore outlive the view. They are cleared first so that closing the
    // windows below can't call back into a half-destroyed view.
    graph_->onNeedsLayout = nullptr;
    graph_->onNeedsDisplay = nullptr;
    closePopoverWindows();
    hideTooltip();
}

void HostingView::pointerMoved(Point local, Point screen) {
    auto tip = graph_->tooltipAt(local);
    // Moving about over the same tooltip keeps the running timer or the open bubble, so the delay
    // isn't restarted by each movement. Two empty values also compare equal and end here.
    if (tip == pendingTooltip_) return;
    hideTooltip();
    pendingTooltip_ = tip;
    if (!tip) return;
    tooltipAnchor_ = screen;
    // The timer holds the view weakly, so a view released during the delay is simply skipped.
    // shared_from_this() requires that the view is owned by a shared_ptr.
    std::weak_ptr<HostingView> weak = std::static_pointer_cast<HostingView>(shared_from_this());
    tooltipTimer_ = MainLoop::main().asyncAfter(kTooltipDelay, [weak] {
        if (auto self = weak.lock()) {
            // The timer has fired, so its handle is cleared before hideTooltip() could try to
            // cancel it.
            self->tooltipTimer_ = 0;
            self->showTooltip();
        }
    });
}

void HostingView::showTooltip() {
    Window* host = window();
    // The view may have left its window during the delay.
    if (!host || !pendingTooltip_) return;
    auto bubble = TextVerbatim(*pendingTooltip_)
                      .font(Font::system(11))
                      .foregroundStyle(colors::label)
                      .padding(EdgeInsets{3, 6, 3, 6})
                      .background(ShapeStyle(Color::white(0.98)), RoundedRectangle(4, CornerStyle::continuous))
                      .overlay(RoundedRectangle(4, CornerStyle::continuous).stroke(Color::white(0, 0.15), 0.5));
    auto view = std::make_shared<HostingView>(bubble);
    // The bubble is measured by a hosting view of its own, and the window is then made exactly
    // that size.
    Size s = view->fittingSize();
    // Just below the pointer.
    Rect contentRect(tooltipAnchor_.x, tooltipAnchor_.y - 20 - s.height, s.width, s.height);
    tooltipWindow_ = Window::make(contentRect, style_mask::borderless);
    tooltipWindow_->setOpaque(false);
    tooltipWindow_->setBackgroundColor(Color::clear());
    // Without this the bubble could take the mouse events meant for the view under it.
    tooltipWindow_->setIgnoresMouseEvents(true);
    tooltipWindow_->setLevel(window_level::popUpMenu);
    view->setFrame(Rect(0, 0, s.width, s.height));
    tooltipWindow_->setContentView(view);
    tooltipWindow_->orderFront();
    shownTooltip_ = pendingTooltip_;
}

void HostingView::hideTooltip() {
    // Zero means no timer. Exchanging the handle and the window before acting on them makes a
    // repeated call harmless.
    if (tooltipTimer_) MainLoop::main().cancelTimer(std::exchange(tooltipTimer_, 0));
    if (auto w = std::exchange(tooltipWindow_, nullptr)) w->close();
    shownTooltip_.reset();
}

void HostingView::setRootView(AnyView root) {
    assertMainThread();
    graph_->setRoot(std::move(root));
    setNeedsLayout(true);
}

void HostingView::setFrame(Rect frame) {
    kit::View::setFrame(frame);
    graph_->setSize(frame.size);
}

void HostingView::layout() {
    // Must come first: placing the nodes writes the embedded frames that the next calls read. The
    // base layout runs last, when the subviews already have their new frames.
    graph_->updateIfNeeded();
    syncEmbeddedViews();
    syncPopoverWindows();
    kit::View::layout();
}

std::vector<std::shared_ptr<Window>> HostingView::popoverWindows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& [_, w] : popovers_) out.push_back(w);
    return out;
}

void HostingView::closePopoverWindows() {
    // The map is emptied before the windows close, so code that runs during closing finds no
    // popovers left to handle.
    auto open = std::move(popovers_);
    popovers_.clear();
    for (auto& [_, w] : open) {
        if (auto* parent = w->parentWindow()) parent->removeChildWindow(w.get());
        w->close();
    }
    if (outsideClickMonitor_) EventMonitor::removeMonitor(std::exchange(outsideClickMonitor_, 0));
}

// Matches the open windows to the graph's presentations by identity. With windows a and b open and
// presentations b and c, b is kept and moved if needed, c is created and a is closed.
void HostingView::syncPopoverWindows() {
    Window* host = window();
    // Without a host window there is nothing to attach child windows to, so the graph is told to
    // draw the presentations itself.
    graph_->drawsPresentations = host == nullptr;
    if (!host) {
        closePopoverWindows();
        return;
    }
    std::map<std::string, std::shared_ptr<Window>> kept;
    for (const auto& p : graph_->presentations()) {
        // The popover's top-left corner, from this flipped view to the screen (y up).
        Point topLeft = convertToScreen({p.frame.minX(), p.frame.minY()});
        // The rectangle wants its bottom-left corner: a top edge at y 500 and a height of 80 give
        // y 420.
        Rect contentRect(topLeft.x, topLeft.y - p.frame.height(), p.frame.width(), p.frame.height());
        std::shared_ptr<Window> w;
        if (auto it = popovers_.find(p.identity); it != popovers_.end()) {
            w = it->second;
            if (w->frame() != contentRect) w->setFrame(contentRect);
        } else {
            w = Window::make(contentRect, style_mask::borderless);
            w->setOpaque(false);
            w->setBackgroundColor(Color::clear());
            w->setHasShadow(true);
            w->setLevel(host->level());
            w->setContentView(std::make_shared<PopoverContentView>(graph_, p.identity));
            host->addChildWindow(w);
            w->orderFront();
        }
        // Popover content is drawn from the same graph, so a reused window must be repainted too.
        if (auto* content = w->contentView()) content->setNeedsDisplay();
        kept[p.identity] = w;
    }
    for (auto& [id, w] : popovers_) {
        if (kept.count(id)) continue;
        if (auto* parent = w->parentWindow()) parent->removeChildWindow(w.get());
        w->close();
    }
    popovers_ = std::move(kept);
    if (!popovers_.empty() && !outsideClickMonitor_) {
        std::weak_ptr<ViewGraph> graph = graph_;
        Window* hostWindow = host;
        // The monitor reads the map through this pointer at the time of each click and so sees
        // popovers opened later. closePopoverWindows(), which the destructor calls, removes the
        // monitor before the map goes away.
        auto* popovers = &popovers_;
        // Clicks in this view reach the graph, which closes the popovers itself; clicks in
        // any other window of the application close them here.
        outsideClickMonitor_ = EventMonitor::addLocalMonitorForEvents(
            event_mask::leftMouseDown | event_mask::rightMouseDown, [graph, hostWindow, popovers](const Event& e) {
                bool ours = e.window == hostWindow;
                for (auto& [_, w] : *popovers) ours = ours || e.window == w.get();
                if (!ours) {
                    if (auto g = graph.lock()) {
                        auto keep = g;
                        // Dismissal is posted because it can lead back to syncPopoverWindows(),
                        // which would remove this monitor while its handler is still running.
                        MainLoop::main().post([keep] { keep->dismissPresentations(); });
                    }
                }
                // The event is handed back unchanged; the click is observed here, not consumed.
                return std::optional<Event>(e);
            });
    } else if (popovers_.empty() && outsideClickMonitor_) {
        EventMonitor::removeMonitor(std::exchange(outsideClickMonitor_, 0));
    }
}

Size HostingView::fittingSize() { return graph_->fittingSize(); }

void HostingView::draw(cairo_t* cr) { graph_->draw(cr); }

void HostingView::syncEmbeddedViews() {
    std::set<kit::View*> wanted;
    for (const auto& [_, slot] : graph_->embedded()) {
        auto view = std::static_pointer_cast<kit::View>(slot.object);
        // A slot can exist before its object does.
        if (!view) continue;
        wanted.insert(view.get());
        // A view made elsewhere moves here and stays the same object.
        if (view->superview() != this) {
            view->removeFromSuperview();
            addSubview(view);
        }
        // Subview frames are in this flipped view's coordinates, as the tree's are.
        if (view->frame() != slot.frame) view->setFrame(slot.frame);
    }
    // Collected first and removed afterwards, since removing a subview changes the list being
    // walked.
    std::vector<std::shared_ptr<kit::View>> gone;
    for (auto& sub : subviews())
        if (!wanted.count(sub.get())) gone.push_back(sub);
    for (auto& sub : gone) sub->removeFromSuperview();
}

void HostingView::viewDidMoveToWindow() { updateTrackingAreas(); }

void HostingView::updateTrackingAreas() {
    // The old area is removed first, or each update would add another one and repeat the events.
    if (trackingArea_) removeTrackingArea(trackingArea_);
    trackingArea_ = TrackingArea::make({}, tracking::mouseEnteredAndExited | tracking::mouseMoved | tracking::activeAlways |
                                               tracking::inVisibleRect,
                                       this);
    addTrackingArea(trackingArea_);
}

// Takes a point in the superview's coordinates and answers with this view or null, not with an
// embedded subview. Where the graph finds nothing the answer is null, so the search can go on to
// views behind.
kit::View* HostingView::hitTest(Point point) {
    if (isHidden()) return nullptr;
    Point local = convertFromSuperview(point);
    if (!bounds().contains(local)) return nullptr;
    return graph_->hitTest(local) ? this : nullptr;
}

void HostingView::mouseDown(const Event& event) {
    // An action run by the graph may drop the last reference to this view. This copy keeps it
    // alive until the handler returns, as in the other event handlers.
    auto keep = shared_from_this();
    hideTooltip();
    // Forgetting the pending text lets the next movement over the same tooltip start a new delay.
    pendingTooltip_.reset();
    // The answer decides where the rest of the gesture goes: the drags and the release follow the
    // press, to the graph or to the base view.
    tracksDrag_ = graph_->mouseDown(localPoint(event), event.clickCount);
    if (!tracksDrag_) kit::View::mouseDown(event);
}

void HostingView::mouseDragged(const Event& event) {
    auto keep = shared_from_this();
    if (tracksDrag_) graph_->mouseDragged(localPoint(event));
    else kit::View::mouseDragged(event);
}

void HostingView::mouseUp(const Event& event) {
    auto keep = shared_from_this();
    if (tracksDrag_) {
        // Cleared before the graph acts on the release, so that code run by it finds no drag in
        // progress.
        tracksDrag_ = false;
        graph_->mouseUp(localPoint(event));
    } else {
        kit::View::mouseUp(event);
    }
}

void HostingView::mouseMoved(const Event& event) {
    auto keep = shared_from_this();
    graph_->mouseMoved(localPoint(event));
    pointerMoved(localPoint(event), convertToScreen(localPoint(event)));
}

// Entering counts as a movement, so hover and tooltip start even if the pointer then rests.
void HostingView::mouseEntered(const Event& event) { mouseMoved(event); }

void HostingView::mouseExited(const Event&) {
    auto keep = shared_from_this();
    graph_->mouseExited();
    hideTooltip();
    pendingTooltip_.reset();
}

void HostingView::keyDown(const Event& event) {
    auto keep = shared_from_this();
    if (!graph_->keyDown(keyPress(event))) kit::View::keyDown(event);
}

void HostingView::scrollWheel(const Event& event) {
    auto keep = shared_from_this();
    if (!graph_->scrollWheel(localPoint(event), event.scrollingDeltaX, event.scrollingDeltaY)) kit::View::scrollWheel(event);
}

// Reduces an event to a key name and modifier bits. An "A" typed with shift becomes key "a" plus
// the shift bit, so the letter's case carries no information of its own.
KeyPress keyPress(const Event& event) {
    KeyPress k;
    const std::string& c = event.charactersIgnoringModifiers.empty() ? event.characters : event.charactersIgnoringModifiers;
    if (event.keyCode == 36 || event.keyCode == 76 || c == "\r" || c == "\n") k.key = "return";
    else if (event.keyCode == 53 || c == "\x1b") k.key = "escape";
    else if (c == "\t") k.key = "tab";
    else if (c == " ") k.key = "space";
    else {
        k.key = c;
        // Lowercasing is limited to single bytes, so a multi-byte UTF-8 character passes through
        // whole. The cast matters because tolower is undefined for negative char values.
        if (k.key.size() == 1) k.key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(k.key[0])));
    }
    if (event.modifierFlags & modifier_flags::shift) k.modifiers |= unsigned(EventModifier::shift);
    if (event.modifierFlags & modifier_flags::control) k.modifiers |= unsigned(EventModifier::control);
    if (event.modifierFlags & modifier_flags::option) k.modifiers |= unsigned(EventModifier::option);
    if (event.modifierFlags & modifier_flags::command) k.modifiers |= unsigned(EventModifier::command);
    return k;
}

} // namespace kit::ui
