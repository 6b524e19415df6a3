/*
 * Operates the crop editor as a user would, by dragging, tapping, hovering and pressing Return,
 * and checks the crop it hands back. Each test opens the editor through the fixture, which records
 * its cancel and done callbacks, and most read the result by pressing Return. Expected results for
 * handle drags come from CropGeometry, so those checks are about the editor passing the right
 * handle and distance on. The rest covers the dimming, the accessibility labels and the cursors.
 */
#include "WindowViewFixture.hpp"

#include "Windows/CropEditorView.hpp"
#include "Windows/CropGeometry.hpp"

namespace kestrow::testing {
namespace {

using kit::Point;
using kit::Rect;
using kit::ui::AnyView;

// An editor 400 × 300 over a 1600 × 900 source: the source sits at (0, 37.5, 400, 225).
class CropEditorTest : public WindowViewTest {
protected:
    kit::ui::Inspector open(CropState initial) {
        return show(AnyView(CropEditorView({1600, 900}, initial, "Live", false, [this] { ++cancels; },
                                           [this](CropState c) { done.push_back(c); })),
                    {400, 300});
    }
    // Reads the editor's current crop by pressing Return, which must report exactly one. Earlier
    // reports are cleared first, so it can be called repeatedly on one editor. If nothing arrives
    // it returns a default crop, so the test fails without reading an empty vector.
    CropState finish(kit::ui::Inspector& in) {
        done.clear();
        in.pressReturn();
        EXPECT_EQ(done.size(), 1u);
        return done.empty() ? CropState() : done.back();
    }
    int cancels = 0;
    std::vector<CropState> done;
};

void expectCrop(const CropState& c, const CropState& e, const std::string& name) {
    EXPECT_NEAR(c.x(), e.x(), 1e-6) << name;
    EXPECT_NEAR(c.y(), e.y(), 1e-6) << name;
    EXPECT_NEAR(c.width(), e.width(), 1e-6) << name;
    EXPECT_NEAR(c.height(), e.height(), 1e-6) << name;
}

TEST_F(CropEditorTest, DraggingEachHandleResizesFromItsEdges) {
    const Rect source(0, 37.5, 400, 225);
    const CropState start(0.25, 0.25, 0.5, 0.5);
    // The source is drawn 400 wide and 225 high, so 20 / 400 = 0.05 and 22.5 / 225 = 0.1.
    const kit::Size move{20, 22.5};  // 0.05 and 0.1 of the source
    for (CropHandle handle : CropHandle::allCases()) {
        auto in = open(start);
        auto node = in.findLabel(handle.accessibilityName());
        ASSERT_TRUE(node) << handle.accessibilityName();
        Point p = handle.point(CropGeometry::selectionRect(start, source));
        // Grab the handle off its centre, inside its hit target.
        Point from{p.x + 3, p.y + 3};
        // The crop must change by the distance dragged and not jump to the pointer, so the 3 point
        // offset of the grab has no effect. For the top left handle the crop goes from (0.25,
        // 0.25, 0.5, 0.5) to (0.3, 0.35, 0.45, 0.4).
        in.drag(from, {from.x + move.width, from.y + move.height});
        expectCrop(finish(in), CropGeometry::resized(start, handle, move, source), std::string(handle.rawValue()));
    }
}

TEST_F(CropEditorTest, MovingTheSelectionStaysInsideTheSource) {
    auto in = open(CropState(0.25, 0.25, 0.5, 0.5));
    // View y grows downwards, so this pushes far up and to the right. The size is kept and the
    // origin stops at x = 1 - 0.5 = 0.5 and y = 0.
    in.drag({200, 150}, {200 + 10000, 150 - 10000}, 5);
    expectCrop(finish(in), CropState(0.5, 0, 0.5, 0.5), "to the top right");
    // Moves by -10 / 400 = -0.025 and 22.5 / 225 = 0.1 from the clamped place. The overshoot of
    // the first drag must not be carried into the second.
    in.drag({300, 100}, {290, 122.5}, 3);
    expectCrop(finish(in), CropState(0.475, 0.1, 0.5, 0.5), "a small move from the new place");
}

TEST_F(CropEditorTest, ResetCancelAndDone) {
    auto in = open(CropState(0.1, 0.2, 0.3, 0.4));
    in.tap(in.findText("Reset"));
    // Reset changes the crop inside the editor only. It is reported when Done is pressed.
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(kit::ui::Inspector(graph).tooltip(in.findText("Reset")), std::optional<std::string>("Reset Crop"));
    // With the full crop the bottom handle's target covers the bar's upper half, so
    // press low on the buttons.
    auto pressLow = [&](const char* title) {
        Rect f = in.enclosingButton(in.findText(title))->frame;
        in.tap(Point{f.midX(), f.maxY() - 1});
    };
    pressLow("Done");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], CropState::full());
    // Done does not close the editor by itself, so Cancel can still be pressed here. It must call
    // its own callback and leave the done list alone.
    pressLow("Cancel");
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(done.size(), 1u);
    // Escape is not bound to Cancel.
    EXPECT_FALSE(in.pressEscape());
    EXPECT_EQ(cancels, 1);
}

TEST_F(CropEditorTest, DimsExactlyTheSourceOutsideTheSelection) {
    // With the source at y 37.5 to 262.5, the selection starts at x = 0.25 * 400 = 100 and y =
    // 37.5 + 0.25 * 225 = 93.75. The samples at y 20, 280 and 295 lie in the letterbox. The editor
    // draws no picture of its own, so alpha shows the dimming directly.
    auto in = open(CropState(0.25, 0.25, 0.5, 0.5));
    auto image = in.render();
    auto alpha = [&](int x, int y) { return kit::ui::Inspector::pixel(image.get(), x, y).alpha; };
    // Selection (100, 93.75)–(300, 206.25) is clear; the rest of the source dimmed; the
    // letterbox above and below the source is left alone.
    EXPECT_NEAR(alpha(150, 120), 0, 0.01);
    EXPECT_NEAR(alpha(50, 120), 0.58, 0.01);
    EXPECT_NEAR(alpha(150, 60), 0.58, 0.01);
    EXPECT_NEAR(alpha(350, 250), 0.58, 0.01);
    EXPECT_NEAR(alpha(150, 20), 0, 0.01);
    EXPECT_NEAR(alpha(5, 280), 0, 0.01);
    EXPECT_NEAR(alpha(150, 295), 0, 0.01);
}

TEST_F(CropEditorTest, AccessibilityNamesTheEditorAndItsParts) {
    auto in = open(CropState::full());
    for (const char* label : {"Crop editor", "Move crop selection", "Crop mode", "Top left crop handle", "Top crop handle",
                              "Top right crop handle", "leading crop handle", "trailing crop handle", "Bottom left crop handle",
                              "Bottom crop handle", "Bottom right crop handle"})
        EXPECT_TRUE(in.findLabel(label)) << label;
    auto editor = in.findLabel("Crop editor");
    EXPECT_EQ(editor->accessibility()->children, kit::ui::Accessibility::Children::contain);
}

TEST_F(CropEditorTest, HoverSetsTheCursors) {
    auto in = open(CropState(0.25, 0.25, 0.5, 0.5));
    in.hover({200, 150});
    EXPECT_EQ(kit::Cursor::current(), kit::Cursor::openHand());
    // This is the selection's top left corner, where the handle's target overlaps the area that
    // moves the selection. The handle's cursor must win.
    in.hover({100, 93.75});
    EXPECT_EQ(kit::Cursor::current(), kit::Cursor::frameResize(kit::Cursor::FramePosition::topLeft));
    // y 10 is above the source, which starts at 37.5, so the cursor has to go back to the arrow.
    in.hover({20, 10});
    EXPECT_EQ(kit::Cursor::current(), kit::Cursor::arrow());
}

} // namespace
} // namespace kestrow::testing
