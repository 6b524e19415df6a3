/*
 * Drives a pin's panel through a simulated desktop and checks where its frame lands and which
 * frames and scales its controller reports. Tests begin with the fixture's make() or makeShown(),
 * act through the desktop, the panel or the controller, then read the reports gathered on the way.
 * The expected numbers rest on a visible frame of 1440 by 875, margins of 14 and a first frame of
 * (1006, 623, 420, 238), 28 points of whose height lie outside the content.
 */
#include "PinnedWindowControllerFixture.hpp"

#include "kit/app/Workspace.hpp"

namespace {

using namespace kestrow;
using kestrow::testing::PinnedWindowControllerTest;
using kit::Point;
using kit::Rect;
using kit::Size;

using PinnedWindowFrameTest = PinnedWindowControllerTest;

// The drag leaves x at 1006 - 982 = 24, 10 points from the line at 14, so x is pulled there. The y
// of 623 - 200 = 423 is far from both the lower line at 14 and the upper one at 623, so it stays.
TEST_F(PinnedWindowFrameTest, BackgroundDragIsReportedAtEveryStepAndSnapsNearMargins) {
    makeShown();
    // From x 1006 to 10 points right of the left margin line (x 24).
    Point start = pinCentre();
    desktop->drag(start, {start.x - 982, start.y - 200}, 2);
    EXPECT_EQ(panel().frame().origin, (Point{14, 423}));
    // Two drag steps and one snap give at least three reports. This has to be an ASSERT because
    // the check of the last but one entry would otherwise index past a short list.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.back(), panel().frame());
    EXPECT_EQ(scales.back(), 2);
    // The snap happens inside the move's notification: both reports see the snapped frame.
    EXPECT_EQ(reports[reports.size() - 2], panel().frame());
    EXPECT_FALSE(controller->isApplyingSnappedFrame());
}

// 1006 - 973 = 33 is 19 points from the line at 14, just too far to be pulled.
TEST_F(PinnedWindowFrameTest, ADragOutsideTheSnapDistanceStays) {
    makeShown();
    Point start = pinCentre();
    desktop->drag(start, {start.x - 973, start.y - 200}, 1);
    EXPECT_EQ(panel().frame().origin, (Point{33, 423}));
}

TEST_F(PinnedWindowFrameTest, PanelsLargerThanTheVisibleFrameDoNotSnap) {
    makeShown();
    // The limit for this screen is narrower than the 1500 points asked for next, so it is lifted
    // first. The origin (20, 5) lies 6 and 9 points from the lines at 14 and would snap if the
    // frame fitted.
    panel().setContentMaxSize(std::nullopt);
    panel().setFrame({20, 5, 1500, 400});
    EXPECT_EQ(panel().frame().origin, (Point{20, 5}));
}

// The content starts at 420 by 210. Raising the top edge by 50 makes it 260 high and, at ratio 2,
// 520 wide, and the four steps together give a single report.
TEST_F(PinnedWindowFrameTest, UserResizeKeepsTheRatioAndReportsOnlyAtTheEnd) {
    makeShown();
    panel().setFrameOrigin({600, 300});
    reports.clear();
    // The top edge: the origin stays, so no step is a move.
    desktop->dragResize(panel(), kit::Cursor::FramePosition::top, 0, 50, 4);
    kit::Rect content = panel().contentRectForFrameRect(panel().frame());
    EXPECT_DOUBLE_EQ(content.width() / content.height(), 2);
    EXPECT_NEAR(content.height(), 260, 0.5);
    EXPECT_EQ(panel().frame().origin, (Point{600, 300}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], panel().frame());
}

// Changes are compared as shares of the current 420 by 210 content. For 425 by 300 the width grows
// by about 1% and the height by 43%, so the height leads and the width becomes 600; 462 by 231 is
// 10% on both axes.
TEST_F(PinnedWindowFrameTest, WillResizeLetsTheAxisThatChangedMoreLead) {
    make();
    auto& p = panel();
    struct Case {
        const char* name;
        Size proposedContent;
        Size expectedContent;
    } cases[] = {
        {"wider", {520, 215}, {520, 260}},
        {"taller", {425, 300}, {600, 300}},
        {"tie follows the width", {462, 231}, {462, 231}},
        {"tiny stops at the minimum", {50, 20}, {180, 90}},
    };
    for (const auto& c : cases) {
        // windowWillResize takes and returns frame sizes while the table holds content sizes, so
        // each case is converted on the way in and out.
        Size proposed = p.frameRectForContentRect({{0, 0}, c.proposedContent}).size;
        Size result = controller->windowWillResize(p, proposed);
        EXPECT_EQ(p.contentRectForFrameRect({{0, 0}, result}).size, c.expectedContent) << c.name;
    }
}

TEST_F(PinnedWindowFrameTest, ProgrammaticResizeReportsAtOnce) {
    makeShown();
    // 278 high is 250 of content plus 28, which keeps ratio 2 for a width of 500. No drag is under
    // way, so the report does not wait for one to end.
    panel().setFrame({600, 300, 500, 278});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (Rect{600, 300, 500, 278}));
}

TEST_F(PinnedWindowFrameTest, ScaleAndScreenChangesReport) {
    makeShown();
    auto id = desktop->screens()[0].identifier;
    desktop->setScreenScale(id, 1);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(scales.back(), 1);
    reports.clear();
    auto second = desktop->addScreen({1440, 0, 1000, 700}, Rect{1440, 0, 1000, 700}, 2);
    // The panel now covers x 1500 to 1920, wholly on the second screen, and is too far from its
    // margin lines to snap.
    panel().setFrameOrigin({1500, 100});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(scales.back(), 2);
    EXPECT_EQ(panel().screen()->identifier, second);
    // The limits follow the new screen: 672 points high at most.
    EXPECT_EQ(panel().contentMaxSize(), (Size{972, 486}));
}

// The flag is set as soon as the move starts and must stay set until the last step, or a step that
// passes near a margin line could be snapped and cut the animation short.
TEST_F(PinnedWindowFrameTest, MoveToCornerAnimatesThenReports) {
    makeShown();
    controller->move(PinnedWindowPlacement::bottomLeft);
    EXPECT_TRUE(controller->isApplyingSnappedFrame());
    advance(0.08);
    Rect mid = panel().frame();
    EXPECT_LT(mid.minX(), 1006);
    EXPECT_GT(mid.minX(), 14);
    // Steps of the animation are reported but never snapped.
    EXPECT_FALSE(reports.empty());
    advance(0.1);
    kit::MainLoop::main().runUntilIdle();
    EXPECT_EQ(panel().frame(), (Rect{14, 14, 420, 238}));
    EXPECT_FALSE(controller->isApplyingSnappedFrame());
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.back(), panel().frame());
    EXPECT_EQ(reports[reports.size() - 2], panel().frame());
}

// With reduced motion the final frame, the cleared flag and the report are all there when move
// returns, without advancing the clock.
TEST_F(PinnedWindowFrameTest, MoveToCornerWithReduceMotionJumps) {
    makeShown();
    desktop->setReduceMotion(true);
    controller->move(PinnedWindowPlacement::topLeft);
    EXPECT_EQ(panel().frame(), (Rect{14, 623, 420, 238}));
    EXPECT_FALSE(controller->isApplyingSnappedFrame());
    EXPECT_EQ(reports.back(), panel().frame());
}

TEST_F(PinnedWindowFrameTest, MoveToCornerOffEveryScreenUsesTheNearestOne) {
    makeShown();
    panel().setFrameOrigin({3000, 3000});
    desktop->setReduceMotion(true);
    controller->move(PinnedWindowPlacement::bottomRight);
    EXPECT_EQ(panel().frame(), (Rect{1006, 14, 420, 238}));
    // With no screen left there is no frame to place against, so the move leaves the panel alone
    // and reports nothing.
    desktop->removeAllScreens();
    reports.clear();
    controller->move(PinnedWindowPlacement::topLeft);
    EXPECT_EQ(panel().frame(), (Rect{1006, 14, 420, 238}));
    EXPECT_TRUE(reports.empty());
}

// The content grows from 210 to 420 high, so the frame grows from 238 to 448. The top at 638 is
// held and the bottom drops to 190.
TEST_F(PinnedWindowFrameTest, CropKeepsTheTopEdgeAndCentre) {
    makeShown();
    panel().setFrame({500, 400, 420, 238});
    Rect before = panel().frame();
    // Half the width: ratio 1, the content stays 420 wide, 420 high.
    controller->setCropState(CropState(0, 0, 0.5, 1), true);
    Rect after = panel().frame();
    EXPECT_EQ(after.maxY(), before.maxY());
    EXPECT_EQ(after.midX(), before.midX());
    EXPECT_EQ(panel().contentRectForFrameRect(after).size, (Size{420, 420}));
    EXPECT_EQ(panel().contentAspectRatio(), (Size{1, 1}));
    EXPECT_EQ(controller->cropState(), CropState(0, 0, 0.5, 1));
    EXPECT_EQ(controller->viewportCropState(), CropState(0, 0, 0.5, 1));
    EXPECT_EQ(controller->videoRenderer()->cropState(), CropState(0, 0, 0.5, 1));
}

// The frame spans x 1100 to 1520, so it is moved left to 1440 - 420 = 1020. That is 14 points from
// the right line at 1006, which then pulls it in.
TEST_F(PinnedWindowFrameTest, CropThatWouldLeaveTheScreenIsPushedBackThenSnapped) {
    makeShown();
    panel().setFrame({1100, 400, 420, 238});
    reports.clear();
    controller->setCropState(CropState(0, 0, 0.5, 1), true);
    // Pushed back to the screen's edge (x 1020), which lies within the snap distance of
    // the margin line.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(panel().frame(), (Rect{1006, 190, 420, 448}));
}

// Only the ratio changes here; the frame still has its old shape until something resizes it.
TEST_F(PinnedWindowFrameTest, CropWithoutResizingKeepsTheFrame) {
    makeShown();
    Rect before = panel().frame();
    controller->setCropState(CropState(0, 0, 0.5, 1), false);
    EXPECT_EQ(panel().frame(), before);
    EXPECT_EQ(panel().contentAspectRatio(), (Size{1, 1}));
}

TEST_F(PinnedWindowFrameTest, ManualResizeOfACameraPinReportsOnlyAtTheEnd) {
    makeShown(CaptureSourceMetadata::Kind::camera);
    Rect f = panel().frame();
    // The grab point is 5 points inside the bottom right corner, and the drag takes it 40 right
    // and 40 down. The opposite corner, top left, has to stay fixed.
    desktop->mouseDown({f.maxX() - 5, f.minY() + 5});
    EXPECT_TRUE(controller->isPerformingManualResize());
    desktop->dragTo({f.maxX() + 35, f.minY() - 35}, 4);
    // Counted before the button is released, so the one extra report below belongs to the mouse
    // up.
    std::size_t duringDrag = reports.size();
    desktop->mouseUp({f.maxX() + 35, f.minY() - 35});
    EXPECT_FALSE(controller->isPerformingManualResize());
    EXPECT_EQ(panel().frame().maxY(), f.maxY());
    EXPECT_EQ(panel().frame().minX(), f.minX());
    EXPECT_EQ(reports.size(), duringDrag + 1);
    EXPECT_EQ(reports.back(), panel().frame());
}

} // namespace
