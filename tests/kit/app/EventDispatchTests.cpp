/*
 * Sends simulated mouse and key input through the desktop and checks which monitor, view or window
 * reacts, and in what order. Probe views append a line to a log shared through a global pointer,
 * which the fixture sets before a test and clears after it. Desktop input is in screen coordinates
 * with y up, while logged positions are relative to the window. Tests therefore shift by the
 * window's origin, usually (100, 100). A window has to be ordered front before the desktop can
 * route pointer input to it.
 */
#include "kit/app/Application.hpp"
#include "kit/app/EventMonitor.hpp"
#include "kit/app/View.hpp"
#include "kit/app/Window.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kit::Event;
using kit::EventType;
using kit::Point;
using kit::Rect;
using kit::View;
using kit::Window;
namespace style = kit::style_mask;

// Points at the running fixture's log between SetUp and TearDown and is null otherwise. The probes
// use it unchecked, so they may receive events only while a test is running.
std::vector<std::string>* gLog = nullptr;

// Logs what reaches it; handles mouse-downs only when asked to.
class Probe : public View {
public:
    Probe(std::string name, Rect frame, bool handles) : View(frame), name_(std::move(name)), handles_(handles) {}
    void mouseDown(const Event& e) override {
        // Logged before any forwarding, so the entry appears whether or not the probe handles the
        // press. Coordinates are cut down to whole numbers, which keeps the expected strings
        // exact.
        gLog->push_back(name_ + ".down(" + std::to_string(int(e.locationInWindow.x)) + "," +
                        std::to_string(int(e.locationInWindow.y)) + ")");
        // The base implementation passes the press on, and that is how an unhandled press can
        // reach the window and start a background drag.
        if (!handles_) View::mouseDown(e);
    }
    void mouseDragged(const Event& e) override {
        gLog->push_back(name_ + ".dragged");
        if (!handles_) View::mouseDragged(e);
    }
    void mouseUp(const Event& e) override {
        gLog->push_back(name_ + ".up");
        if (!handles_) View::mouseUp(e);
    }
    void mouseEntered(const Event&) override { gLog->push_back(name_ + ".entered"); }
    void mouseExited(const Event&) override { gLog->push_back(name_ + ".exited"); }
    void mouseMoved(const Event&) override { gLog->push_back(name_ + ".moved"); }
    // Registers a rect only if a cursor has been chosen, so a plain probe leaves the pointer's
    // cursor alone.
    void resetCursorRects() override {
        if (cursor) addCursorRect(bounds(), *cursor);
    }
    std::optional<kit::Cursor> cursor;

private:
    std::string name_;
    bool handles_;
};

class EventDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::MainLoop::main().reset();
        gLog = &log;
    }
    void TearDown() override {
        kit::MainLoop::main().reset();
        gLog = nullptr;
    }

    // A borderless window at (100, 100), 200 × 100, with a flipped container holding a
    // button-like probe at its top-left.
    struct Flipped : View {
        using View::View;
        bool isFlipped() const override { return true; }
    };

    // In the flipped container the button's y of 10 counts down from the top, so it covers window
    // y 70 to 90, which is screen x 110 to 160 and y 170 to 190. The caller must hold on to the
    // returned window. Each call also replaces the fixture's button.
    std::shared_ptr<Window> makeWindow(bool buttonHandles) {
        auto w = Window::make({100, 100, 200, 100}, style::borderless);
        auto container = std::make_shared<Flipped>(Rect{0, 0, 200, 100});
        button = std::make_shared<Probe>("button", Rect{10, 10, 50, 20}, buttonHandles);
        container->addSubview(button);
        w->setContentView(container);
        w->orderFront();
        return w;
    }

    kit::sim::SimDesktop desktop;
    std::vector<std::string> log;
    std::shared_ptr<Probe> button;
};

TEST_F(EventDispatchTest, FlippedContainerPlacesTheHitFromTheTop) {
    auto w = makeWindow(true);
    // The button's top-left is 10 pt below the window's top: global y = 200 - 10.
    EXPECT_EQ(w->contentView()->hitTest({20, 85}), button.get());
    // The mirrored point. Without the flip the button would cover y 10 to 30 and this would hit
    // it.
    EXPECT_NE(w->contentView()->hitTest({20, 15}), button.get());
    // The button itself is not flipped: 5 pt below its top is 15 pt above its bottom.
    EXPECT_EQ(button->convertFromWindow({20, 85}), (Point{10, 15}));
    // The button's own origin is its bottom-left corner: window (10, 70) plus the window's (100,
    // 100) gives (110, 170).
    EXPECT_EQ(button->convertToScreen({0, 0}), (Point{110, 170}));
    EXPECT_EQ(button->convertToWindow(button->convertFromWindow({33, 77})), (Point{33, 77}));
}

TEST_F(EventDispatchTest, MonitorRunsFirstAndCanOnlyLetTheEventThrough) {
    auto w = makeWindow(true);
    // The mask covers presses but not releases, so a whole click adds one monitor entry. The event
    // already carries its window when the monitor sees it, and returning the event lets dispatch
    // go on.
    kit::EventMonitor::addLocalMonitorForEvents(kit::event_mask::leftMouseDown | kit::event_mask::rightMouseDown,
                                                [&](const Event& e) -> std::optional<Event> {
                                                    log.push_back(std::string("monitor ") +
                                                                  (e.window == w.get() ? "sees window" : "no window"));
                                                    return e;
                                                });
    // Screen (120, 185) less the window's origin is (20, 85), the position the button logs.
    desktop.click({120, 185});
    EXPECT_EQ(log, (std::vector<std::string>{"monitor sees window", "button.down(20,85)", "button.up"}));
}

TEST_F(EventDispatchTest, UnhandledMouseDownDragsAWindowMovableByItsBackground) {
    // The drag below moves by (30, -20), so a window that follows it ends at (130, 80). It follows
    // only if the button declines the press and the window allows background dragging.
    struct Case {
        const char* name;
        bool buttonHandles;
        bool movableByBackground;
        Point expectedOrigin;
    } cases[] = {
        {"button takes the press", true, true, {100, 100}},
        {"press falls through to the window", false, true, {130, 80}},
        {"window not movable by background", false, false, {100, 100}},
    };
    for (const auto& c : cases) {
        auto w = makeWindow(c.buttonHandles);
        w->setMovableByWindowBackground(c.movableByBackground);
        desktop.drag({120, 185}, {150, 165}, 3);
        EXPECT_EQ(w->frame().origin, c.expectedOrigin) << c.name;
        // Takes this window off the desktop, so the next case's drag meets only its own window at
        // the same spot.
        w->close();
    }
}

TEST_F(EventDispatchTest, TrackingAreasReportEnterMoveExitAndCursorRectsSetTheCursor) {
    auto w = makeWindow(true);
    // The rect is left empty because inVisibleRect makes the area cover the button's visible part.
    button->addTrackingArea(kit::TrackingArea::make(
        {}, kit::tracking::mouseEnteredAndExited | kit::tracking::mouseMoved | kit::tracking::activeAlways |
                kit::tracking::inVisibleRect,
        button.get()));
    button->cursor = kit::Cursor::pointingHand();
    // Inside the window but beside the button, so there is nothing to log and the arrow stays.
    desktop.hover({250, 150});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(desktop.currentCursor(), kit::Cursor::arrow());
    // Crossing into the button gives both an enter and a move. With the two later hovers inside
    // it, that makes three moves in the log.
    desktop.hover({120, 185});
    desktop.hover({125, 185});
    EXPECT_EQ(desktop.currentCursor(), kit::Cursor::pointingHand());
    // A cursor set directly stays until the pointer crosses a cursor rect's edge.
    kit::Cursor::openHand().set();
    desktop.hover({126, 185});
    EXPECT_EQ(desktop.currentCursor(), kit::Cursor::openHand());
    desktop.hover({500, 500});  // off the window
    EXPECT_EQ(log, (std::vector<std::string>{"button.entered", "button.moved", "button.moved", "button.moved",
                                             "button.exited"}));
}

// The handler drops the last owning reference while its own event is being dispatched. Dispatch
// has to keep the window alive until the handler returns, then let it go, and the release half of
// the click must cope with the window being gone.
TEST_F(EventDispatchTest, ActionThatClosesItsOwnWindowIsSurvived) {
    struct Closer : View {
        using View::View;
        void mouseDown(const Event& e) override {
            // Close comes first, while the window is still owned; the reset then empties the
            // test's own pointer.
            e.window->close();
            owner->reset();
        }
        std::shared_ptr<Window>* owner = nullptr;
    };
    auto w = Window::make({0, 0, 100, 100}, style::borderless);
    auto closer = std::make_shared<Closer>(Rect{0, 0, 100, 100});
    closer->owner = &w;
    w->setContentView(closer);
    w->orderFront();
    // Observes the window without owning it, so expiry after the click shows that neither dispatch
    // nor the desktop kept a reference.
    std::weak_ptr<Window> weak = w;
    desktop.click({50, 50});
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(desktop.stackingOrder().empty());
}

TEST_F(EventDispatchTest, ClickActivatesOnlyThroughActivatingWindows) {
    desktop.deactivateApplication(42);
    auto panel = Window::make({0, 0, 100, 100}, style::nonactivatingPanel);
    panel->orderFront();
    desktop.click({50, 50});
    EXPECT_FALSE(kit::Application::shared().isActive());
    // Placed clear of the panel, which covers x 0 to 100, so the second click can reach only this
    // window.
    auto normal = Window::make({200, 0, 100, 100}, style::titled);
    normal->orderFront();
    desktop.click({250, 50});
    EXPECT_TRUE(kit::Application::shared().isActive());
}

TEST_F(EventDispatchTest, EdgesShowResizeCursorsAndTheToolTipComesFromTheViewUnderThePointer) {
    auto w = Window::make({100, 100, 200, 100}, style::titled | style::resizable);
    auto tipped = std::make_shared<View>(Rect{50, 20, 40, 40});
    tipped->setToolTip("Drag to move");
    w->contentView()->addSubview(tipped);
    w->orderFront();
    // With the 28 pt title bar the frame reaches from (100, 100) to (300, 228), so the edge points
    // lie 1 pt inside it. The tipped view covers screen x 150 to 190 and y 120 to 160.
    struct Case {
        const char* name;
        Point where;
        kit::Cursor cursor;
        std::optional<std::string> tip;
    } cases[] = {
        {"left edge", {101, 150}, kit::Cursor::frameResize(kit::Cursor::FramePosition::left), std::nullopt},
        {"top right corner", {299, 227}, kit::Cursor::frameResize(kit::Cursor::FramePosition::topRight), std::nullopt},
        {"inside, over the tipped view", {160, 140}, kit::Cursor::arrow(), "Drag to move"},
        {"bottom edge", {200, 101}, kit::Cursor::frameResize(kit::Cursor::FramePosition::bottom), std::nullopt},
    };
    // One window serves all the cases in order: the third must bring the arrow back after a resize
    // cursor, and the fourth must drop the tip shown just before.
    for (const auto& c : cases) {
        desktop.hover(c.where);
        EXPECT_EQ(desktop.currentCursor(), c.cursor) << c.name;
        EXPECT_EQ(w->toolTipUnderPointer(), c.tip) << c.name;
    }
}

TEST_F(EventDispatchTest, MonitorCanSwallowAnEventAndKeysGoToTheKeyWindow) {
    auto w = makeWindow(true);
    // Returning nullopt stops the event here. The mask leaves the release alone, yet that reaches
    // no view either, because no view took the press.
    auto token = kit::EventMonitor::addLocalMonitorForEvents(kit::event_mask::leftMouseDown,
                                                             [](const Event&) -> std::optional<Event> { return std::nullopt; });
    desktop.click({120, 185});
    EXPECT_TRUE(log.empty()) << "a release without its press reaches no view";
    kit::EventMonitor::removeMonitor(token);
    EXPECT_EQ(kit::EventMonitor::monitorCount(), 0u);

    struct Keys : View {
        using View::View;
        void keyDown(const Event& e) override { gLog->push_back("key " + e.characters); }
    };
    // Takes key status while the first window is still on screen, so the key press has two
    // candidate windows and must pick this one.
    auto titled = Window::make({400, 400, 100, 100}, style::titled);
    titled->setContentView(std::make_shared<Keys>());
    titled->makeKeyAndOrderFront();
    log.clear();
    desktop.key(36, "\r");
    EXPECT_EQ(log, (std::vector<std::string>{"key \r"}));
}

TEST_F(EventDispatchTest, TitleBarCloseButtonAsksTheDelegate) {
    // Answers the close question from a flag the test can flip, and counts real closes. The count
    // is read at the end, so a total of 1 also shows that the refused click sent no close
    // notification.
    struct Refuser : kit::WindowDelegate {
        bool allow = false;
        int closes = 0;
        bool windowShouldClose(Window&) override { return allow; }
        void windowWillClose(Window&) override { ++closes; }
    };
    auto refuser = std::make_shared<Refuser>();
    auto w = Window::make({100, 100, 200, 100}, style::titled | style::closable);
    w->setDelegate(refuser);
    w->orderFront();
    // The title bar sits above the 100 pt of content, so its middle is at y 214; the button is hit
    // 14 pt in from the left.
    Point closeButton{100 + 14, 100 + 100 + Window::kTitleBarHeight / 2};
    desktop.click(closeButton);
    EXPECT_TRUE(w->isVisible());
    refuser->allow = true;
    desktop.click(closeButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(refuser->closes, 1);
}

TEST_F(EventDispatchTest, TitleBarDragMovesEvenAWindowNotMovableByItsBackground) {
    auto w = Window::make({100, 100, 200, 100}, style::titled);
    w->orderFront();
    // Starts at the middle of the title bar, which spans y 200 to 228. Moving by (60, 40) takes
    // the origin from (100, 100) to (160, 140).
    desktop.drag({200, 214}, {260, 254}, 3);
    EXPECT_EQ(w->frame().origin, (Point{160, 140}));
    w->setMovable(false);
    // The title bar has moved to y 240 to 268, so this press lands on it again and only
    // setMovable(false) holds the window still.
    desktop.drag({260, 254}, {300, 300}, 3);
    EXPECT_EQ(w->frame().origin, (Point{160, 140}));
}

} // namespace
