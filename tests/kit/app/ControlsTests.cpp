/*
 * Lays out, clicks and renders controls, then compares frames, click counts and pixels with values
 * worked out by hand. The fixture owns a simulated desktop and resets the shared main loop around
 * each test, so queued work does not carry over. Layout tests set a stack's frame before asking it
 * to lay out its subtree. Pointer tests send screen coordinates through the desktop to a window
 * that has been ordered front, and drawing tests read back single pixels.
 */
#include "kit/app/Button.hpp"
#include "kit/app/ImageView.hpp"
#include "kit/app/Label.hpp"
#include "kit/app/StackView.hpp"
#include "kit/app/Symbols.hpp"
#include "kit/app/VisualEffectView.hpp"
#include "kit/app/Window.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

namespace {

using kit::Rect;
using kit::Size;

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }
    kit::sim::SimDesktop desktop;
};

// Reports a constant intrinsic size, so the expected stack frames follow from arithmetic alone and
// not from font metrics.
class Fixed : public kit::View {
public:
    explicit Fixed(Size s) : size_(s) {}
    std::optional<Size> intrinsicContentSize() const override { return size_; }

private:
    Size size_;
};

TEST_F(ControlsTest, StacksPlaceInOrderWithSpacingInsetsAndSkipHiddenViews) {
    auto column = std::make_shared<kit::StackView>(kit::StackOrientation::vertical);
    column->setSpacing(10);
    column->setAlignment(kit::StackAlignment::leading);
    // The order is top, left, bottom, right: the first view lands at x 6, y 5, and the fitting
    // size grows by 6 + 8 across and 5 + 7 down.
    column->setEdgeInsets({5, 6, 7, 8});
    auto a = std::make_shared<Fixed>(Size{100, 20});
    auto hidden = std::make_shared<Fixed>(Size{300, 300});
    auto b = std::make_shared<Fixed>(Size{40, 30});
    column->addArrangedSubview(a);
    column->addArrangedSubview(hidden);
    column->addArrangedSubview(b);
    hidden->setHidden(true);

    // Only visible views count, and they share a single gap: 100 + 14 = 114 wide, 20 + 10 + 30 +
    // 12 = 72 high. Counting the hidden 300 × 300 view would change both numbers.
    EXPECT_EQ(column->fittingSize(), (Size{100 + 6 + 8, 20 + 10 + 30 + 5 + 7}));
    column->setFrame({{0, 0}, column->fittingSize()});
    column->layoutSubtreeIfNeeded();
    EXPECT_EQ(a->frame(), Rect(6, 5, 100, 20));
    EXPECT_EQ(b->frame(), Rect(6, 35, 40, 30)) << "the hidden view takes no room";

    auto row = std::make_shared<kit::StackView>(kit::StackOrientation::horizontal);
    row->setSpacing(12);
    row->setAlignment(kit::StackAlignment::center);
    auto icon = std::make_shared<Fixed>(Size{28, 28});
    auto text = std::make_shared<Fixed>(Size{50, 10});
    row->addArrangedSubview(icon);
    row->addArrangedSubview(text);
    row->setFrame({{0, 0}, row->fittingSize()});
    row->layoutSubtreeIfNeeded();
    // x is the icon's width plus the spacing, 28 + 12 = 40; y centres 10 in the row's height of
    // 28, (28 - 10) / 2 = 9.
    EXPECT_EQ(text->frame(), Rect(40, 9, 50, 10)) << "centred across the row";
}

TEST_F(ControlsTest, ButtonRunsItsActionOnlyWhenEnabledAndShown) {
    auto w = kit::Window::make({0, 0, 200, 100}, kit::style_mask::borderless);
    auto button = std::make_shared<kit::Button>(Rect{10, 10, 100, 24});
    int clicks = 0;
    button->setAction([&] { ++clicks; });
    w->contentView()->addSubview(button);
    w->orderFront();
    desktop.click({50, 20});
    EXPECT_EQ(clicks, 1);
    button->setEnabled(false);
    desktop.click({50, 20});
    EXPECT_EQ(clicks, 1);
    button->setEnabled(true);
    // The press lands on the button and the release lands inside the window but past the button's
    // frame, which ends at x 110, y 34.
    desktop.drag({50, 20}, {190, 90}, 2);
    EXPECT_EQ(clicks, 1) << "released outside: no click";
    button->setHidden(true);
    // The button is enabled again by now, so being hidden is the only thing that can stop this
    // direct call.
    button->performClick();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, UnknownSymbolIsAnEmptyImage) {
    kit::ImageView known({0, 0, 28, 28});
    known.setSymbolName("macwindow.badge.plus");
    known.setSymbolConfiguration(22, kit::FontWeight::medium);
    EXPECT_TRUE(known.hasImage());
    kit::ImageView unknown({0, 0, 28, 28});
    unknown.setSymbolName("no.such.symbol");
    EXPECT_FALSE(unknown.hasImage());

    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 28, 28);
    auto* cr = cairo_create(surface);
    EXPECT_FALSE(kit::drawSymbol(cr, "no.such.symbol", {0, 0, 28, 28}, kit::Color::black()));
    unknown.draw(cr);
    // Cairo may hold back drawing, so flush before the pixels are read directly.
    cairo_surface_flush(surface);
    bool anyInk = false;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x) anyInk = anyInk || kit::pixelAt(surface, x, y).alpha > 0;
    EXPECT_FALSE(anyInk);
    // Drawn on the same surface, which was just shown to be blank. anyInk is still false here, so
    // it can turn true only through this call.
    known.draw(cr);
    cairo_surface_flush(surface);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x) anyInk = anyInk || kit::pixelAt(surface, x, y).alpha > 0;
    EXPECT_TRUE(anyInk);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST_F(ControlsTest, EffectViewWithRoundedLayerRendersInsideItsCorners) {
    auto w = kit::Window::make({0, 0, 100, 60}, kit::style_mask::borderless);
    // A see-through window leaves nothing behind the rounded corner, so alpha 0 at pixel (0, 0)
    // shows the layer's mask at work.
    w->setOpaque(false);
    w->setBackgroundColor(kit::Color::clear());
    auto effect = std::make_shared<kit::VisualEffectView>();
    effect->setMaterial(kit::Material::popover);
    effect->setWantsLayer(true);
    effect->layer()->setCornerRadius(15);
    effect->layer()->setCornerCurve(kit::CornerCurve::continuous);
    effect->layer()->setMasksToBounds(true);
    w->setContentView(effect);
    auto* image = desktop.render(*w);
    EXPECT_EQ(kit::pixelAt(image, 0, 0).alpha, 0);
    EXPECT_GT(kit::pixelAt(image, 50, 30).alpha, 0.9);
    // The rendered surface belongs to the caller, who must destroy it.
    cairo_surface_destroy(image);
}

TEST_F(ControlsTest, LabelSizesToItsText) {
    kit::Label short_("Hi");
    kit::Label long_("A much longer line of text");
    EXPECT_GT(long_.intrinsicContentSize()->width, short_.intrinsicContentSize()->width);
    // Changing the font after construction must change the reported size too; short_ keeps its
    // default font for comparison.
    long_.setFont(kit::Font::system(22, kit::FontWeight::semibold));
    EXPECT_GT(long_.intrinsicContentSize()->height, short_.intrinsicContentSize()->height);
}

} // namespace

namespace {

TEST(StackViewSqueeze, ViewsWithoutAFixedSizeGiveWayLastFirst) {
    auto row = std::make_shared<kit::StackView>(kit::StackOrientation::horizontal);
    row->setSpacing(10);
    struct Fixed2 : kit::View {
        explicit Fixed2(kit::Size s) : size(s) {}
        std::optional<kit::Size> intrinsicContentSize() const override { return size; }
        kit::Size size;
    };
    auto icon = std::make_shared<Fixed2>(kit::Size{28, 28});
    // Pins the icon's size. The other two views only report an intrinsic size, which leaves them
    // open to squeezing.
    icon->setFixedSize(kit::Size{28, 28});
    auto first = std::make_shared<Fixed2>(kit::Size{100, 20});
    auto last = std::make_shared<Fixed2>(kit::Size{100, 20});
    row->addArrangedSubview(icon);
    row->addArrangedSubview(first);
    row->addArrangedSubview(last);
    // The views want 28 + 10 + 100 + 10 + 100 = 248 and get 208. The missing 40 comes wholly out
    // of the last view, 100 - 40 = 60, before the first one gives up anything.
    row->setFrame({0, 0, 28 + 10 + 100 + 10 + 60, 30});
    row->layoutSubtreeIfNeeded();
    EXPECT_EQ(icon->frame().width(), 28);
    EXPECT_EQ(first->frame().width(), 100);
    EXPECT_EQ(last->frame().width(), 60);
}

} // namespace
