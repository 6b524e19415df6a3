/*
 * Checks the arithmetic between X pixels, whose y grows downwards from the root's top, and the
 * kit's points, whose y grows upwards from the primary monitor's bottom edge. It also covers the
 * monitor area left over by docks and the scale read from the resource database. All of it is pure
 * calculation on values given in the tables, so monitor layouts can be tried without a display.
 */
#include "kit/x11/ScreenGeometry.hpp"

#include <gtest/gtest.h>

namespace kit::x11 {
// Lets failed expectations print the rectangle's numbers. It must stand in the namespace of
// PixelRect, because GoogleTest finds it by argument-dependent lookup.
void PrintTo(const PixelRect& r, std::ostream* os) { *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}"; }
} // namespace kit::x11

namespace {

using kit::Rect;
using kit::x11::CoordinateSpace;
using kit::x11::PixelRect;
using kit::x11::StrutPartial;

TEST(CoordinateSpace, FlipsAgainstThePrimaryMonitor) {
    struct Case {
        const char* name;
        PixelRect primary;
        double scale;
        PixelRect window;
        Rect expected;
    };
    // x is measured from the primary's left edge and y from its bottom edge to the window's bottom
    // edge, then both are divided by the scale. For the left monitor that is 0 - 1920 = -1920 and
    // 1000 - 1080 = -80; at double scale y is (2000 - 100 - 300) / 2 = 800.
    const Case cases[] = {
        {"top left of the primary", {0, 0, 1600, 1000}, 1, {0, 0, 100, 50}, {0, 950, 100, 50}},
        {"bottom edge of the primary", {0, 0, 1600, 1000}, 1, {10, 900, 100, 100}, {10, 0, 100, 100}},
        {"monitor below the primary goes negative", {0, 0, 1600, 1000}, 1, {0, 1000, 100, 100}, {0, -100, 100, 100}},
        {"primary right of another monitor", {1920, 80, 1600, 1000}, 1, {1920, 80, 1600, 1000}, {0, 0, 1600, 1000}},
        {"left monitor of a primary on the right", {1920, 0, 1600, 1000}, 1, {0, 0, 1920, 1080}, {-1920, -80, 1920, 1080}},
        {"double scale halves points", {0, 0, 3200, 2000}, 2, {200, 100, 400, 300}, {100, 800, 200, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoordinateSpace space(c.primary, c.scale);
        EXPECT_EQ(space.toGlobal(c.window), c.expected);
        // The way back must give the same pixels, so every expected rectangle also serves as
        // input.
        EXPECT_EQ(space.toPixels(c.expected), c.window);
    }
}

// A point has no height to subtract, so y is just 1000 - 200 = 800.
TEST(CoordinateSpace, PointsFlipWithoutHeight) {
    CoordinateSpace space({0, 0, 1600, 1000}, 1);
    EXPECT_EQ(space.toGlobal(100, 200), (kit::Point{100, 800}));
    EXPECT_EQ(space.toGlobal(0, 1000), (kit::Point{0, 0}));
}

TEST(CoordinateSpace, FractionalPointsRoundOutwardsToPixels) {
    CoordinateSpace space({0, 0, 1000, 1000}, 2);
    // The edges are rounded, not the size: x runs from 20.5 to 31.5 pixels and becomes 20 to 32, y
    // runs from 968.5 to 979.5 and becomes 968 to 980. Both sides are thus 12, though 5.5 points
    // are 11 pixels.
    EXPECT_EQ(space.toPixels({10.25, 10.25, 5.5, 5.5}), (PixelRect{20, 968, 12, 12}));
}

TEST(VisibleArea, DockStrutsCutTheMonitorsTheyReach) {
    // The largest signed 32-bit value, as the end of a range that runs far past the root window.
    constexpr std::uint32_t all = 0x7fffffff;
    // Two monitors side by side: left 0..1600, right 1600..3520 (taller), root 3520 x 1200.
    const PixelRect left{0, 0, 1600, 1000}, right{1600, 0, 1920, 1200};
    struct Case {
        const char* name;
        PixelRect monitor;
        std::vector<StrutPartial> struts;
        PixelRect expected;
    };
    // A strut lists its left, right, top and bottom widths, then a start and end for each in that
    // order. Widths count from the root's edges, not the monitor's: a right strut of 1940 begins
    // at 3520 - 1940 = 1580, which leaves the left monitor 1580 - 64 = 1516 pixels beside the left
    // dock.
    const Case cases[] = {
        {"no struts", left, {}, left},
        {"top panel across the left monitor", left, {{0, 0, 30, 0, 0, 0, 0, 0, 0, 1599, 0, 0}}, {0, 30, 1600, 970}},
        {"top panel on the left monitor only leaves the right", right, {{0, 0, 30, 0, 0, 0, 0, 0, 0, 1599, 0, 0}}, right},
        {"bottom dock on the taller monitor", right, {{0, 0, 0, 48, 0, 0, 0, 0, 0, 0, 1600, 3519}}, {1600, 0, 1920, 1152}},
        // The root is taller than the left monitor: a bottom strut of 48 reaches only the right one.
        {"bottom dock measured from the root edge misses the shorter monitor", left,
         {{0, 0, 0, 48, 0, 0, 0, 0, 0, 0, 0, 3519}}, left},
        {"left and right docks", left, {{64, 0, 0, 0, 0, 999, 0, 0, 0, 0, 0, 0}, {0, 1940, 0, 0, 0, 0, 0, 1199, 0, 0, 0, 0}},
         {64, 0, 1516, 1000}},
        {"right dock on the right monitor", right, {{0, 100, 0, 0, 0, 0, 0, 1199, 0, 0, 0, 0}}, {1600, 0, 1820, 1200}},
        {"full-edge strut", left, {{0, 0, 24, 0, 0, all, 0, all, 0, all, 0, all}}, {0, 24, 1600, 976}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::x11::visibleArea(c.monitor, c.struts, 3520, 1200), c.expected);
    }
}

TEST(BackingScale, ComesFromXftDpi) {
    struct Case {
        const char* name;
        const char* resources;
        double expected;
    };
    // The scale is a whole number relative to 96 dpi: 120 is 1.25 times that and stays at 1, 144.5
    // is just over 1.5 times and gives 2. A missing or unreadable value gives 1, and the key must
    // match in full.
    const Case cases[] = {
        {"no database entry", "Xcursor.size:\t24\n", 1},
        {"standard dpi", "Xft.dpi:\t96\n", 1},
        {"double dpi", "Xcursor.theme:\tAdwaita\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},
        {"slightly raised dpi stays at one", "Xft.dpi: 120", 1},
        {"fractional high dpi", "Xft.dpi:\t144.5\n", 2},
        {"garbage", "Xft.dpi:\tlots\n", 1},
        {"another key that starts alike", "Xft.dpix:\t192\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::x11::backingScaleFromResources(c.resources), c.expected);
    }
}

} // namespace
