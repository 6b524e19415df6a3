/*
 * Tests resizing a pin by dragging its edges, first as plain arithmetic and then on a simulated
 * panel. A press is turned into a set of edges, and the new frame is worked out from the frame and
 * pointer at the start of the drag, then held to the ratio, size limits, visible frame and device
 * pixels. The hosting view does this only when manual resizing is switched on and the press is
 * near an edge; other presses drag the whole panel. It also reports the start and end of a resize,
 * sets the edge cursors and reports hovering.
 */
#include "Windows/PinnedWindowHostingView.hpp"

#include "kit/app/Panel.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace kestrow;
using kit::Point;
using kit::Rect;
using kit::Size;
using Metrics = ManualFrameResize::WindowMetrics;

constexpr auto L = PinnedResizeEdges::left();
constexpr auto R = PinnedResizeEdges::right();
constexpr auto T = PinnedResizeEdges::top();
constexpr auto B = PinnedResizeEdges::bottom();

// A 1:1 ratio with sizes from 100 to 800. Passing no visible frame turns off the clamping to the
// screen, so that another limit can be tested alone.
Metrics square(double scale = 2, std::optional<Rect> visible = Rect{0, 0, 1440, 875}) {
    return {Size{1, 1}, Size{100, 100}, Size{800, 800}, scale, visible};
}

TEST(ManualResize, ResizeEdgesWithinGrabDistance) {
    Rect bounds{0, 0, 300, 200};
    // The distance of 32 is inclusive: x 32 grabs the left edge and 32.5 does not. Flipping swaps
    // only top and bottom, because left and right do not depend on the direction of y.
    struct Case {
        const char* name;
        Point point;
        bool flipped;
        PinnedResizeEdges expected;
    } cases[] = {
        {"middle grabs nothing", {150, 100}, true, {}},
        {"left within 32", {32, 100}, true, L},
        {"just past 32 grabs nothing", {32.5, 100}, true, {}},
        {"right", {270, 100}, true, R},
        {"flipped: small y is the top", {150, 10}, true, T},
        {"flipped: large y is the bottom", {150, 190}, true, B},
        {"unflipped: large y is the top", {150, 190}, false, T},
        {"unflipped: small y is the bottom", {150, 10}, false, B},
        {"corner", {5, 5}, true, L | T},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ManualFrameResize::resizeEdges(c.point, bounds, c.flipped), c.expected) << c.name;
    }
    // A narrow view is grabbed from both sides at once.
    EXPECT_EQ(ManualFrameResize::resizeEdges({30, 30}, {0, 0, 60, 60}, true), L | R | T | B);
}

TEST(ManualResize, ResizedFrameKeepsTheOppositeEdgesAndTheRatio) {
    Rect start{400, 300, 200, 200};
    // The start frame's bottom right corner, with y growing upwards. Only the distance from here
    // to the later pointer matters, so the edge cases use it too.
    Point mouse0{600, 300};
    struct Case {
        const char* name;
        // A single edge also keeps the centre of the other axis. Right by 50 gives 250 × 250
        // around the centre y 400, so y = 400 - 125 = 275. For a corner the widths asked for by
        // both axes are averaged and the opposite corner stays: (+40, -40) gives 240, and the top
        // at 500 puts y at 260.
        PinnedResizeEdges edges;
        Point delta;
        // Ratio parts below 1 are raised to 1, so 0.5 by 0.25 counts as 1:1 and not as 2:1.
        Metrics metrics;
        // The visible frame has a 14 point margin. A height of 500 in 800 allows y up to 800 - 14
        // - 500 = 286, so the frame moves down from 300. At 800 × 800 it cannot keep both margins,
        // and the right and top ones win: x = 1000 - 14 - 800 = 186 and y = -14.
        Rect expected;
    } cases[] = {
        {"bottom right by (+40, -40): mean width, top left fixed", R | B, {40, -40}, square(), {400, 260, 240, 240}},
        {"right only", R, {50, 0}, square(), {400, 275, 250, 250}},
        {"left only keeps the right edge", L, {-50, 0}, square(), {350, 275, 250, 250}},
        {"top only keeps the centre and the bottom", T, {0, 30}, square(), {385, 300, 230, 230}},
        {"bottom only keeps the centre and the top", B, {0, -30}, square(), {385, 270, 230, 230}},
        {"stops at the minimum", R, {-180, 0}, square(), {400, 350, 100, 100}},
        {"stops at the maximum", R, {900, 0}, square(2, std::nullopt), {400, 0, 800, 800}},
        {"ratio 2 from the aspect ratio", R, {100, 0}, {Size{2, 1}, Size{100, 50}, Size{800, 400}, 2, std::nullopt},
         {400, 325, 300, 150}},
        {"degenerate aspect components count as 1", R, {100, 0},
         {Size{0.5, 0.25}, Size{100, 100}, Size{800, 800}, 2, std::nullopt}, {400, 250, 300, 300}},
        {"clamped into the visible frame less margins", R | T, {300, 300}, square(2, Rect{0, 0, 1000, 800}),
         {400, 286, 500, 500}},
        {"too large for the visible frame: the far bound wins", R | T, {700, 700}, square(2, Rect{0, 0, 1000, 800}),
         {186, -14, 800, 800}},
    };
    for (const auto& c : cases) {
        Point mouse{mouse0.x + c.delta.x, mouse0.y + c.delta.y};
        EXPECT_EQ(ManualFrameResize::resizedFrame(start, mouse, mouse0, c.edges, c.metrics), c.expected) << c.name;
    }
}

TEST(ManualResize, ResizedFrameRoundsToDevicePixels) {
    // The x of 400.3 is off the pixel grid on purpose, so the origin must be rounded even though
    // its edge is not dragged.
    Rect start{400.3, 300, 200, 200};
    for (double scale : {1.0, 2.0, 3.0}) {
        for (double dx : {0.1, 0.3, 7.77, 13.13}) {
            Rect r = ManualFrameResize::resizedFrame(start, {600 + dx, 300}, {600, 300}, R, square(scale, std::nullopt));
            // A value lies on a device pixel when multiplying it by the scale gives a whole
            // number. The tolerance allows for thirds of a point, which a double cannot hold
            // exactly.
            for (double v : {r.size.width, r.origin.x, r.origin.y}) {
                EXPECT_NEAR(v * scale, std::round(v * scale), 1e-9) << "scale " << scale << " dx " << dx;
            }
        }
    }
    // A scale below 1 counts as 1.
    Rect r = ManualFrameResize::resizedFrame(start, {610.4, 300}, {600, 300}, R, square(0.5, std::nullopt));
    EXPECT_EQ(r.size.width, 210);
}

std::vector<Rect> cursorRects(kit::View& view) {
    // Rebuilding adds rectangles to the view, so the old ones are removed first. Otherwise a
    // second call on the same view would count both sets.
    view.discardCursorRects();
    view.resetCursorRects();
    std::vector<Rect> rects;
    for (const auto& c : view.cursorRects()) rects.push_back(c.rect);
    return rects;
}

TEST(ManualResize, CursorRectsAlongEdgesOfLargeViewsOnly) {
    // The main loop is shared by the whole process, so it is cleared before and after to keep
    // queued work from reaching other tests.
    kit::MainLoop::main().reset();
    auto view = std::make_shared<PinnedWindowHostingView>();
    view->setFrame({0, 0, 300, 200});
    // Flipped: the top strip starts at y 0.
    std::vector<Rect> expected{{0, 0, 32, 14},    {268, 0, 32, 14},   {0, 186, 32, 14},  {268, 186, 32, 14},
                               {32, 0, 236, 14},  {32, 186, 236, 14}, {0, 32, 14, 136},  {286, 32, 14, 136}};
    // Corners are 32 long and 14 deep. The strips fill what is left between them: 300 - 64 = 236
    // along the top and bottom, 200 - 64 = 136 along the sides. The order counts, since the checks
    // below pick out the first and last by index.
    EXPECT_EQ(cursorRects(*view), expected);
    using P = kit::Cursor::FramePosition;
    EXPECT_EQ(view->cursorRects()[0].cursor, kit::Cursor::frameResize(P::topLeft));
    EXPECT_EQ(view->cursorRects()[7].cursor, kit::Cursor::frameResize(P::right));

    // Two corners of 32 take up 64 points and leave nothing for a strip between them, so at 64 in
    // either direction there are no rectangles at all. At 65 one point is left and all eight
    // appear. Cropping turns them off at any size.
    struct Case {
        const char* name;
        Size size;
        bool editing;
        std::size_t count;
    } cases[] = {
        {"64 points wide", {64, 200}, false, 0},
        {"64 points high", {300, 64}, false, 0},
        {"65 × 65", {65, 65}, false, 8},
        {"while cropping", {300, 200}, true, 0},
    };
    for (const auto& c : cases) {
        view->setFrame({{0, 0}, c.size});
        view->setEditingCrop(c.editing);
        EXPECT_EQ(cursorRects(*view).size(), c.count) << c.name;
    }
    kit::MainLoop::main().reset();
}

class ManualResizeOnPanel : public ::testing::Test {
protected:
    // The simulated desktop has to exist before a panel is shown on it. The host gets its callback
    // before it becomes the content view, so no state change is missed.
    void SetUp() override {
        kit::MainLoop::main().reset();
        desktop = std::make_unique<kit::sim::SimDesktop>();
        panel = kit::Panel::make({400, 300, 200, 200}, kit::style_mask::borderless | kit::style_mask::nonactivatingPanel);
        panel->setMovableByWindowBackground(true);
        panel->setContentAspectRatio(Size{1, 1});
        panel->setContentMinSize(Size{100, 100});
        panel->setContentMaxSize(Size{800, 800});
        host = std::make_shared<PinnedWindowHostingView>(kit::ui::AnyView(kit::Color::black()));
        host->onManualResizeStateChange = [this](bool active) { states.push_back(active); };
        panel->setContentView(host);
        panel->orderFront();
    }
    void TearDown() override {
        // Panel and host go before the desktop they were shown on, and the loop is cleared last,
        // so work queued while they are destroyed does not outlive the test.
        panel.reset();
        host.reset();
        desktop.reset();
        kit::MainLoop::main().reset();
    }

    std::unique_ptr<kit::sim::SimDesktop> desktop;
    std::shared_ptr<kit::Panel> panel;
    std::shared_ptr<PinnedWindowHostingView> host;
    std::vector<bool> states;
};

TEST_F(ManualResizeOnPanel, EdgeDragResizesByHandAndReportsStartAndEnd) {
    host->setUsesManualFrameResize(true);
    // Five points inside the right edge at 600 and the bottom edge at 300, so both are grabbed.
    desktop->mouseDown({595, 305});
    EXPECT_EQ(host->activeResizeEdges(), R | B);
    EXPECT_EQ(host->resizeStartWindowFrame(), (Rect{400, 300, 200, 200}));
    EXPECT_EQ(host->resizeStartMouseLocation(), (Point{595, 305}));
    // The drag arrives in four steps, but each frame is worked out from the start values, so steps
    // do not add up rounding errors. The total of (+40, -40) gives 240 × 240 with the top left
    // corner still at (400, 500).
    desktop->dragTo({635, 265}, 4);
    EXPECT_EQ(panel->frame(), (Rect{400, 260, 240, 240}));
    desktop->mouseUp({635, 265});
    EXPECT_FALSE(host->activeResizeEdges());
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST_F(ManualResizeOnPanel, JitterBelowAQuarterPointLeavesTheFrame) {
    host->setUsesManualFrameResize(true);
    int resizes = 0;
    struct Counter : kit::WindowDelegate {
        int* count;
        void windowDidResize(kit::Window&) override { ++*count; }
    };
    auto counter = std::make_shared<Counter>();
    counter->count = &resizes;
    panel->setDelegate(counter);
    desktop->mouseDown({595, 400});
    // 0.2 points is below the quarter point threshold, so the window is not told to resize at all.
    desktop->dragTo({595.2, 400});
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(panel->frame(), (Rect{400, 300, 200, 200}));
    // The distance is now 1 point from the press. The skipped movement is not lost, and exactly
    // one resize follows.
    desktop->dragTo({596, 400});
    EXPECT_EQ(resizes, 1);
    desktop->mouseUp({596, 400});
}

TEST_F(ManualResizeOnPanel, PressAwayFromTheEdgesDragsThePanel) {
    host->setUsesManualFrameResize(true);
    // The press is in the middle, 100 points from every edge, so the panel moves by (30, -20) and
    // keeps its size.
    desktop->drag({500, 400}, {530, 380});
    EXPECT_EQ(panel->frame(), (Rect{430, 280, 200, 200}));
    EXPECT_TRUE(states.empty());
}

TEST_F(ManualResizeOnPanel, WithoutManualResizeAnEdgePressDragsThePanel) {
    EXPECT_FALSE(host->acceptsFirstMouse({}));
    // The press is in the same corner as in the resize test. With manual resizing off, the panel's
    // background dragging takes it and moves the frame by 10.
    desktop->drag({595, 305}, {605, 305});
    EXPECT_EQ(panel->frame(), (Rect{410, 300, 200, 200}));
    EXPECT_TRUE(states.empty());
    host->setUsesManualFrameResize(true);
    // The view takes a first click only while manual resizing is on, so the answer has to change
    // with the setting.
    EXPECT_TRUE(host->acceptsFirstMouse({}));
}

TEST_F(ManualResizeOnPanel, HoverIsReportedThroughTheTrackingArea) {
    std::vector<bool> hovers;
    host->onHoverChange = [&](bool h) { hovers.push_back(h); };
    desktop->hover({500, 400});
    // A second move inside the panel may or may not report again. Only the first and last reports
    // are checked, so either behaviour passes.
    desktop->hover({510, 400});
    desktop->hover({1000, 700});
    ASSERT_FALSE(hovers.empty());
    EXPECT_TRUE(hovers.front());
    EXPECT_FALSE(hovers.back());
    ASSERT_TRUE(host->hoverTrackingArea());
    // Compares the whole option mask, so a single option added or dropped fails the test.
    EXPECT_EQ(host->hoverTrackingArea()->options(), 0x283u);
}

} // namespace
