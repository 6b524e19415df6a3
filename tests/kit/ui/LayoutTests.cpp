/*
 * Checks where the layout puts views and how large it makes them, without drawing anything. A test
 * gives a tree to a ViewGraph, sets the size on offer and reads back the frame of a labelled view
 * through an Inspector. Frames are in the graph's coordinates, with the origin at the top left and
 * y growing downward. Expected values are worked out by hand where sizes are fixed, while text is
 * compared with other text, so no font measurements are written down.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Inspection.hpp"

#include <gtest/gtest.h>

using namespace kit::ui;
using kit::Color;
using kit::EdgeInsets;
using kit::Rect;

namespace {

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }

    // Lays `root` out in `size` and returns the frame of the view labelled `label`.
    Rect frameOf(AnyView root, kit::Size size, const std::string& label) {
        // A new graph for each call, so no state or earlier size can influence the result.
        auto g = ViewGraph::create();
        g->setRoot(std::move(root));
        g->setSize(size);
        Inspector in(g);
        auto n = in.findLabel(label);
        // A missing label is reported together with the tree, and a null rectangle is returned so
        // that the caller can go on. The ASSERT macros cannot be used here because they return
        // from the function without a value.
        EXPECT_TRUE(n) << label << "\n" << in.dump();
        return n ? n->frame : Rect::null();
    }
};

// A view of known size. The label goes on outside the frame, so looking it up yields the w by h
// area.
AnyView box(const std::string& label, double w, double h) {
    return ColorView(Color::white(0.5)).frame(w, h).accessibilityLabel(label);
}

TEST_F(LayoutTest, StacksFramesAndPadding) {
    struct Case {
        const char* name;
        AnyView root;
        const char* label;
        Rect expected;
    };
    // The offer is 200 by 100, and content smaller than that is centred. In the first case the
    // stack is 10 + 10 + 10 = 30 high, so it starts at (100 - 30) / 2 = 35, and "a" starts at (200
    // - 20) / 2 = 90. With padding, the 100-wide frame starts at 50 and the inset of 8 gives 58. A
    // position names the centre, so (30, 40) less half of 20 by 10 gives (20, 35). An offset view
    // keeps its old place in the stack, so "b" stays at 50.
    Case cases[] = {
        {"vstack centres children and spaces them", VStack(HorizontalAlignment::center, 10, {box("a", 20, 10), box("b", 40, 10)}), "a",
         Rect(90, 35, 20, 10)},
        {"second child follows after spacing", VStack(HorizontalAlignment::center, 10, {box("a", 20, 10), box("b", 40, 10)}), "b",
         Rect(80, 55, 40, 10)},
        {"leading alignment", VStack(HorizontalAlignment::leading, 0, {box("a", 20, 10), box("b", 40, 10)}), "a", Rect(80, 40, 20, 10)},
        {"hstack with spacer pushes to the ends", HStack(VerticalAlignment::center, 0, {box("a", 20, 10), Spacer(), box("b", 30, 10)}), "b",
         Rect(170, 45, 30, 10)},
        {"padding insets the child", box("a", 20, 10).padding(8).frame(100, 100, Alignment::topLeading()), "a", Rect(58, 8, 20, 10)},
        {"infinite frame fills and aligns", box("a", 20, 10).frameMax(Alignment::bottomTrailing()), "a", Rect(180, 90, 20, 10)},
        {"max width clamps the offer", ColorView(Color::white(0)).frame(FrameLimits{{}, {}, 50, {}, {}, {}, {}}).accessibilityLabel("a"), "a",
         Rect(75, 0, 50, 100)},
        {"min width grows a small child's frame", VStack({box("a", 20, 10).frame(FrameLimits{60, {}, {}, {}, {}, {}, Alignment::leading()})}), "a",
         Rect(70, 45, 20, 10)},
        {"overlay is sized to its base", box("base", 40, 20).overlay(ColorView(Color::white(1)).accessibilityLabel("o")), "o", Rect(80, 40, 40, 20)},
        {"offset moves without changing layout", VStack(HorizontalAlignment::center, 0, {box("a", 20, 10).offset(5, 7), box("b", 20, 10)}),
         "b", Rect(90, 50, 20, 10)},
        {"position centres the child at a point", box("a", 20, 10).position(30, 40), "a", Rect(20, 35, 20, 10)},
        {"zstack aligns its children", ZStack(Alignment::topTrailing(), {box("big", 100, 50), box("a", 10, 10)}), "a", Rect(140, 25, 10, 10)},
    };
    for (auto& c : cases) EXPECT_EQ(frameOf(c.root, {200, 100}, c.label), c.expected) << c.name;
}

TEST_F(LayoutTest, FlexibleChildrenShareWhatIsLeft) {
    // The fixed box takes 50 of the 250, and the two colours without a size split the other 200
    // evenly, so "l" starts at 50 and "r" at 150.
    auto root = HStack(VerticalAlignment::center, 0,
                       {box("fixed", 50, 10), ColorView(Color::white(0)).accessibilityLabel("l"), ColorView(Color::white(0)).accessibilityLabel("r")});
    EXPECT_EQ(frameOf(root, {250, 10}, "l"), Rect(50, 0, 100, 10));
    EXPECT_EQ(frameOf(root, {250, 10}, "r"), Rect(150, 0, 100, 10));
}

TEST_F(LayoutTest, FixedSizeAndFittingSizeUseIdealSizes) {
    auto g = ViewGraph::create();
    g->setRoot(HStack(VerticalAlignment::center, 3, {box("a", 28, 28), box("b", 28, 28)}).padding(EdgeInsets{6, 9, 6, 9}).fixedSize());
    // No size has been set on this graph, so the answer comes from the content alone: 77 across
    // and 40 down.
    EXPECT_EQ(g->fittingSize(), (kit::Size{9 + 28 + 3 + 28 + 9, 6 + 28 + 6}));
}

TEST_F(LayoutTest, TextWrapsWithinItsWidthAndHonoursTheLineLimit) {
    std::string longText = "A long line of words that cannot fit in a narrow column";
    auto g = ViewGraph::create();
    g->setRoot(VStack({TextVerbatim(longText).accessibilityLabel("t"), TextVerbatim(longText).lineLimit(1).accessibilityLabel("one")})
                   .frame(120, 300));
    g->setSize({120, 300});
    Inspector in(g);
    Rect wrapped = in.findLabel("t")->frame;
    // The view limited to one line supplies the height of a line. Comparing against it shows that
    // the other text takes more than two lines, whatever the font.
    Rect single = in.findLabel("one")->frame;
    EXPECT_LE(wrapped.width(), 120);
    EXPECT_GT(wrapped.height(), 2 * single.height());
    EXPECT_LE(single.width(), 120);
    // Guards the comparison above, which would mean nothing if a line had no height.
    EXPECT_GT(single.height(), 10);
}

TEST_F(LayoutTest, MonospacedDigitsGiveEqualWidths) {
    auto g = ViewGraph::create();
    // The fixed size lets both texts keep their own width. In a proportional font a 1 is often
    // narrower than an 8, and monospaced digits must remove that difference.
    g->setRoot(VStack({Text("111").monospacedDigit().accessibilityLabel("ones"), Text("888").monospacedDigit().accessibilityLabel("eights")})
                   .fixedSize());
    g->setSize({200, 100});
    Inspector in(g);
    EXPECT_DOUBLE_EQ(in.findLabel("ones")->frame.width(), in.findLabel("eights")->frame.width());
}

TEST_F(LayoutTest, GeometryReaderSeesTheOfferedSize) {
    auto g = ViewGraph::create();
    // The reader is offered all of 200 by 100, so the box is 100 by 25 with its centre at (100,
    // 50). Its origin is therefore (50, 37.5).
    g->setRoot(GeometryReader([](kit::Size s) { return box("g", s.width / 2, s.height / 4).position(s.width / 2, s.height / 2); }));
    g->setSize({200, 100});
    Inspector in(g);
    EXPECT_EQ(in.findLabel("g")->frame, Rect(50, 37.5, 100, 25));
}

TEST_F(LayoutTest, BitmapsScaleToFitWithTheirAspect) {
    // The shared pointer owns the surface and releases it through cairo's own destroy function.
    std::shared_ptr<cairo_surface_t> image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32), cairo_surface_destroy);
    // The width is the tighter limit: 200 / 64 = 3.125 scales 64 by 32 to 200 by 100, which is
    // then centred at y = 50.
    EXPECT_EQ(frameOf(BitmapImage(image).accessibilityLabel("i"), {200, 200}, "i"), Rect(0, 50, 200, 100));
    // At a fixed size the bitmap is not scaled, so it is centred at (200 - 64) / 2 = 68 and (200 -
    // 32) / 2 = 84.
    EXPECT_EQ(frameOf(BitmapImage(image).fixedSize().accessibilityLabel("i"), {200, 200}, "i"), Rect(68, 84, 64, 32));
}

TEST_F(LayoutTest, TrackingSpreadsTheLetters) {
    auto g = ViewGraph::create();
    g->setRoot(VStack({Text("Kestrow").accessibilityLabel("plain"), Text("Kestrow").tracking(2).accessibilityLabel("spread")}).fixedSize());
    g->setSize({300, 100});
    Inspector in(g);
    // Seven letters at 2 points each make 14. The tolerance also admits 12, the result if no space
    // follows the last letter.
    EXPECT_NEAR(in.findLabel("spread")->frame.width() - in.findLabel("plain")->frame.width(), 14, 2);
}

} // namespace
