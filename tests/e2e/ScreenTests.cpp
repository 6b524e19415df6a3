// Screens, their visible frames and scale, and the pointer, on the real desktop.
#include "support/Desktop.hpp"

#include "kit/x11/Screens.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using e2e::Desktop;

// Relies on the shared desktop being 1600 by 1000 with no strut and no Xft.dpi set, which is why
// the tests below put back what they change.
TEST(Screens, TheVirtualMonitorIsThePrimaryScreen) {
    auto layout = kit::x11::queryScreens(Desktop::shared().connection());
    ASSERT_EQ(layout.monitors.size(), 1u);
    const auto& screen = layout.monitors.front();
    EXPECT_TRUE(screen.isPrimary);
    EXPECT_EQ(screen.frame, (kit::Rect{0, 0, 1600, 1000}));
    EXPECT_EQ(screen.visibleFrame, (kit::Rect{0, 0, 1600, 1000}));
    EXPECT_EQ(screen.backingScaleFactor, 1);
}

TEST(Screens, ADockStrutLeavesTheRestVisible) {
    auto& c = Desktop::shared().connection();
    auto* x = c.xcb();
    // A panel along the top, as a desktop's dock would announce itself.
    xcb_window_t dock = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, dock, c.root(), 0, 0, 1600, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_atom_t type = c.ewmh()->_NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(c.ewmh(), dock, 1, &type);
    // Zeroed, so the other three edges reserve nothing.
    xcb_ewmh_wm_strut_partial_t strut{};
    strut.top = 30;
    strut.top_start_x = 0;
    // The end column is inclusive: 0 to 1599 covers all 1600 pixels.
    strut.top_end_x = 1599;
    xcb_ewmh_set_wm_strut_partial(c.ewmh(), dock, strut);
    xcb_map_window(x, dock);
    xcb_flush(x);
    kit::Rect visible;
    EXPECT_TRUE(e2e::waitUntil([&] {
        // The last value read is kept, so the exact check below reports what the strut led to.
        // With y counted from the bottom, 30 pixels off the top leave a height of 970.
        visible = kit::x11::queryScreens(c).monitors.front().visibleFrame;
        return visible != kit::Rect{0, 0, 1600, 1000};
    }));
    EXPECT_EQ(visible, (kit::Rect{0, 0, 1600, 970})) << "the strut is at the top, so the visible frame keeps y = 0";
    xcb_destroy_window(x, dock);
    xcb_flush(x);
    // Waits for the full frame to return, so that later tests do not meet the strut.
    EXPECT_TRUE(e2e::waitUntil([&] { return kit::x11::queryScreens(c).monitors.front().visibleFrame == kit::Rect{0, 0, 1600, 1000}; }));
}

TEST(Screens, XftDpiSetsTheBackingScale) {
    auto& c = Desktop::shared().connection();
    auto* x = c.xcb();
    // 192 dpi is twice the usual 96, so the scale is 2 and the 1600 by 1000 pixels become 800 by
    // 500 points. The setting is not on the first line, so the lookup has to search for it.
    const char* resources = "Xft.antialias:\t1\nXft.dpi:\t192\n";
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, c.root(), c.atoms().RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        std::strlen(resources), resources);
    xcb_flush(x);
    auto layout = kit::x11::queryScreens(c);
    // Removed before any check, because a failed assertion would otherwise leave the shared
    // desktop scaled.
    xcb_delete_property(x, c.root(), c.atoms().RESOURCE_MANAGER);
    xcb_flush(x);
    EXPECT_EQ(layout.space.scale(), 2);
    ASSERT_FALSE(layout.monitors.empty());
    EXPECT_EQ(layout.monitors.front().backingScaleFactor, 2);
    EXPECT_EQ(layout.monitors.front().frame, (kit::Rect{0, 0, 800, 500}));
    EXPECT_EQ(kit::x11::queryBackingScale(c), 1) << "back to the default once the setting is gone";
}

TEST(Pointer, IsReportedInBottomLeftPoints) {
    auto& desktop = Desktop::shared();
    auto layout = kit::x11::queryScreens(desktop.connection());
    desktop.movePointer(100, 200);
    // X counts y from the top and the kit from the bottom: 1000 - 200 = 800.
    EXPECT_EQ(kit::x11::queryPointer(desktop.connection(), layout.space), (kit::Point{100, 800}));
    desktop.movePointer(1599, 0);
    // The top pixel row, 0, maps to the full height of 1000, not to 999.
    EXPECT_EQ(kit::x11::queryPointer(desktop.connection(), layout.space), (kit::Point{1599, 1000}));
}

} // namespace
