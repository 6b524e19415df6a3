/*
 * Checks where a video view puts its picture: first as plain geometry, then in a live view, then
 * in rendered pixels. The geometry tests call static functions that turn bounds, source size and
 * crop into a rectangle with y up. The fixture tests drive one 200 × 100 view through its setters
 * and, for hover and clicks, through a simulated desktop. The last test sends a captured frame
 * through the view's sink and reads colours back from the drawn layers.
 */
#include "CaptureFixture.hpp"

#include "Capture/VideoRenderer.hpp"
#include "kit/app/Window.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <limits>

namespace kestrow::testing {
namespace {

using kit::Rect;
using kit::Size;
using Mode = VideoRenderer::ContentMode;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The ratio is width over height. Fitting ratio 2 into 400 × 100 is limited by the height and
// gives 200 × 100. In the tall rectangle the width is the limit, and y is 20 + (400 - 50) / 2 =
// 195. Filling takes the other limit and overflows evenly, hence x = 10 + (100 - 800) / 2 = -340.
TEST(VideoRendererGeometryTest, AspectRectangles) {
    Rect wide{0, 0, 400, 100};
    Rect tall{10, 20, 100, 400};
    EXPECT_EQ(VideoRenderer::aspectFitRect(2, wide), Rect(100, 0, 200, 100));
    EXPECT_EQ(VideoRenderer::aspectFitRect(2, tall), Rect(10, 195, 100, 50));
    EXPECT_EQ(VideoRenderer::aspectFillRect(2, wide), Rect(0, -50, 400, 200));
    EXPECT_EQ(VideoRenderer::aspectFillRect(2, tall), Rect(-340, 20, 800, 400));
}

// A crop is given in fractions from the top left, while the frame has y up. The crop is fitted
// into the bounds and the whole source is scaled around it. The wide strip has ratio 8 / 2.5 =
// 3.2, so it covers 400 × 125 at y 137.5. The source is then 400 / 0.5 = 800 by 500, x is -0.25 ×
// 800 = -200, and y is 137.5 - 0.5 × 500 = -112.5, as half the source lies below the strip.
TEST(VideoRendererGeometryTest, DisplayFrame) {
    struct Case {
        const char* name;
        Rect bounds;
        Size source;
        CropState crop;
        bool fullSource;
        Mode mode;
        Rect expected;
    } cases[] = {
        {"full crop fits", {0, 0, 400, 400}, {16, 10}, CropState::full(), false, Mode::aspectFit, {0, 75, 400, 250}},
        {"full crop fills", {0, 0, 400, 400}, {16, 10}, CropState::full(), false, Mode::aspectFill,
         {-120, 0, 640, 400}},
        {"top-left quarter", {0, 0, 320, 200}, {16, 10}, CropState(0, 0, 0.5, 0.5), false, Mode::aspectFit,
         {0, -200, 640, 400}},
        {"a wide strip", {0, 0, 400, 400}, {16, 10}, CropState(0.25, 0.25, 0.5, 0.25), false, Mode::aspectFit,
         {-200, -112.5, 800, 500}},
        {"full source ignores the crop", {0, 0, 320, 200}, {16, 10}, CropState(0, 0, 0.5, 0.5), true,
         Mode::aspectFit, {0, 0, 320, 200}},
        {"crop ignores the fill mode", {0, 0, 320, 200}, {16, 10}, CropState(0, 0, 0.5, 0.5), false,
         Mode::aspectFill, {0, -200, 640, 400}},
        {"zero bounds", {0, 0, 0, 0}, {16, 10}, CropState(0, 0, 0.5, 0.5), false, Mode::aspectFit, {0, 0, 0, 0}},
        {"zero source", {0, 0, 320, 200}, {0, 10}, CropState(0, 0, 0.5, 0.5), false, Mode::aspectFit,
         {0, 0, 320, 200}},
        {"non-finite source", {0, 0, 320, 200}, {kNaN, 10}, CropState::full(), false, Mode::aspectFit,
         {0, 0, 320, 200}},
        {"non-finite origin", {kInf, 0, 320, 200}, {16, 10}, CropState::full(), false, Mode::aspectFit,
         {kInf, 0, 320, 200}},
        {"negative height", {0, 0, 320, -1}, {16, 10}, CropState::full(), false, Mode::aspectFit, {0, 0, 320, -1}},
    };
    // Input that gives no usable ratio returns the bounds unchanged, even when these are odd
    // themselves. The infinite origin can be compared because infinity equals itself; a NaN there
    // would not.
    for (const auto& c : cases) {
        EXPECT_EQ(VideoRenderer::displayFrame(c.bounds, c.source, c.crop, c.fullSource, c.mode), c.expected)
            << c.name;
    }
}

class VideoRendererTest : public ::testing::Test {
protected:
    // The main loop outlives a single test, so it is reset on both sides to keep queued work from
    // running in the next one.
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override {
        if (window) window->close();
        kit::MainLoop::main().reset();
    }

    // A borderless window at (100, 100) whose content is the renderer, 200 × 100.
    void showInWindow() {
        // An origin away from zero makes screen and view coordinates differ, so a missing
        // conversion shows up in the hover and click tests.
        window = kit::Window::make({100, 100, 200, 100}, kit::style_mask::borderless);
        window->setContentView(renderer);
        window->orderFront();
        renderer->layoutSubtreeIfNeeded();
    }

    kit::sim::SimDesktop desktop;
    std::shared_ptr<VideoRenderer> renderer = std::make_shared<VideoRenderer>(Rect{0, 0, 200, 100});
    std::shared_ptr<kit::Window> window;
};

TEST_F(VideoRendererTest, StartsBlackClippedAndFitted) {
    EXPECT_EQ(renderer->layer(), &renderer->containerLayer());
    EXPECT_TRUE(renderer->containerLayer().masksToBounds());
    EXPECT_EQ(renderer->containerLayer().backgroundColor(), kit::Color::black());
    EXPECT_EQ(renderer->displayLayer().backgroundColor(), kit::Color::black());
    EXPECT_EQ(renderer->displayLayer().videoGravity(), kit::VideoGravity::resizeAspect);
    ASSERT_EQ(renderer->containerLayer().sublayers().size(), 1u);
    EXPECT_EQ(renderer->containerLayer().sublayers()[0].get(), &renderer->displayLayer());
    EXPECT_EQ(renderer->renderSink()->renderer(), renderer->displayLayer().sampleBufferRenderer());
    EXPECT_EQ(renderer->sourceSize(), Size(16, 10));
    renderer->layout();
    EXPECT_EQ(renderer->displayLayer().frame(), Rect(20, 0, 160, 100));
}

TEST_F(VideoRendererTest, SettersReapplyTheGeometry) {
    // Half the source in each direction fills the view, so the whole picture is 400 × 200 and
    // hangs 100 below the bounds. No layout pass comes before the check: the setter moves the
    // layer itself.
    renderer->setCropState(CropState(0, 0, 0.5, 0.5), {200, 100});
    EXPECT_EQ(renderer->displayLayer().frame(), Rect(0, -100, 400, 200));
    renderer->setCropState(CropState(0, 0, 0.5, 0.5), {0, 50});
    EXPECT_EQ(renderer->sourceSize(), Size(200, 100)) << "an empty size is not taken";

    renderer->setShowsFullSource(true);
    EXPECT_EQ(renderer->displayLayer().frame(), Rect(0, 0, 200, 100));
    EXPECT_TRUE(renderer->needsLayout());
    renderer->setShowsFullSource(false);
    // The full crop has to come back first, because a partial crop makes the fill mode have no
    // effect. A square source then fills 200 × 100 as 200 × 200, with 50 cut off above and below.
    renderer->setCropState(CropState::full(), {100, 100});
    renderer->setContentMode(Mode::aspectFill);
    EXPECT_EQ(renderer->displayLayer().frame(), Rect(0, -50, 200, 200));

    renderer->setFrameSize({100, 100});
    renderer->layout();
    EXPECT_EQ(renderer->containerLayer().frame(), Rect(0, 0, 100, 100));
    EXPECT_EQ(renderer->displayLayer().frame(), Rect(0, 0, 100, 100));
}

TEST_F(VideoRendererTest, ReportsHoverOncePerEntryAndExit) {
    showInWindow();
    std::vector<bool> reports;
    renderer->onHoverChange = [&](bool inside) { reports.push_back(inside); };
    ASSERT_EQ(renderer->trackingAreas().size(), 1u);
    EXPECT_EQ(renderer->trackingAreas()[0]->options(), 0x283u);

    // The window spans 100 to 300 across and 100 to 200 up, so three points are inside and the
    // last is outside. Moves within the view must add no report.
    desktop.hover({150, 150});
    desktop.hover({160, 150});
    desktop.hover({170, 140});
    desktop.hover({500, 500});
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));

    renderer->updateTrackingAreas();
    EXPECT_EQ(renderer->trackingAreas().size(), 1u) << "the old area is replaced";
}

TEST_F(VideoRendererTest, RelaysClicksFromTheTopLeftOnlyWhenAsked) {
    showInWindow();
    kit::Event click;
    click.type = kit::EventType::leftMouseDown;
    // Without a click handler the view turns down the first click on an inactive window and sets
    // up no hand cursor, which would promise a click that goes nowhere.
    EXPECT_FALSE(renderer->acceptsFirstMouse(click));
    renderer->resetCursorRects();
    EXPECT_TRUE(renderer->cursorRects().empty());

    struct Click {
        kit::Point point;
        Size size;
        int count;
    };
    std::vector<Click> clicks;
    renderer->setOnSourceClick([&](kit::Point p, Size s, int n) { clicks.push_back({p, s, n}); });
    EXPECT_TRUE(renderer->acceptsFirstMouse(click));
    desktop.hover({150, 150});
    EXPECT_EQ(desktop.currentCursor(), kit::Cursor::pointingHand()) << "the window rebuilt the cursor rectangles";

    desktop.click({130, 180}, 2);  // 30 pt from the left, 20 pt below the top
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].point, (kit::Point{30, 20}));
    EXPECT_EQ(clicks[0].size, Size(200, 100));
    EXPECT_EQ(clicks[0].count, 2);

    // This event bypasses the desktop, so its window and location are filled in by hand.
    click.clickCount = 0;
    click.window = window.get();
    click.locationInWindow = {10, 90};
    renderer->mouseDown(click);
    EXPECT_EQ(clicks.back().count, 1) << "a click counts at least once";
}

// A 200 × 100 frame whose picture fills (20, 10, 160, 80) in four coloured quarters, with
// green bars around it.
constexpr std::uint32_t kGreen = 0xFF00FF00, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                        kYellow = 0xFFFFFF00, kBlack = 0xFF000000;
// The bars have a colour that the picture lacks, so a renderer that ignored contentRect would show
// green. Four different quarters reveal a flip in either direction as well as a wrong crop.
kit::sim::SimFrame letterboxedFrame() {
    kit::sim::SimFrame f;
    f.width = 200;
    f.height = 100;
    f.paint = [](kit::PixelBuffer& b) {
        b.fill(0, 0, 200, 100, kGreen);
        b.fill(20, 10, 80, 40, kRed);
        b.fill(100, 10, 80, 40, kBlue);
        b.fill(20, 50, 80, 40, kWhite);
        b.fill(100, 50, 80, 40, kYellow);
    };
    f.screenRect = Rect{0, 0, 160, 80};
    f.contentRect = Rect{20, 10, 160, 80};
    return f;
}

std::uint32_t argbAt(cairo_surface_t* image, int x, int y) {
    kit::Color c = kit::pixelAt(image, x, y);
    // Channels arrive as fractions of 1 and are rounded, since cutting off 254.999 would give 254
    // and fail the exact comparison.
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
    return byte(c.alpha) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

class CapturedPixelsTest : public CaptureFixture {};

TEST_F(CapturedPixelsTest, AFrameShowsExactlyItsContentRectangleCroppedAsAsked) {
    auto view = std::make_shared<VideoRenderer>(Rect{0, 0, 200, 100});
    sink = view->renderSink();
    auto* sim = startRunning(windowFilter(160, 80, 1));
    ASSERT_TRUE(sim->pushFrame(letterboxedFrame()));
    settle();

    struct Case {
        const char* name;
        CropState crop;
        // The colour expected at a point of the view (y down).
        std::function<std::uint32_t(int, int)> expected;
    } cases[] = {
        {"whole picture, no bars", CropState::full(),
         [](int x, int y) { return y < 50 ? (x < 100 ? kRed : kBlue) : (x < 100 ? kWhite : kYellow); }},
        {"top-left quarter", CropState(0, 0, 0.5, 0.5), [](int, int) { return kRed; }},
        {"bottom-right quarter", CropState(0.5, 0.5, 0.5, 0.5), [](int, int) { return kYellow; }},
        // The crop fills the middle band; below it the rest of the source runs on, as only
        // the view's bounds clip.
        {"top half in a band", CropState(0, 0, 1, 0.5), [](int x, int y) {
             // The crop has ratio 160 / 40 = 4, so it takes 200 × 50 and starts 25 from the top.
             // Above it the container's black background shows, and from 75 down the lower half of
             // the source.
             if (y < 25) return kBlack;
             if (y < 75) return x < 100 ? kRed : kBlue;
             return x < 100 ? kWhite : kYellow;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setCropState(c.crop, {160, 80});
        cairo_surface_t* image = kit::renderLayerToImage(view->containerLayer());
        ASSERT_EQ(cairo_image_surface_get_width(image), 200);
        // A grid of points, kept 4 px clear of the edges where the filter blends colours.
        for (int y = 2; y < 100; y += 4) {
            for (int x = 2; x < 200; x += 4) {
                // All four lines are skipped in every case, though 25 and 75 matter just for the
                // band. Near x = 100 this drops the points 98 and 102.
                if (std::abs(x - 100) < 4 || std::abs(y - 50) < 4 || std::abs(y - 25) < 4 || std::abs(y - 75) < 4) {
                    continue;
                }
                ASSERT_EQ(argbAt(image, x, y), c.expected(x, y)) << "at " << x << ", " << y;
            }
        }
        cairo_surface_destroy(image);
    }
}

} // namespace
} // namespace kestrow::testing
