// Kit windows on the real desktop: levels and Spaces as the window manager sees them,
// frames applied and reported once, the window manager's own changes, closing and input.
#include "support/Desktop.hpp"
#include "support/RunLoop.hpp"
#include "support/Snapshot.hpp"

#include "kit/app/Application.hpp"
#include "kit/app/Panel.hpp"
#include "kit/app/Screen.hpp"
#include "kit/app/View.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/x11/X11Desktop.hpp"

#include <xcb/xcb_icccm.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using e2e::Desktop;

// Counts notifications so that tests can tell one report from two; the counters are plain members
// which a test may set back to zero.
struct CountingDelegate : kit::WindowDelegate {
    int moves = 0;
    int resizes = 0;
    int closes = 0;
    void windowDidMove(kit::Window&) override { ++moves; }
    void windowDidResize(kit::Window&) override { ++resizes; }
    void windowWillClose(kit::Window&) override { ++closes; }
};

// Returns the proposed size unchanged, so the delegate is asked at each step but never limits a
// live resize.
struct ResizeDelegate : CountingDelegate {
    int steps = 0;
    int ends = 0;
    kit::Size windowWillResize(kit::Window&, kit::Size size) override {
        ++steps;
        return size;
    }
    void windowDidEndLiveResize(kit::Window&) override { ++ends; }
};

// Keeps the position of each press in window coordinates, whose origin is at the bottom left.
struct ClickView : kit::View {
    using kit::View::View;
    std::vector<kit::Point> downs;
    void mouseDown(const kit::Event& e) override { downs.push_back(e.locationInWindow); }
};

// Two connections to the same X server meet here. The kit talks to it through `desktop`, while the
// helpers ask over the shared test connection what the window manager has recorded, so a test
// compares the kit's own view with an independent one. The kit handles its events in the main
// loop, so a test has to pump the loop before it can expect an answer. Kit frames count y upwards
// from the bottom of the 1000 px high screen, xdotool and the root window downwards from the top.
class KitWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The main loop and the application are shared by the whole process, so both are reset
        // before the backend starts and again after it has shut down.
        kit::MainLoop::main().reset();
        kit::Application::shared().reset();
        desktop = kit::x11::X11Desktop::start(Desktop::shared().displayName());
        ASSERT_TRUE(desktop);
    }
    void TearDown() override {
        // The order counts: the panels are released first, and the loop runs briefly so that work
        // left by their closing is handled while the backend is still up. The backend is null if
        // SetUp failed to start it.
        panels.clear();
        e2e::runLoopFor(0.05);
        if (desktop) desktop->shutdown();
        desktop.reset();
        kit::Application::shared().reset();
        kit::MainLoop::main().reset();
    }

    // The result is false when the limit runs out, so callers check it. Sleeping instead would
    // leave the kit's events unhandled.
    bool pump(const std::function<bool()>& done, double limit = 10) { return e2e::runLoopUntil(done, limit); }

    // The fixture holds a reference too, so a panel lives until TearDown even if the test lets go
    // of its own pointer.
    std::shared_ptr<kit::Panel> makePanel(kit::Rect content, kit::StyleMask style) {
        auto panel = kit::Panel::make(content, style);
        panels.push_back(panel);
        return panel;
    }

    // What the window manager says of a window, read on the test's own connection.
    std::vector<xcb_atom_t> netState(xcb_window_t w) {
        auto& c = Desktop::shared().connection();
        xcb_ewmh_get_atoms_reply_t atoms{};
        std::vector<xcb_atom_t> out;
        // The atoms lie inside the reply's memory, so they are copied before the wipe frees it. A
        // failed request leaves the list empty, which looks the same as a window without states.
        if (xcb_ewmh_get_wm_state_reply(c.ewmh(), xcb_ewmh_get_wm_state(c.ewmh(), w), &atoms, nullptr)) {
            out.assign(atoms.atoms, atoms.atoms + atoms.atoms_len);
            xcb_ewmh_get_atoms_reply_wipe(&atoms);
        }
        return out;
    }
    bool hasState(xcb_window_t w, xcb_atom_t state) {
        auto s = netState(w);
        return std::find(s.begin(), s.end(), state) != s.end();
    }
    // Index in the window manager's stacking, bottom first.
    long stackIndex(xcb_window_t w) {
        auto& c = Desktop::shared().connection();
        xcb_ewmh_get_windows_reply_t list{};
        long index = -1;
        if (xcb_ewmh_get_client_list_stacking_reply(c.ewmh(), xcb_ewmh_get_client_list_stacking(c.ewmh(), 0), &list, nullptr)) {
            auto it = std::find(list.windows, list.windows + list.windows_len, w);
            if (it != list.windows + list.windows_len) index = it - list.windows;
            xcb_ewmh_get_windows_reply_wipe(&list);
        }
        return index;
    }
    // A window counts as managed once it is in the window manager's stacking list; index 0 is the
    // lowest window and counts too.
    bool isManaged(xcb_window_t w) { return stackIndex(w) >= 0; }

    // A panel at a fixed place with a counting delegate, ordered front and managed.
    struct ShownPanel {
        std::shared_ptr<kit::Panel> panel;
        // Held here so that the delegate lives as long as the test uses its counters, however the
        // panel refers to it.
        std::shared_ptr<CountingDelegate> delegate;
        xcb_window_t id;
    };
    ShownPanel showPanel(kit::StyleMask style) {
        auto panel = makePanel({200, 300, 300, 200}, style);
        auto delegate = std::make_shared<CountingDelegate>();
        // Set before orderFront, so notifications from the first mapping are counted as well;
        // tests that need exact counts zero them afterwards.
        panel->setDelegate(delegate);
        panel->orderFront();
        xcb_window_t id = panel->windowNumber();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The caller therefore goes on after a failure, and several tests assert
        // isManaged themselves.
        EXPECT_TRUE(pump([&] { return isManaged(id); })) << "the window manager never managed the panel";
        return {panel, delegate, id};
    }
    xcb_window_t activeWindow() {
        auto& c = Desktop::shared().connection();
        // Stays XCB_NONE if the request fails.
        xcb_window_t active = XCB_NONE;
        xcb_ewmh_get_active_window_reply(c.ewmh(), xcb_ewmh_get_active_window(c.ewmh(), 0), &active, nullptr);
        return active;
    }
    // Looks in the list of hints that the window manager announces on the root window, so that a
    // test can skip a state it does not implement.
    bool supports(xcb_atom_t atom) {
        auto& c = Desktop::shared().connection();
        xcb_ewmh_get_atoms_reply_t atoms{};
        bool found = false;
        if (xcb_ewmh_get_supported_reply(c.ewmh(), xcb_ewmh_get_supported(c.ewmh(), 0), &atoms, nullptr)) {
            found = std::find(atoms.atoms, atoms.atoms + atoms.atoms_len, atom) != atoms.atoms + atoms.atoms_len;
            xcb_ewmh_get_atoms_reply_wipe(&atoms);
        }
        return found;
    }

    std::shared_ptr<kit::x11::X11Desktop> desktop;
    std::vector<std::shared_ptr<kit::Panel>> panels;
};

TEST_F(KitWindow, FloatingAllSpacesPanelStaysAboveOtherClients) {
    using namespace kit;
    auto panel = makePanel({100, 400, 320, 200}, style_mask::titled | style_mask::resizable | style_mask::nonactivatingPanel);
    panel->setFloatingPanel(true);
    panel->setCollectionBehavior(collection_behavior::canJoinAllSpaces | collection_behavior::fullScreenAuxiliary);
    panel->setTitle("kestrow pin");
    panel->setIdentifier("Kestrow.Pin");
    panel->orderFront();
    auto id = panel->windowNumber();
    auto* ewmh = Desktop::shared().connection().ewmh();
    ASSERT_TRUE(pump([&] { return isManaged(id) && hasState(id, ewmh->_NET_WM_STATE_ABOVE); })) << "the panel has no ABOVE state";
    // The window manager keeps the state list to what it supports (openbox has no STICKY
    // and shows all desktops through _NET_WM_DESKTOP alone); what we asked for stays ours.
    if (supports(ewmh->_NET_WM_STATE_STICKY)) {
        EXPECT_TRUE(pump([&] { return hasState(id, ewmh->_NET_WM_STATE_STICKY); }));
    }

    auto info = Desktop::shared().window(id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, "kestrow pin");
    EXPECT_EQ(info->ownerName, "Kestrow");
    EXPECT_EQ(info->applicationIdentifier, "kestrow");
    EXPECT_EQ(info->layer, kit::x11::kFloatingLayer);
    EXPECT_EQ(info->bounds, panel->frame()) << "no window-manager frame moves or grows it";
    auto& c = Desktop::shared().connection();
    EXPECT_EQ(c.text(id, c.atoms().WM_WINDOW_ROLE, XCB_ATOM_STRING), "Kestrow.Pin");
    auto desktopNumber = c.cardinals(id, ewmh->_NET_WM_DESKTOP, XCB_ATOM_CARDINAL);
    // In the EWMH standard this value of _NET_WM_DESKTOP means all desktops.
    EXPECT_EQ(desktopNumber, std::vector<std::uint32_t>{0xFFFFFFFF});
    xcb_icccm_wm_hints_t hints{};
    ASSERT_TRUE(xcb_icccm_get_wm_hints_reply(c.xcb(), xcb_icccm_get_wm_hints(c.xcb(), id), &hints, nullptr));
    EXPECT_EQ(hints.input, 0) << "a non-activating panel takes no focus from the window manager";

    // On every desktop: it stays on screen when the user switches.
    Desktop::shared().command({"xdotool", "set_desktop", "1"});
    // The switch has to be complete before isOnScreen is read, otherwise the check would still be
    // looking at desktop 0.
    EXPECT_TRUE(pump([&] { return c.cardinals(c.root(), ewmh->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL) == std::vector<std::uint32_t>{1}; }));
    EXPECT_TRUE(Desktop::shared().window(id)->isOnScreen);
    // Back to the first desktop before xterm opens, and for the tests that share this desktop.
    Desktop::shared().command({"xdotool", "set_desktop", "0"});

    auto term = Desktop::shared().launch({"xterm", "-T", "kestrow above", "-geometry", "80x24+50+50"});
    ASSERT_TRUE(term);
    // Activating and raising both push xterm upwards, so the panel stays on top only if its level
    // is respected.
    Desktop::shared().command({"xdotool", "windowactivate", "--sync", std::to_string(term->window)});
    Desktop::shared().command({"xdotool", "windowraise", std::to_string(term->window)});
    // xterm has to be in the list first: a missing window has index -1, and the panel would count
    // as above it without any contest.
    EXPECT_TRUE(pump([&] { return stackIndex(term->window) >= 0 && stackIndex(id) > stackIndex(term->window); }))
        << "xterm came above the floating panel";
    // Once more after the raise has surely been handled: still below.
    Desktop::shared().command({"xdotool", "windowraise", "--sync", std::to_string(term->window)});
    e2e::runLoopFor(0.2);
    EXPECT_GT(stackIndex(id), stackIndex(term->window));
    Desktop::shared().terminate(term->pid);
}

TEST_F(KitWindow, NormalWindowsHaveNoAboveStateAndFollowTheDesktop) {
    using namespace kit;
    auto window = makePanel({300, 300, 200, 100}, style_mask::titled);
    window->orderFront();
    auto id = window->windowNumber();
    ASSERT_TRUE(pump([&] { return isManaged(id); }));
    auto* ewmh = Desktop::shared().connection().ewmh();
    EXPECT_FALSE(hasState(id, ewmh->_NET_WM_STATE_ABOVE));
    EXPECT_FALSE(hasState(id, ewmh->_NET_WM_STATE_STICKY));
    // The floating test sets its level before the window is shown; here it changes on a mapped
    // window, in both directions.
    window->setLevel(window_level::floating);
    EXPECT_TRUE(pump([&] { return hasState(id, ewmh->_NET_WM_STATE_ABOVE); })) << "a mapped window asks the window manager";
    window->setLevel(window_level::normal);
    EXPECT_TRUE(pump([&] { return !hasState(id, ewmh->_NET_WM_STATE_ABOVE); }));
}

TEST_F(KitWindow, AFrameSetByTheKitIsReportedOnceNotTwice) {
    using namespace kit;
    auto shown = showPanel(style_mask::titled | style_mask::resizable);
    auto& panel = shown.panel;
    auto& delegate = shown.delegate;
    auto id = shown.id;
    // Mapping causes notifications of its own. The counters are zeroed only when server and kit
    // agree and a further 0.1 s has let late ones arrive.
    ASSERT_TRUE(pump([&] { return Desktop::shared().window(id)->bounds == panel->frame(); }));
    e2e::runLoopFor(0.1);
    delegate->moves = delegate->resizes = 0;

    // The first frame changes origin and size, the second only the origin, the third only the
    // size, so the expected moves run 1, 2, 2 and the resizes 1, 1, 2. The third is the subtle
    // one: its bottom-left corner stays, but the top edge on the root goes from 1000 - 100 - 240 =
    // 660 to 1000 - 100 - 150 = 750. The server sees a move there, yet the delegate must hear only
    // of a resize.
    const Rect frames[] = {{260, 340, 360, 240}, {500, 100, 360, 240}, {500, 100, 200, 150}};
    int expectedMoves = 0, expectedResizes = 0;
    Rect previous = panel->frame();
    for (const auto& frame : frames) {
        SCOPED_TRACE(testing::Message() << frame);
        panel->setFrame(frame);
        expectedMoves += frame.origin != previous.origin;
        expectedResizes += frame.size != previous.size;
        previous = frame;
        // The loop has not run since setFrame, so these counts can only come from calls made
        // inside it.
        EXPECT_EQ(delegate->moves, expectedMoves) << "told inside the call";
        EXPECT_EQ(delegate->resizes, expectedResizes);
        EXPECT_TRUE(pump([&] { return Desktop::shared().window(id)->bounds == frame; })) << "the server has the frame";
        // Let every notification of the change come back and be handled.
        e2e::runLoopFor(0.2);
        EXPECT_EQ(delegate->moves, expectedMoves) << "the echo was reported again";
        EXPECT_EQ(delegate->resizes, expectedResizes);
        EXPECT_EQ(panel->frame(), frame);
    }
}

TEST_F(KitWindow, FramesSetInQuickSuccessionDoNotBounceBack) {
    using namespace kit;
    auto shown = showPanel(style_mask::titled | style_mask::resizable);
    auto& panel = shown.panel;
    auto& delegate = shown.delegate;
    auto id = shown.id;
    ASSERT_TRUE(pump([&] { return Desktop::shared().window(id)->bounds == panel->frame(); }));
    e2e::runLoopFor(0.1);
    delegate->moves = delegate->resizes = 0;
    // As an animation steps the frame: the echoes of the early steps come back late.
    std::vector<Rect> seen;
    // Each step changes both origin and width, from {210, 305, 304, 200} to {280, 340, 332, 200},
    // so eight moves and eight resizes are due. The loop does not run in between, which leaves the
    // echoes of all the steps to arrive after the last frame is set.
    for (int step = 1; step <= 8; ++step) panel->setFrame({200.0 + 10 * step, 300.0 + 5 * step, 300.0 + 4 * step, 200});
    Rect last = panel->frame();
    EXPECT_EQ(delegate->moves, 8);
    EXPECT_EQ(delegate->resizes, 8);
    EXPECT_TRUE(pump([&] {
        // The kit's frame is sampled at each poll, so an early echo that overwrote it for a moment
        // would be caught even if the final frame were right.
        seen.push_back(panel->frame());
        return Desktop::shared().window(id)->bounds == last;
    }));
    e2e::runLoopFor(0.2);
    EXPECT_EQ(delegate->moves, 8);
    EXPECT_EQ(delegate->resizes, 8);
    for (const auto& f : seen) EXPECT_EQ(f, last) << "an old step came back";
}

TEST_F(KitWindow, ChangesByTheWindowManagerAreReported) {
    using namespace kit;
    auto shown = showPanel(style_mask::titled | style_mask::resizable);
    auto& panel = shown.panel;
    auto& delegate = shown.delegate;
    auto id = shown.id;
    ASSERT_TRUE(isManaged(id));
    Desktop::shared().command({"xdotool", "windowmove", "--sync", std::to_string(id), "40", "60"});
    // How many notifications one outside move may cause is left open, unlike for frames set by the
    // kit.
    EXPECT_TRUE(pump([&] { return delegate->moves > 0; }));
    auto frame = panel->frame();
    // xdotool places the top-left corner with y downwards, the kit names the bottom-left with y
    // upwards. For a height of 228 the expected y is 1000 - 60 - 228 = 712.
    EXPECT_EQ(frame.origin, (Point{40, 1000 - 60 - frame.height()}));
    Desktop::shared().command({"xdotool", "windowsize", "--sync", std::to_string(id), "333", "222"});
    EXPECT_TRUE(pump([&] { return delegate->resizes > 0; }));
    EXPECT_EQ(panel->frame().size, (Size{333, 222}));
}

TEST_F(KitWindow, DeleteWindowClosesThroughTheDelegate) {
    using namespace kit;
    auto shown = showPanel(style_mask::titled | style_mask::closable);
    auto& panel = shown.panel;
    auto& delegate = shown.delegate;
    auto id = shown.id;
    ASSERT_TRUE(isManaged(id));
    // As the window manager asks a window to close.
    auto& c = Desktop::shared().connection();
    // The ICCCM close request: a WM_PROTOCOLS message in 32-bit format, with the protocol in the
    // first item and a timestamp in the second.
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = id;
    e.type = c.atoms().WM_PROTOCOLS;
    e.data.data32[0] = c.atoms().WM_DELETE_WINDOW;
    e.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the kit's connection.
    xcb_send_event(c.xcb(), 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    // xcb buffers requests, and the next wait pumps the kit's connection, not this one, so an
    // unflushed message could stay here unsent.
    xcb_flush(c.xcb());
    EXPECT_TRUE(pump([&] { return delegate->closes == 1; }));
    EXPECT_FALSE(panel->isVisible());
    // The panel is invisible to the kit at once, while the window manager drops it from its list
    // in its own time.
    EXPECT_TRUE(pump([&] { return !isManaged(id); }));
}

TEST_F(KitWindow, ActivationFollowsTheActiveWindow) {
    using namespace kit;
    auto window = makePanel({300, 300, 300, 200}, style_mask::titled);
    int becameActive = 0, resigned = 0;
    auto onActive = Application::shared().didBecomeActive.connect([&] { ++becameActive; });
    auto onResign = Application::shared().didResignActive.connect([&] { ++resigned; });
    window->orderFront();
    auto id = window->windowNumber();
    // Being managed is not enough: X gives the focus only to a viewable window, so activation
    // waits until it is on screen.
    ASSERT_TRUE(pump([&] { return isManaged(id) && Desktop::shared().window(id)->isOnScreen; }));
    Application::shared().activate();
    // The window manager may pass focus around on the way; the state it ends in counts.
    EXPECT_TRUE(pump([&] { return Application::shared().isActive() && becameActive > resigned; }))
        << "the window manager did not make our window active";

    auto term = Desktop::shared().launch({"xterm", "-T", "kestrow other", "-geometry", "40x10+900+100"});
    ASSERT_TRUE(term);
    Desktop::shared().command({"xdotool", "windowactivate", "--sync", std::to_string(term->window)});
    EXPECT_TRUE(pump([&] { return !Application::shared().isActive() && resigned == becameActive; }))
        << "every becoming active is followed by resigning once another window is active (active " << Application::shared().isActive()
        << ", became " << becameActive << ", resigned " << resigned << ", front " << activeWindow() << " ours " << id << " term " << term->window << ")";
    auto front = desktop->frontmostApplication();
    ASSERT_TRUE(front);
    // The backend has to name the other client's process, which shows that it follows the active
    // window and not just the loss of its own focus.
    EXPECT_EQ(front->processID, term->pid);
    Desktop::shared().terminate(term->pid);
}

TEST_F(KitWindow, ScreensFollowTheDocks) {
    auto& c = Desktop::shared().connection();
    auto* x = c.xcb();
    int changes = 0;
    struct ScreenWatch : kit::WindowDelegate {};
    EXPECT_EQ(kit::Screen::screens().front().visibleFrame, (kit::Rect{0, 0, 1600, 1000}));
    // A panel along the left edge.
    xcb_window_t dock = xcb_generate_id(x);
    // Created on the test's connection, so to the kit it is a foreign client's window, 40 px wide
    // and as high as the screen.
    xcb_create_window(x, XCB_COPY_FROM_PARENT, dock, c.root(), 0, 0, 40, 1000, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Type and strut are set before mapping, so that the window manager finds them when it first
    // takes up the window.
    xcb_atom_t type = c.ewmh()->_NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(c.ewmh(), dock, 1, &type);
    xcb_ewmh_wm_strut_partial_t strut{};
    strut.left = 40;
    // The end row is inclusive, so 0 to 999 covers all 1000 rows; the start is 0 from the
    // initialiser.
    strut.left_end_y = 999;
    xcb_ewmh_set_wm_strut_partial(c.ewmh(), dock, strut);
    xcb_map_window(x, dock);
    xcb_flush(x);
    EXPECT_TRUE(pump([&] {
        ++changes;
        // The strut takes 40 px from the left: x becomes 40 and the width 1600 - 40 = 1560, while
        // the height stays.
        return kit::Screen::screens().front().visibleFrame == kit::Rect{40, 0, 1560, 1000};
    })) << "the backend did not notice the dock";
    // The reservation ends with the window, so the full screen has to come back. This also leaves
    // the shared desktop without a dock for later tests.
    xcb_destroy_window(x, dock);
    xcb_flush(x);
    EXPECT_TRUE(pump([&] { return kit::Screen::screens().front().visibleFrame == kit::Rect{0, 0, 1600, 1000}; }));
}

TEST_F(KitWindow, DrawsTheKitsPictureIntoAnArgbWindow) {
    using namespace kit;
    auto window = makePanel({700, 300, 120, 80}, style_mask::borderless);
    window->setBackgroundColor(Color{0.0, 0.5, 1.0, 1.0});
    window->orderFront();
    auto id = window->windowNumber();
    ASSERT_TRUE(pump([&] { return isManaged(id) && Desktop::shared().window(id)->isOnScreen; }));
    EXPECT_EQ(Desktop::shared().window(id)->depth, 32) << "a compositing manager runs, so the window has alpha";
    std::optional<e2e::Snapshot> picture;
    EXPECT_TRUE(pump([&] {
        picture = e2e::snapshotWindow(Desktop::shared(), id);
        // A snapshot can fail or have another width while the window is still being set up; such a
        // one is tried again, and no pixel is read from it.
        if (!picture || picture->width != 120) return false;
        const auto* p = picture->pixel(60, 40);
        // The bytes are in the order blue, green, red: blue 1.0 is 0xFF and red 0.0 is 0x00. Green
        // 0.5 is 127.5 of 255, so both 0x7F and 0x80 are accepted. The pixel is the middle of the
        // 120x80 window.
        return p[0] == 0xFF && p[1] >= 0x7F && p[1] <= 0x80 && p[2] == 0x00;
    })) << "the window does not show the kit's background";
}

TEST_F(KitWindow, TheKitMovesAndResizesItsUndecoratedWindows) {
    using namespace kit;
    auto panel = makePanel({200, 300, 300, 200}, style_mask::titled | style_mask::resizable);
    auto delegate = std::make_shared<ResizeDelegate>();
    panel->setDelegate(delegate);
    panel->orderFront();
    auto id = panel->windowNumber();
    // The drags below aim at root positions worked out from the kit's frame, so the server has to
    // have that frame first.
    ASSERT_TRUE(pump([&] { return isManaged(id) && Desktop::shared().window(id)->bounds == panel->frame(); }));
    // Hides the fixture's member of the same name: within this test `desktop` is the test desktop,
    // not the kit's backend.
    auto& desktop = Desktop::shared();
    // The loop runs after the press and after each step, so the kit can handle the motion bit by
    // bit. Multiplying before dividing makes the last step land exactly on the target: a way of 50
    // px gives 12, 25, 37, 50.
    auto drag = [&](int fromX, int fromY, int toX, int toY) {
        desktop.movePointer(fromX, fromY);
        desktop.command({"xdotool", "mousedown", "1"});
        e2e::runLoopFor(0.05);
        for (int step = 1; step <= 4; ++step) {
            desktop.movePointer(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4);
            e2e::runLoopFor(0.03);
        }
        desktop.command({"xdotool", "mouseup", "1"});
    };
    // The frame is 300 × 228 with its top-left at (200, 472) on the root: drag the title bar.
    Rect start = panel->frame();
    // 14 px below the top edge, within the title bar. The pointer goes 100 right and 50 down, and
    // down on the root is less y in the kit, so the origin goes from (200, 300) to (300, 250).
    drag(350, 486, 450, 536);
    EXPECT_TRUE(pump([&] { return panel->frame().origin == Point{start.minX() + 100, start.minY() - 50}; }))
        << "the title bar drag did not move the window by the pointer's way";
    EXPECT_TRUE(pump([&] { return desktop.window(id)->bounds == panel->frame(); })) << "the server has it too";
    EXPECT_EQ(panel->frame().size, start.size);

    // The bottom-right corner, 2 px inside.
    start = panel->frame();
    // Here the root's y of the bottom edge is needed: after the first drag the frame starts at
    // (300, 250), so right is 600 and bottom 1000 - 250 = 750. The pointer goes from (598, 748) to
    // (648, 788), which adds 50 to the width and 40 to the height.
    int right = static_cast<int>(start.maxX()), bottom = 1000 - static_cast<int>(start.minY());
    drag(right - 2, bottom - 2, right + 48, bottom + 38);
    EXPECT_TRUE(pump([&] { return panel->frame().size == Size{start.width() + 50, start.height() + 40}; }));
    // A frame is anchored at its bottom, so growing downwards has to lower the origin by the same
    // 40: 250 + 228 and 210 + 268 are both 478.
    EXPECT_EQ(panel->frame().maxY(), start.maxY()) << "the top edge stays";
    EXPECT_GE(delegate->steps, 1) << "every step asks the delegate";
    // The end is reported after the button is released, and once for the whole drag. The title bar
    // drag before it must not have counted as a resize.
    EXPECT_TRUE(pump([&] { return delegate->ends == 1; }));
    EXPECT_TRUE(pump([&] { return desktop.window(id)->bounds == panel->frame(); }));
}

TEST_F(KitWindow, ClicksReachTheViewUnderThePointer) {
    using namespace kit;
    auto panel = makePanel({400, 400, 200, 100}, style_mask::borderless);
    auto view = std::make_shared<ClickView>(Rect{0, 0, 200, 100});
    panel->setContentView(view);
    panel->orderFront();
    auto id = panel->windowNumber();
    ASSERT_TRUE(pump([&] { return isManaged(id) && Desktop::shared().window(id)->isOnScreen; }));
    // 30 px right and 20 px down from the window's top-left corner on the root.
    auto top = 1000 - 500;
    Desktop::shared().movePointer(430, top + 20);
    Desktop::shared().command({"xdotool", "click", "1"});
    // Fatal on failure, because front() on an empty vector is undefined.
    ASSERT_TRUE(pump([&] { return !view->downs.empty(); }));
    // The click at root (430, 520) is 30 px from the left edge and 20 px below the top; counted
    // from the bottom of the 100 px high window, y is 80.
    EXPECT_EQ(view->downs.front(), (Point{30, 80}));
}

} // namespace
