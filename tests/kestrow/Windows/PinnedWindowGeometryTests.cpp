/*
 * Checks the arithmetic that sizes, places, limits, snaps and moves pin frames, mostly with tables
 * of inputs and exact results. Coordinates grow upwards, so a top placement has the larger y. Most
 * functions get their visible frame as an argument and need no desktop; the two tests that look up
 * a screen build an empty simulated desktop and reset the main loop around it. Recurring numbers
 * are the margin of 14, taken off both sides as 28, and the visible frame of 1440 by 900 or 875.
 */
#include "Windows/PinnedWindowGeometry.hpp"

#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace kestrow;
using namespace kestrow::pinned_geometry;
using kit::Rect;
using kit::Size;

constexpr Rect kVisible{0, 0, 1440, 900};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A ratio is width over height. Unless both sides are finite and positive the result is 1.6, so
// callers can divide by it without meeting zero, a negative or a NaN.
TEST(PinnedWindowGeometry, ValidAspectRatioFallsBackForDegenerateSizes) {
    struct Case {
        const char* name;
        Size size;
        double ratio;
    } cases[] = {
        {"landscape", {1000, 500}, 2},
        {"portrait", {500, 1000}, 0.5},
        {"zero", {0, 0}, 1.6},
        {"zero height", {100, 0}, 1.6},
        {"negative", {-100, 50}, 1.6},
        {"not a number", {kNaN, 50}, 1.6},
        {"infinite", {std::numeric_limits<double>::infinity(), 50}, 1.6},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(validAspectRatio(c.size), c.ratio) << c.name;
}

TEST(PinnedWindowGeometry, PreferredInitialSizeFitsWidthAndHeightBound) {
    struct Case {
        const char* name;
        Size content;
        Rect visible;
        double preferredWidth;
        Size expected;
    } cases[] = {
        {"landscape keeps the preferred width", {1000, 500}, kVisible, 420, {420, 210}},
        {"portrait within the height bound", {500, 1000}, kVisible, 420, {420, 840}},
        {"portrait scaled down to the height bound", {500, 1000}, {0, 0, 1440, 600}, 420, {286, 572}},
        {"unknown size uses ratio 1.6, rounded", {0, 0}, kVisible, 420, {420, 263}},
        {"preferred width below the minimum", {1600, 1000}, kVisible, 100, {180, 113}},
        {"narrow screen limits the width", {1000, 500}, {0, 0, 300, 900}, 560, {272, 136}},
        {"height bound never below 112", {100, 1000}, {0, 0, 1440, 50}, 420, {11, 112}},
        {"dimensions never below 2", {1, 1000}, {0, 0, 1440, 50}, 420, {2, 112}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preferredInitialSize(c.content, c.visible, c.preferredWidth), c.expected) << c.name;
    }
}

// Without a visible frame the answer depends on shared desktop state. The two screens differ in
// visible height, 600 against 2000, so the size shows which one was used: 286 by 572 for the
// first, 420 by 840 for the second.
TEST(PinnedWindowGeometry, PreferredInitialSizeWithoutVisibleFrameUsesTheScreenUnderThePointer) {
    kit::MainLoop::main().reset();
    {
        // Starts with no screens so that the fallback frame can be seen first. Its scope ends
        // before the second reset, so the desktop is destroyed while the loop is still in the
        // state it used.
        kit::sim::SimDesktop desktop(kit::sim::SimDesktop::Empty{});
        // No screen: the default 1440 × 900 frame.
        EXPECT_EQ(preferredInitialSize({500, 1000}, std::nullopt, 420), (Size{420, 840}));
        desktop.addScreen({0, 0, 1440, 900}, Rect{0, 0, 1440, 600});
        desktop.addScreen({1440, 0, 1000, 2000}, Rect{1440, 0, 1000, 2000});
        desktop.setMouseLocation({100, 100});
        EXPECT_EQ(preferredInitialSize({500, 1000}, std::nullopt, 420), (Size{286, 572}));
        desktop.setMouseLocation({1500, 100});
        EXPECT_EQ(preferredInitialSize({500, 1000}, std::nullopt, 420), (Size{420, 840}));
    }
    kit::MainLoop::main().reset();
}

// The right edge gives 1440 - 14 - 400 = 1026 and the top 900 - 14 - 300 = 586. The visible
// frame's own origin counts too: with (100, 50) the bottom right case lands at 100 + 1026 = 1126
// and 50 + 14 = 64. In the 20 point frame, 20 - 28 is negative, so the size stops at 2 and y is 20
// - 14 - 2 = 4.
TEST(PinnedWindowGeometry, PlacementFrameSitsInTheCornerWithinTheMargin) {
    struct Case {
        const char* name;
        PinnedWindowPlacement placement;
        Size windowSize;
        Rect visible;
        Rect expected;
    } cases[] = {
        {"top left", PinnedWindowPlacement::topLeft, {400, 300}, {0, 0, 1440, 900}, {14, 586, 400, 300}},
        {"top right", PinnedWindowPlacement::topRight, {400, 300}, {0, 0, 1440, 900}, {1026, 586, 400, 300}},
        {"bottom left", PinnedWindowPlacement::bottomLeft, {400, 300}, {0, 0, 1440, 900}, {14, 14, 400, 300}},
        {"bottom right", PinnedWindowPlacement::bottomRight, {400, 300}, {100, 50, 1440, 900}, {1126, 64, 400, 300}},
        {"too large is shrunk to the visible frame less margins", PinnedWindowPlacement::topLeft, {2000, 1000},
         {0, 0, 1440, 900}, {14, 14, 1412, 872}},
        {"tiny visible frame leaves at least 2 points", PinnedWindowPlacement::topLeft, {400, 300}, {0, 0, 20, 20},
         {14, 4, 2, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placementFrame(c.placement, c.windowSize, c.visible, 14), c.expected) << c.name;
    }
}

// Each step moves 24 points away from the corner on both axes. Index 2 at the top right gives 1026
// - 48 = 978 and 586 - 48 = 538. The index is taken modulo 6 after negatives are raised to 0, so
// the largest offset is 5 * 24 = 120.
TEST(PinnedWindowGeometry, InitialFrameCascadesInwardAndRepeatsAfterSix) {
    struct Case {
        const char* name;
        PinnedWindowPlacement placement;
        int cascadeIndex;
        Rect expected;
    } cases[] = {
        {"first pin top right", PinnedWindowPlacement::topRight, 0, {1026, 586, 400, 300}},
        {"third pin top right moves left and down", PinnedWindowPlacement::topRight, 2, {978, 538, 400, 300}},
        {"top left moves right and down", PinnedWindowPlacement::topLeft, 1, {38, 562, 400, 300}},
        {"bottom left moves right and up", PinnedWindowPlacement::bottomLeft, 1, {38, 38, 400, 300}},
        {"bottom right moves left and up", PinnedWindowPlacement::bottomRight, 1, {1002, 38, 400, 300}},
        {"index 6 is placed like index 0", PinnedWindowPlacement::topRight, 6, {1026, 586, 400, 300}},
        {"index 7 is offset like index 1", PinnedWindowPlacement::topRight, 7, {1002, 562, 400, 300}},
        {"a negative index counts as 0", PinnedWindowPlacement::topRight, -3, {1026, 586, 400, 300}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(initialFrame({400, 300}, kVisible, c.cascadeIndex, c.placement), c.expected) << c.name;
    }
}

TEST(PinnedWindowGeometry, InitialFrameStaysInsideTheMargins) {
    // On a visible frame barely larger than the panel, the offset would push it past the far
    // margin line; the clamp brings it back.
    Rect visible{0, 0, 450, 350};
    // The offset of 120 would give x 14 + 120 = 134 and y 36 - 120 = -84. The bounds are 450 - 14
    // - 400 = 36 for x and 14 for y.
    EXPECT_EQ(initialFrame({400, 300}, visible, 5, PinnedWindowPlacement::topLeft), (Rect{36, 14, 400, 300}));
    // Too small for the panel at all: the upper bound wins, the panel leaves the lower margin.
    Rect tiny{0, 0, 100, 100};
    // Both sides shrink to 100 - 28 = 72, which fills the space between the margin lines exactly,
    // so 14 is the one origin that fits.
    Rect f = initialFrame({400, 300}, tiny, 0, PinnedWindowPlacement::bottomLeft);
    EXPECT_EQ(f.size, (Size{72, 72}));
    EXPECT_EQ(f.origin, (kit::Point{14, 14}));
}

// The maximum is the largest size of the given ratio within the visible frame less margins: 1412
// by 706 at ratio 2, and 436 by 872 at ratio 0.5, where the height binds first. The minimum is 180
// wide with the height from the ratio, but is lowered to the maximum when that is smaller. Minimum
// never exceeding maximum is what makes clamping between them well defined.
TEST(PinnedWindowGeometry, ResizeLimitsKeepTheRatioInsideTheVisibleFrame) {
    struct Case {
        const char* name;
        Size content;
        Rect visible;
        ResizeLimits expected;
    } cases[] = {
        {"wide source limited by width", {2000, 1000}, kVisible, {{180, 90}, {1412, 706}}},
        {"tall source limited by height", {500, 1000}, kVisible, {{180, 360}, {436, 872}}},
        {"tiny visible frame: minimum follows maximum", {1000, 1000}, {0, 0, 100, 100}, {{72, 72}, {72, 72}}},
        {"degenerate visible frame keeps 2 points", {1000, 1000}, {0, 0, 10, 10}, {{2, 2}, {2, 2}}},
    };
    for (const auto& c : cases) EXPECT_EQ(resizeLimits(c.content, c.visible), c.expected) << c.name;
}

// The axis with the larger relative change leads and the other is derived from the ratio, here 2.
// From 400 by 200, a proposal of 500 by 205 changes by 25% and 2.5%, so the width leads and the
// height is 250. Limits come last and act on the whole size, so the ratio survives: 100 wide
// becomes 180 by 90, not 180 by 50.
TEST(PinnedWindowGeometry, AspectLockedResizeFollowsTheAxisThatChangedMore) {
    ResizeLimits limits{{180, 90}, {1412, 706}};
    struct Case {
        const char* name;
        Size proposed;
        Size current;
        Size expected;
    } cases[] = {
        {"width changed more", {500, 205}, {400, 200}, {500, 250}},
        {"height changed more: width from height", {410, 300}, {400, 200}, {600, 300}},
        {"a tie follows the width", {440, 220}, {400, 200}, {440, 220}},
        {"below the minimum", {100, 200}, {400, 200}, {180, 90}},
        {"above the maximum", {3000, 200}, {400, 200}, {1412, 706}},
        {"from a zero size the change is measured against 1", {0.5, 300}, {0, 0}, {600, 300}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(aspectLockedContentSize(c.proposed, c.current, limits, 2), c.expected) << c.name;
    }
}

// The distance is measured from the frame's origin to where the origin would sit on each line: 14
// on the left and bottom, 1440 - 14 - 300 = 1126 on the right, 875 - 14 - 200 = 661 at the top.
// The limit of 18 is inclusive, so 32 snaps and 33 does not. It works from either side: -4 is also
// 18 away. The axes are handled separately, which is how a corner is reached.
TEST(PinnedWindowGeometry, SnappingPullsOntoNearMarginLines) {
    Rect visible{0, 0, 1440, 875};
    struct Case {
        const char* name;
        Rect frame;
        kit::Point expected;
    } cases[] = {
        {"10 points from the left margin snaps", {24, 400, 300, 200}, {14, 400}},
        {"19 points from the left margin stays", {33, 400, 300, 200}, {33, 400}},
        {"exactly 18 points snaps", {32, 400, 300, 200}, {14, 400}},
        {"right margin", {1120, 400, 300, 200}, {1126, 400}},
        {"bottom margin", {500, 0, 300, 200}, {500, 14}},
        {"top margin", {500, 650, 300, 200}, {500, 661}},
        {"left wins over right on a narrow frame", {10, 400, 0, 200}, {14, 400}},
        {"corner snaps both ways", {20, 5, 300, 200}, {14, 14}},
        {"off the screen to the left snaps back when near", {-4, 400, 300, 200}, {14, 400}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snappedFrame(c.frame, visible, 14, 18).origin, c.expected) << c.name;
    }
    // With a narrow visible frame both lines are near; left and bottom win.
    EXPECT_EQ(snappedFrame({20, 20, 300, 200}, {0, 0, 340, 240}, 14, 18).origin, (kit::Point{14, 14}));
}

// One oversized axis stops the snap on both. The tall frame is only 300 wide and its x of 20 is 6
// points from the left line, yet x is left alone as well.
TEST(PinnedWindowGeometry, FramesLargerThanTheVisibleFrameNeverSnap) {
    Rect visible{0, 0, 1440, 875};
    Rect wide{20, 100, 1500, 200};
    Rect tall{20, 5, 300, 900};
    EXPECT_EQ(snappedFrame(wide, visible, 14, 18), wide);
    EXPECT_EQ(snappedFrame(tall, visible, 14, 18), tall);
}

// The top is y plus height: 400 + 228 = 628, so a height of 328 puts the bottom at 300. The centre
// at 700 puts a 200 wide frame at x 600. The result is then moved, not shrunk, into the visible
// frame: in the last case the centre of 1320 asks for x 1120, but 1440 - 400 = 1040 is the
// furthest right that fits. No margin is applied here; snapping is a separate function.
TEST(PinnedWindowGeometry, CropResizeKeepsTopAndCentreInsideTheVisibleFrame) {
    Rect visible{0, 0, 1440, 875};
    struct Case {
        const char* name;
        Rect current;
        Size newSize;
        Rect expected;
    } cases[] = {
        {"top edge and centre stay", {500, 400, 400, 228}, {400, 328}, {500, 300, 400, 328}},
        {"narrower keeps the centre", {500, 400, 400, 228}, {200, 128}, {600, 500, 200, 128}},
        {"pushed back at the bottom without margin", {500, 10, 400, 228}, {400, 428}, {500, 0, 400, 428}},
        {"pushed back at the right without margin", {1200, 400, 240, 200}, {400, 200}, {1040, 400, 400, 200}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frameKeepingTopAndCentre(c.current, c.newSize, visible), c.expected) << c.name;
    }
}

// Overlap is compared by area: x 900 to 1200 covers 100 points of the first screen and 200 of the
// second. Ties go to the lower index, which keeps the choice stable. In the last case both screens
// touch the rectangle, so a bare gap between edges would tie and pick the first; the expected
// answer is the second. An empty list gives no index, which callers must handle.
TEST(PinnedWindowGeometry, ScreenContainingMostPrefersOverlapThenNearness) {
    std::vector<Rect> screens{{0, 0, 1000, 800}, {1000, 0, 1000, 800}};
    struct Case {
        const char* name;
        Rect rect;
        std::vector<Rect> frames;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"no screens", {0, 0, 10, 10}, {}, std::nullopt},
        {"most overlap wins", {900, 100, 300, 100}, screens, 1},
        {"equal overlap: the earlier screen", {900, 100, 200, 100}, screens, 0},
        {"no overlap, single screen", {5000, 5000, 10, 10}, {{0, 0, 1000, 800}}, 0},
        {"no overlap: the nearest screen", {2100, 100, 50, 50}, screens, 1},
        {"no overlap at equal distance: the earlier screen", {900, 900, 200, 100}, screens, 0},
        {"touching edges are no overlap: the nearest", {1000, 800, 100, 100}, screens, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(screenIndexContainingMost(c.rect, c.frames), c.expected) << c.name;
}

// Screens are looked up anew on each call, so adding screens or moving the pointer changes the
// answer at once. The pointer at (5000, 5000) is on neither screen, and the one added first is
// then used as the main one.
TEST(PinnedWindowGeometry, ActiveScreenIsUnderThePointerElseMainElseNone) {
    kit::MainLoop::main().reset();
    {
        kit::sim::SimDesktop desktop(kit::sim::SimDesktop::Empty{});
        // With no screens the result is empty, so it must be tested before it is dereferenced.
        EXPECT_FALSE(activeScreen());
        auto first = desktop.addScreen({0, 0, 1000, 800});
        auto second = desktop.addScreen({1000, 0, 1000, 800});
        desktop.setMouseLocation({1500, 400});
        EXPECT_EQ(activeScreen()->identifier, second);
        desktop.setMouseLocation({5000, 5000});
        EXPECT_EQ(activeScreen()->identifier, first);
    }
    kit::MainLoop::main().reset();
}

} // namespace
