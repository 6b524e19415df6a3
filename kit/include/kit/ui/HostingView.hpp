#pragma once
// A kit view that shows a declarative root view. Assigning the root rebuilds the whole
// tree; rebuilds and layout happen on a later loop turn unless layoutSubtreeIfNeeded() or
// fittingSize() ask for them at once. Embedded kit views become its subviews and are drawn
// in the tree's order. The view is flipped: y grows down from its top.

#include "kit/app/EventMonitor.hpp"
#include "kit/app/View.hpp"
#include "kit/app/Window.hpp"
#include "kit/observe/Subscription.hpp"
#include "kit/ui/ViewGraph.hpp"

#include <map>
#include <memory>
#include <string>

namespace kit::ui {

class HostingView : public kit::View {
public:
    explicit HostingView(AnyView root = AnyView(), Rect frame = {});
    ~HostingView() override;

    void setRootView(AnyView root);
    ViewGraph& graph() { return *graph_; }
    std::shared_ptr<ViewGraph> graphPtr() const { return graph_; }

    bool isFlipped() const override { return true; }
    void setFrame(Rect frame) override;
    void layout() override;
    Size fittingSize() override;
    void draw(cairo_t* cr) override;
    bool drawsSubviewsInDraw() const override { return true; }
    void viewDidMoveToWindow() override;
    void updateTrackingAreas() override;

    // Points where the tree has nothing to hit do not belong to this view.
    kit::View* hitTest(Point point) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void mouseMoved(const Event& event) override;
    void mouseEntered(const Event& event) override;
    void mouseExited(const Event& event) override;
    void keyDown(const Event& event) override;
    void scrollWheel(const Event& event) override;

    // While the view is in a window, each open popover is a borderless child window of
    // its own placed against its anchor; without a window popovers draw over the tree.
    std::vector<std::shared_ptr<Window>> popoverWindows() const;
    // The tooltip under a resting pointer, shown after a second in a window of its own.
    const std::optional<std::string>& shownTooltip() const { return shownTooltip_; }
    std::shared_ptr<Window> tooltipWindow() const { return tooltipWindow_; }
    static constexpr double kTooltipDelay = 1.0;

private:
    void syncEmbeddedViews();
    void syncPopoverWindows();
    void closePopoverWindows();
    void pointerMoved(Point local, Point screen);
    void showTooltip();
    void hideTooltip();
    Point localPoint(const Event& event) const { return convertFromWindow(event.locationInWindow); }

    std::shared_ptr<ViewGraph> graph_;
    std::shared_ptr<TrackingArea> trackingArea_;
    Subscription reduceMotion_;
    bool tracksDrag_ = false;
    std::map<std::string, std::shared_ptr<Window>> popovers_;
    EventMonitor::Token outsideClickMonitor_ = 0;
    std::optional<std::string> pendingTooltip_;
    std::optional<std::string> shownTooltip_;
    Point tooltipAnchor_;
    std::uint64_t tooltipTimer_ = 0;
    std::shared_ptr<Window> tooltipWindow_;
};

// The key name a declarative tree uses for a key event ("return", "escape", a character).
KeyPress keyPress(const Event& event);

} // namespace kit::ui
