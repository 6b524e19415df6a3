/*
 * Checks window geometry, stacking, key status, closing, screen changes, user resizing and
 * rendering on a simulated desktop. A recording delegate lists its notifications in order, so
 * tests can compare whole sequences and clear the list between steps. Coordinates are y up: a
 * window's origin is its bottom-left corner, and a title bar adds height above the content. Many
 * expected frames therefore contain 28 more than the content height.
 */
#include "kit/app/Application.hpp"
#include "kit/app/Panel.hpp"
#include "kit/app/Window.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using kit::Rect;
using kit::Window;
namespace style = kit::style_mask;

// Logs each delegate call by name. Two optional hooks let a test act inside a move or change a
// proposed size; with neither set, it accepts every size and does nothing more.
class Recorder : public kit::WindowDelegate {
public:
    std::vector<std::string> calls;
    std::function<void(Window&)> onMove;
    kit::Size windowWillResize(Window&, kit::Size s) override {
        calls.push_back("willResize");
        return correct ? correct(s) : s;
    }
    void windowDidMove(Window& w) override {
        // Logged before the hook runs, so a move made from inside the hook is listed after the one
        // that caused it.
        calls.push_back("didMove");
        if (onMove) onMove(w);
    }
    // Tells a user's drag from a resize made in code by asking the window at the time of the call.
    void windowDidResize(Window& w) override { calls.push_back(w.inLiveResize() ? "didResize(live)" : "didResize"); }
    void windowDidEndLiveResize(Window&) override { calls.push_back("didEndLiveResize"); }
    void windowDidChangeScreen(Window&) override { calls.push_back("didChangeScreen"); }
    void windowDidChangeBackingProperties(Window&) override { calls.push_back("didChangeBacking"); }
    void windowDidBecomeKey(Window&) override { calls.push_back("didBecomeKey"); }
    void windowDidResignKey(Window&) override { calls.push_back("didResignKey"); }
    void windowWillClose(Window&) override { calls.push_back("willClose"); }
    std::function<kit::Size(kit::Size)> correct;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }

    // The delegate is attached after creation, so the log starts with what the test itself does.
    // In the default argument style:: still means the namespace, because lookup before :: ignores
    // the parameter of the same name.
    std::shared_ptr<Window> makeWindow(Rect content, kit::StyleMask style = style::titled) {
        auto w = Window::make(content, style);
        w->setDelegate(recorder);
        return w;
    }

    kit::sim::SimDesktop desktop;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(WindowTest, TitledFrameIncludesTheTitleBar) {
    auto titled = Window::make({100, 100, 300, 200}, style::titled);
    EXPECT_EQ(titled->frame(), Rect(100, 100, 300, 200 + Window::kTitleBarHeight));
    EXPECT_EQ(titled->contentRectForFrameRect(titled->frame()), Rect(100, 100, 300, 200));
    EXPECT_EQ(titled->contentView()->frame(), Rect(0, 0, 300, 200));

    // Here the content reaches under the title bar, so the frame gains no height.
    auto fullSize = Window::make({0, 0, 300, 200}, style::titled | style::fullSizeContentView);
    EXPECT_EQ(fullSize->frame(), Rect(0, 0, 300, 200));

    auto borderless = Window::make({0, 0, 300, 200}, style::borderless);
    EXPECT_EQ(borderless->frameRectForContentRect({0, 0, 10, 10}), Rect(0, 0, 10, 10));
}

TEST_F(WindowTest, SetContentSizeKeepsTheTopLeftCorner) {
    auto w = makeWindow({100, 100, 300, 200});
    double top = w->frame().maxY();
    // The frame's height drops from 228 to 128. To keep the top at 328, the origin has to rise
    // from y 100 to y 200.
    w->setContentSize({400, 100});
    EXPECT_EQ(w->frame().maxY(), top);
    EXPECT_EQ(w->contentRectForFrameRect(w->frame()).size, (kit::Size{400, 100}));
}

TEST_F(WindowTest, DelegateCallsArriveInsideTheCallAndMayReenter) {
    auto w = makeWindow({100, 100, 300, 200});
    // Counts entries into the hook. The post-increment lets only the first one move the window, so
    // the nested notification ends the recursion.
    int depth = 0;
    recorder->onMove = [&](Window& win) {
        // Snap back once from inside the notification.
        if (depth++ == 0) win.setFrameOrigin({0, 0});
    };
    w->setFrameOrigin({50, 60});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"didMove", "didMove"}));
    EXPECT_EQ(w->frame().origin, (kit::Point{0, 0}));

    recorder->calls.clear();
    // The origin is already (0, 0), so only the size changes and no move is reported.
    w->setFrame({0, 0, 500, 400});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"didResize"}));
    recorder->calls.clear();
    w->setFrame({0, 0, 500, 400});
    EXPECT_TRUE(recorder->calls.empty()) << "an unchanged frame tells nothing";
}

TEST_F(WindowTest, ChildWindowsStayAboveMoveWithTheParentAndLeaveOnOrderOut) {
    auto parent = makeWindow({100, 100, 300, 200});
    auto child = Window::make({120, 120, 50, 50}, style::borderless);
    auto other = Window::make({0, 0, 50, 50}, style::titled);
    parent->orderFront();
    // The child is never ordered front by itself. Adding it to a visible parent is what puts it on
    // screen.
    parent->addChildWindow(child);
    other->orderFront();
    // Moves the parent back over other, and the child must come along and stay above it. The
    // stacking order lists the front window first.
    parent->orderFront();

    auto order = desktop.stackingOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], child.get());
    EXPECT_EQ(order[1], parent.get());
    EXPECT_EQ(order[2], other.get());

    // The parent moves by (100, 50), and the child by the same amount, from (120, 120) to (220,
    // 170).
    parent->setFrameOrigin({200, 150});
    EXPECT_EQ(child->frame().origin, (kit::Point{220, 170}));

    child->orderOut();
    EXPECT_EQ(child->parentWindow(), nullptr);
    EXPECT_TRUE(parent->childWindows().empty());
    parent->setFrameOrigin({0, 0});
    EXPECT_EQ(child->frame().origin, (kit::Point{220, 170})) << "a detached child no longer follows";
}

TEST_F(WindowTest, ZOrderIsByLevelThenRecency) {
    auto a = Window::make({0, 0, 10, 10}, style::titled);
    auto b = Window::make({0, 0, 10, 10}, style::titled);
    auto floating = kit::Panel::make({0, 0, 10, 10}, style::titled);
    floating->setFloatingPanel(true);
    EXPECT_EQ(floating->level(), kit::window_level::floating);
    // Ordered front before both normal windows, so it can stay first in the list only through its
    // level.
    floating->orderFront();
    a->orderFront();
    b->orderFront();
    a->orderFront();
    auto order = kit::Application::shared().orderedWindows();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], floating);
    EXPECT_EQ(order[1], a);
    EXPECT_EQ(order[2], b);

    // On the same level as the others the panel loses its privilege, so the next window ordered
    // front comes first.
    floating->setLevel(kit::window_level::normal);
    b->orderFront();
    EXPECT_EQ(kit::Application::shared().orderedWindows().front(), b);
}

TEST_F(WindowTest, FloatingPanelThenModalLevelEndsAtModal) {
    auto p = kit::Panel::make({0, 0, 10, 10}, style::titled);
    p->setFloatingPanel(true);
    // Floating is itself just a level, so the later call replaces it.
    p->setLevel(kit::window_level::modalPanel);
    EXPECT_EQ(p->level(), kit::window_level::modalPanel);
}

TEST_F(WindowTest, CloseTellsWillCloseOnceAndKeepsTheWindowAliveDuringTheCall) {
    std::shared_ptr<Window> w = makeWindow({0, 0, 100, 100});
    w->makeKeyAndOrderFront();
    std::weak_ptr<Window> weak = w;
    struct Dropper : kit::WindowDelegate {
        // Points at the test's own shared pointer, which lets the delegate give up the last
        // reference during the close.
        std::shared_ptr<Window>* owner;
        int closes = 0;
        void windowWillClose(Window& win) override {
            ++closes;
            owner->reset();  // the last owner lets go inside the notification
            // Reads the window after its last outside owner is gone. This works only if close()
            // holds a reference of its own until the notification returns.
            EXPECT_EQ(win.title(), "kept");
        }
    };
    auto dropper = std::make_shared<Dropper>();
    dropper->owner = &w;
    w->setTitle("kept");
    w->setDelegate(dropper);
    // A plain pointer for the call, since w is emptied while close() is still running.
    auto* raw = w.get();
    raw->close();
    EXPECT_EQ(dropper->closes, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(kit::Application::shared().keyWindow(), nullptr);
}

TEST_F(WindowTest, KeyWindowFollowsCanBecomeKey) {
    struct KeyPanel : kit::Panel {
        using Panel::Panel;
        // A borderless window refuses key status by default, as the first half shows; a subclass
        // opts in here.
        bool canBecomeKey() const override { return true; }
    };
    auto borderless = Window::make({0, 0, 10, 10}, style::borderless);
    borderless->makeKeyAndOrderFront();
    EXPECT_FALSE(borderless->isKeyWindow());

    auto panel = Window::make<KeyPanel>(Rect{0, 0, 10, 10}, style::borderless);
    panel->setDelegate(recorder);
    panel->makeKeyAndOrderFront();
    EXPECT_TRUE(panel->isKeyWindow());
    // Taking key status does not make a panel the main window.
    EXPECT_FALSE(panel->isMainWindow());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"didBecomeKey"}));
    panel->orderOut();
    EXPECT_FALSE(panel->isKeyWindow());
    EXPECT_EQ(recorder->calls.back(), "didResignKey");
}

TEST_F(WindowTest, ScreenChangesAreReported) {
    // Begins at x 1440 with scale 1, while the window starts on a screen with scale 2. Moving it
    // to x 1600 changes both the screen and the backing scale.
    auto second = desktop.addScreen({1440, 0, 1000, 800}, std::nullopt, 1);
    auto w = makeWindow({100, 100, 200, 100});
    EXPECT_EQ(w->backingScaleFactor(), 2);
    w->setFrameOrigin({1600, 100});
    EXPECT_EQ(w->screen()->identifier, second);
    EXPECT_EQ(w->backingScaleFactor(), 1);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"didMove", "didChangeScreen", "didChangeBacking"}));

    recorder->calls.clear();
    // The window stays on the same screen and only the scale changes, so a single notification is
    // expected.
    desktop.setScreenScale(second, 2);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"didChangeBacking"}));
    recorder->calls.clear();
    desktop.removeScreen(second);
    EXPECT_FALSE(w->screen().has_value());
    // Checks only the first notification, which leaves open what else follows once the window has
    // no screen.
    EXPECT_EQ(recorder->calls.front(), "didChangeScreen");
}

TEST_F(WindowTest, UserEdgeResizeAsksForEveryStepAndEndsTheLiveResize) {
    auto w = makeWindow({100, 100, 300, 200}, style::titled | style::resizable);
    w->orderFront();
    // Widths snap down to multiples of 50.
    recorder->correct = [](kit::Size s) { return kit::Size{s.width - std::fmod(s.width, 50), s.height}; };
    // Four steps of 25 from a width of 300. The delegate is asked at each step, but a resize is
    // reported only when the corrected width differs from the current one.
    desktop.dragResize(*w, kit::Cursor::FramePosition::right, 100, 0, 4);
    // Steps propose 325, 350, 375 and 400; 325 and 375 snap to the width already there.
    std::vector<std::string> expected{"willResize", "willResize", "didResize(live)", "willResize",
                                      "willResize", "didResize(live)", "didEndLiveResize"};
    EXPECT_EQ(recorder->calls, expected);
    // The height is the 200 of content plus the 28 of title bar.
    EXPECT_EQ(w->frame(), Rect(100, 100, 400, 228));
    EXPECT_FALSE(w->inLiveResize());
}

TEST_F(WindowTest, ResizingFromTheBottomKeepsTheTopAndFromTheTopKeepsTheBottom) {
    auto w = makeWindow({100, 100, 300, 200}, style::titled | style::resizable);
    w->orderFront();
    // Left and bottom edges move out by 20 and 30: the width becomes 320 and the height 228 + 30 =
    // 258, while the top stays at 70 + 258 = 328.
    desktop.dragResize(*w, kit::Cursor::FramePosition::bottomLeft, -20, -30, 2);
    EXPECT_EQ(w->frame(), Rect(80, 70, 320, 258));
    // Only the height grows, 258 + 12 = 270; the origin stays where the first drag left it.
    desktop.dragResize(*w, kit::Cursor::FramePosition::top, 0, 12, 3);
    EXPECT_EQ(w->frame(), Rect(80, 70, 320, 270));
}

TEST_F(WindowTest, ContentLimitsBoundAUserResize) {
    auto w = makeWindow({100, 100, 300, 200}, style::titled | style::resizable);
    w->setContentMinSize(kit::Size{250, 150});
    w->orderFront();
    // Unlimited, this would leave 300 - 200 = 100. The minimum stops it at 250, so the left edge
    // ends at x 150 and the right edge at 400.
    desktop.dragResize(*w, kit::Cursor::FramePosition::left, 200, 0, 2);
    EXPECT_EQ(w->contentRectForFrameRect(w->frame()).width(), 250);
    EXPECT_EQ(w->frame().maxX(), 400) << "the right edge stays put";
}

TEST_F(WindowTest, CenterPlacesTheWindowInTheUpperMiddleOfItsScreen) {
    // With the title bar the frame is 300 high.
    auto w = makeWindow({0, 0, 400, 272});
    w->center();
    Rect visible = kit::Screen::screens().front().visibleFrame;
    EXPECT_EQ(w->frame().midX(), visible.midX());
    // Vertically only a range is checked: above the middle, but not past the top of the visible
    // area.
    EXPECT_GT(w->frame().midY(), visible.midY());
    EXPECT_LE(w->frame().maxY(), visible.maxY());
}

TEST_F(WindowTest, RenderDrawsTheTitleBarTheContentAndTheAlpha) {
    auto w = Window::make({0, 0, 100, 50}, style::titled);
    w->setBackgroundColor(kit::Color::rgba(0, 0, 1));
    // Keeps the title bar's buttons out of the picture, so the sampled pixel shows the bar alone.
    w->setStandardButtonsHidden(true);
    auto* image = desktop.render(*w);
    // 50 of content plus 28 of title bar, at one pixel per point. Rows 0 to 27 are the bar, so row
    // 2 samples the bar and row 60 the content.
    EXPECT_EQ(cairo_image_surface_get_height(image), 78);
    auto title = kit::pixelAt(image, 50, 2);
    auto content = kit::pixelAt(image, 50, 60);
    EXPECT_GT(title.red, 0.8) << "the kit's title bar";
    EXPECT_GT(content.blue, 0.9);
    EXPECT_LT(content.red, 0.1);
    // Each render returns a new surface, so the first is released before the variable is used
    // again.
    cairo_surface_destroy(image);

    w->setAlphaValue(0.5);
    image = desktop.render(*w);
    // The content is opaque by itself, so the alpha read here is the window's own.
    EXPECT_NEAR(kit::pixelAt(image, 50, 60).alpha, 0.5, 0.01);
    cairo_surface_destroy(image);
}

} // namespace
