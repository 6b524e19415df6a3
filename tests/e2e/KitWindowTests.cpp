// Kit windows on the real desktop: levels and Spaces as the window manager sees them,
// frames applied and reported once, the window manager's own changes, closing and input.
#include "support/Desktop.hpp"
#include "support/RunLoop.hpp"

#include "kit/app/Application.hpp"
#include "kit/app/Panel.hpp"
#include "kit/app/View.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/x11/X11Desktop.hpp"

#include <xcb/xcb_icccm.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using e2e::Desktop;

struct CountingDelegate : kit::WindowDelegate {
    int moves = 0;
    int resizes = 0;
    int closes = 0;
    void windowDidMove(kit::Window&) override { ++moves; }
    void windowDidResize(kit::Window&) override { ++resizes; }
    void windowWillClose(kit::Window&) override { ++closes; }
};

struct ClickView : kit::View {
    using kit::View::View;
    std::vector<kit::Point> downs;
    void mouseDown(const kit::Event& e) override { downs.push_back(e.locationInWindow); }
};

class KitWindow : public ::testing::Test {
protected:
    void SetUp() override {
        kit::MainLoop::main().reset();
        kit::Application::shared().reset();
        desktop = kit::x11::X11Desktop::start(Desktop::shared().displayName());
        ASSERT_TRUE(desktop);
    }
    void TearDown() override {
        panels.clear();
        e2e::runLoopFor(0.05);
        if (desktop) desktop->shutdown();
        desktop.reset();
        kit::Application::shared().reset();
        kit::MainLoop::main().reset();
    }

    bool pump(const std::function<bool()>& done, double limit = 10) { return e2e::runLoopUntil(done, limit); }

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
    bool isManaged(xcb_window_t w) { return stackIndex(w) >= 0; }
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
    EXPECT_EQ(desktopNumber, std::vector<std::uint32_t>{0xFFFFFFFF});
    xcb_icccm_wm_hints_t hints{};
    ASSERT_TRUE(xcb_icccm_get_wm_hints_reply(c.xcb(), xcb_icccm_get_wm_hints(c.xcb(), id), &hints, nullptr));
    EXPECT_EQ(hints.input, 0) << "a non-activating panel takes no focus from the window manager";

    // On every desktop: it stays on screen when the user switches.
    Desktop::shared().command({"xdotool", "set_desktop", "1"});
    EXPECT_TRUE(pump([&] { return c.cardinals(c.root(), ewmh->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL) == std::vector<std::uint32_t>{1}; }));
    EXPECT_TRUE(Desktop::shared().window(id)->isOnScreen);
    Desktop::shared().command({"xdotool", "set_desktop", "0"});

    auto term = Desktop::shared().launch({"xterm", "-T", "kestrow above", "-geometry", "80x24+50+50"});
    ASSERT_TRUE(term);
    Desktop::shared().command({"xdotool", "windowactivate", "--sync", std::to_string(term->window)});
    Desktop::shared().command({"xdotool", "windowraise", std::to_string(term->window)});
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
    window->setLevel(window_level::floating);
    EXPECT_TRUE(pump([&] { return hasState(id, ewmh->_NET_WM_STATE_ABOVE); })) << "a mapped window asks the window manager";
    window->setLevel(window_level::normal);
    EXPECT_TRUE(pump([&] { return !hasState(id, ewmh->_NET_WM_STATE_ABOVE); }));
}

TEST_F(KitWindow, AFrameSetByTheKitIsReportedOnceNotTwice) {
    using namespace kit;
    auto panel = makePanel({200, 300, 300, 200}, style_mask::titled | style_mask::resizable);
    auto delegate = std::make_shared<CountingDelegate>();
    panel->setDelegate(delegate);
    panel->orderFront();
    auto id = panel->windowNumber();
    ASSERT_TRUE(pump([&] { return isManaged(id) && Desktop::shared().window(id)->bounds == panel->frame(); }));
    e2e::runLoopFor(0.1);
    delegate->moves = delegate->resizes = 0;

    const Rect frames[] = {{260, 340, 360, 240}, {500, 100, 360, 240}, {500, 100, 200, 150}};
    int expectedMoves = 0, expectedResizes = 0;
    Rect previous = panel->frame();
    for (const auto& frame : frames) {
        SCOPED_TRACE(testing::Message() << frame);
        panel->setFrame(frame);
        expectedMoves += frame.origin != previous.origin;
        expectedResizes += frame.size != previous.size;
        previous = frame;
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
    auto panel = makePanel({200, 300, 300, 200}, style_mask::titled | style_mask::resizable);
    auto delegate = std::make_shared<CountingDelegate>();
    panel->setDelegate(delegate);
    panel->orderFront();
    auto id = panel->windowNumber();
    ASSERT_TRUE(pump([&] { return isManaged(id) && Desktop::shared().window(id)->bounds == panel->frame(); }));
    e2e::runLoopFor(0.1);
    delegate->moves = delegate->resizes = 0;
    // As an animation steps the frame: the echoes of the early steps come back late.
    std::vector<Rect> seen;
    for (int step = 1; step <= 8; ++step) panel->setFrame({200.0 + 10 * step, 300.0 + 5 * step, 300.0 + 4 * step, 200});
    Rect last = panel->frame();
    EXPECT_EQ(delegate->moves, 8);
    EXPECT_EQ(delegate->resizes, 8);
    EXPECT_TRUE(pump([&] {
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
    auto panel = makePanel({200, 300, 300, 200}, style_mask::titled | style_mask::resizable);
    auto delegate = std::make_shared<CountingDelegate>();
    panel->setDelegate(delegate);
    panel->orderFront();
    auto id = panel->windowNumber();
    ASSERT_TRUE(pump([&] { return isManaged(id); }));
    Desktop::shared().command({"xdotool", "windowmove", "--sync", std::to_string(id), "40", "60"});
    EXPECT_TRUE(pump([&] { return delegate->moves > 0; }));
    auto frame = panel->frame();
    EXPECT_EQ(frame.origin, (Point{40, 1000 - 60 - frame.height()}));
    Desktop::shared().command({"xdotool", "windowsize", "--sync", std::to_string(id), "333", "222"});
    EXPECT_TRUE(pump([&] { return delegate->resizes > 0; }));
    EXPECT_EQ(panel->frame().size, (Size{333, 222}));
}

TEST_F(KitWindow, DeleteWindowClosesThroughTheDelegate) {
    using namespace kit;
    auto panel = makePanel({200, 300, 300, 200}, style_mask::titled | style_mask::closable);
    auto delegate = std::make_shared<CountingDelegate>();
    panel->setDelegate(delegate);
    panel->orderFront();
    auto id = panel->windowNumber();
    ASSERT_TRUE(pump([&] { return isManaged(id); }));
    // As the window manager asks a window to close.
    auto& c = Desktop::shared().connection();
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = id;
    e.type = c.atoms().WM_PROTOCOLS;
    e.data.data32[0] = c.atoms().WM_DELETE_WINDOW;
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c.xcb(), 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c.xcb());
    EXPECT_TRUE(pump([&] { return delegate->closes == 1; }));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(pump([&] { return !isManaged(id); }));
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
    Desktop::shared().command({"xdotool", "mousemove", "--sync", "430", std::to_string(top + 20), "click", "1"});
    ASSERT_TRUE(pump([&] { return !view->downs.empty(); }));
    EXPECT_EQ(view->downs.front(), (Point{30, 80}));
}

} // namespace
