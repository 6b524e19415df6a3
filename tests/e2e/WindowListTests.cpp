// The window list and shareable content, read from a desktop with real X clients.
#include "support/Desktop.hpp"

#include "kit/x11/ShareableContent.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace {

using e2e::Desktop;

// Where xwininfo (not the kit) says the window is, in global bottom-left points.
kit::Rect independentBounds(xcb_window_t window) {
    // The command runs with this desktop's DISPLAY. If it fails, its output holds no fields and
    // all four numbers below become -1, so the caller's comparison fails instead of the helper
    // throwing.
    auto info = Desktop::shared().command({"xwininfo", "-id", std::to_string(window)}).output;
    auto field = [&](const char* name) {
        std::smatch m;
        // Matches lines such as "Absolute upper-left X:  40". The optional minus sign keeps
        // windows that hang off the left or top edge readable.
        std::regex re(std::string(name) + ":\\s+(-?\\d+)");
        return std::regex_search(info, m, re) ? std::stoi(m[1]) : -1;
    };
    int x = field("Absolute upper-left X"), y = field("Absolute upper-left Y");
    int w = field("Width"), h = field("Height");
    // xwininfo counts y downwards from the top, while the kit's rectangles count up from the
    // bottom, so the bottom edge is flipped. On a desktop 1000 high, a window at y 60 with height
    // 150 gets 1000 - 210 = 790.
    return {static_cast<double>(x), static_cast<double>(Desktop::shared().height() - (y + h)), static_cast<double>(w),
            static_cast<double>(h)};
}

// One client to start and what both listings must say about it. The title is set through argv,
// while the owner name and identifier come from the client itself.
struct ClientCase {
    const char* name;
    std::vector<std::string> argv;
    const char* title;
    const char* ownerName;
    const char* applicationIdentifier;
};

TEST(WindowList, NamesRealClientsWithPidTitleAndBounds) {
    const ClientCase cases[] = {
        {"xterm", {"xterm", "-T", "kestrow term", "-geometry", "60x10+40+60"}, "kestrow term", "XTerm", "xterm"},
        {"xclock", {"xclock", "-title", "kestrow clock", "-geometry", "120x120+500+60"}, "kestrow clock", "XClock", "xclock"},
        {"xeyes", {"xeyes", "-title", "kestrow eyes", "-geometry", "150x100+700+60"}, "kestrow eyes", "XEyes", "xeyes"},
        {"xlogo", {"xlogo", "-title", "kestrow logo", "-geometry", "200x150+900+60"}, "kestrow logo", "XLogo", "xlogo"},
    };
    auto& desktop = Desktop::shared();
    std::vector<e2e::Client> clients;
    // Clients start one at a time and launch() waits for each window, so the stacking order
    // checked further down follows the order of the table.
    for (const auto& c : cases) {
        auto client = desktop.launch(c.argv);
        ASSERT_TRUE(client) << c.name << " did not show a window";
        clients.push_back(*client);
    }
    // Both lists are read only after every client is up, and nothing is restacked in between, so
    // they can be compared with each other.
    auto windows = desktop.windows();
    auto content = kit::x11::shareableWindows(desktop.connection(), desktop.space());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto w = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.window == clients[i].window; });
        ASSERT_NE(w, windows.end());
        EXPECT_EQ(w->processID, clients[i].pid);
        EXPECT_EQ(w->title, cases[i].title);
        EXPECT_EQ(w->ownerName, cases[i].ownerName);
        EXPECT_EQ(w->applicationIdentifier, cases[i].applicationIdentifier);
        EXPECT_EQ(w->layer, 0);
        EXPECT_EQ(w->alpha, 1.0);
        EXPECT_TRUE(w->isOnScreen);
        // The expected value comes from a separate program, so an error in the kit's own
        // coordinate conversion cannot cancel itself out.
        EXPECT_EQ(w->bounds, independentBounds(w->window));

        auto s = std::find_if(content.begin(), content.end(), [&](const auto& s) { return s.windowID == clients[i].window; });
        ASSERT_NE(s, content.end());
        EXPECT_EQ(s->title, cases[i].title);
        ASSERT_TRUE(s->owningApplication);
        EXPECT_EQ(s->owningApplication->processID, clients[i].pid);
        EXPECT_EQ(s->owningApplication->applicationName, cases[i].ownerName);
        EXPECT_EQ(s->owningApplication->bundleIdentifier, cases[i].applicationIdentifier);
        EXPECT_EQ(s->frame, w->bounds);
    }
    // Front to back: the last one started is in front.
    auto position = [&](xcb_window_t window) {
        // The index in the list is the depth, 0 being frontmost. A window that is not listed gets
        // the list's size and so counts as behind all others.
        return std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.window == window; }) - windows.begin();
    };
    EXPECT_LT(position(clients[3].window), position(clients[0].window));
    desktop.command({"xdotool", "windowactivate", "--sync", std::to_string(clients[0].window)});
    ASSERT_TRUE(e2e::waitUntil([&] {
        // The list is read again on each try because the stacking may change after the command
        // returns. position() captures `windows` by reference and so sees the new list.
        windows = desktop.windows();
        return position(clients[0].window) < position(clients[3].window);
    }));
}

TEST(WindowList, ReportsOpacityAboveAndOtherDesktops) {
    auto& desktop = Desktop::shared();
    auto client = desktop.launch({"xlogo", "-title", "kestrow states", "-geometry", "100x100+300+300"});
    ASSERT_TRUE(client);
    auto id = std::to_string(client->window);
    // Opacity is a 32-bit fraction of 0xFFFFFFFF, so 2147483647 is just under one half. The check
    // below therefore allows a tolerance of 0.001 around 0.5.
    desktop.command({"xprop", "-id", id, "-f", "_NET_WM_WINDOW_OPACITY", "32c", "-set", "_NET_WM_WINDOW_OPACITY", "2147483647"});
    // As a pager would ask the window manager.
    auto& c = desktop.connection();
    xcb_ewmh_request_change_wm_state(c.ewmh(), c.screenNumber(), client->window, XCB_EWMH_WM_STATE_ADD,
                                     c.ewmh()->_NET_WM_STATE_ABOVE, XCB_NONE, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    // xcb buffers requests, so without the flush the state change could sit in this process while
    // the loop below waits for it.
    xcb_flush(c.xcb());
    // The opacity and the state travel by different routes and may land in either order, so the
    // loop waits for one reading that shows both.
    EXPECT_TRUE(e2e::waitUntil([&] {
        auto w = desktop.window(client->window);
        return w && std::abs(w->alpha - 0.5) < 0.001 && w->layer == kit::x11::kFloatingLayer;
    }));

    // Desktops are numbered from 0, so this is the second one. The window must stay in the kit's
    // answer and only stop being on screen.
    desktop.command({"xdotool", "set_desktop_for_window", id, "1"});
    EXPECT_TRUE(e2e::waitUntil([&] {
        auto w = desktop.window(client->window);
        return w && !w->isOnScreen;
    }));
}

} // namespace
