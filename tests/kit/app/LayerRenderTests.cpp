/*
 * Builds small layer trees, renders each one to a Cairo image and samples pixels well away from
 * antialiased edges. Layer frames are y up while image rows run down, so for a root of height h a
 * point at y shows up near row h - y. Exact alpha 0 stands for nothing drawn, and colours are
 * compared within a tolerance. One test renders nothing and follows a redraw request up the tree
 * instead.
 */
#include "kit/app/Layer.hpp"
#include "kit/app/View.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kit::Color;
using kit::Layer;
using kit::Rect;

// Owns the rendered surface and destroys it at the end of the scope, even if an assertion returns
// early. Tests build it in place and never copy it, so the surface is destroyed once.
struct Image {
    cairo_surface_t* surface;
    ~Image() { cairo_surface_destroy(surface); }
    Color at(int x, int y) const { return kit::pixelAt(surface, x, y); }
};

// Each channel, alpha included, must be closer than the tolerance. The default 0.02 allows about
// five steps of an 8-bit channel for rounding.
bool near(Color a, Color b, double tolerance = 0.02) {
    return std::abs(a.red - b.red) < tolerance && std::abs(a.green - b.green) < tolerance &&
           std::abs(a.blue - b.blue) < tolerance && std::abs(a.alpha - b.alpha) < tolerance;
}

const Color red = Color::rgba(1, 0, 0);
const Color blue = Color::rgba(0, 0, 1);

// Frames are y up: a sublayer reaching below and left of a clipping root shows only the
// part inside the root, at the root's bottom left.
TEST(LayerRender, SublayerAtNegativeOriginIsClippedAndPlacedYUp) {
    auto root = Layer::make();
    root->setFrame({0, 0, 100, 100});
    root->setBackgroundColor(red);
    root->setMasksToBounds(true);
    auto sub = Layer::make();
    sub->setFrame({-50, -150, 100, 200});
    sub->setBackgroundColor(blue);
    root->addSublayer(sub);

    Image image{kit::renderLayerToImage(*root)};
    // The sublayer spans y -150…50 (y up), x -50…50: the root's bottom-left quarter.
    struct Case {
        const char* where;
        int x, y;  // image pixels, y down
        Color expected;
    } cases[] = {
        {"bottom left is the sublayer", 10, 90, blue},
        {"top left is the root", 10, 10, red},
        {"bottom right is the root", 90, 90, red},
        {"just above the sublayer's top edge", 10, 48, red},
        {"just below the sublayer's top edge", 10, 52, blue},
    };
    // Row 90 is near y 10, inside the sublayer's span. Rows 48 and 52 lie on either side of its
    // top edge at y 50, so a vertical shift of a few pixels would fail here.
    for (const auto& c : cases) {
        EXPECT_TRUE(near(image.at(c.x, c.y), c.expected)) << c.where;
    }
}

TEST(LayerRender, RoundedMaskCutsCornersAndOpacityBlendsTheGroup) {
    auto root = Layer::make();
    root->setFrame({0, 0, 100, 100});
    root->setBackgroundColor(red);
    root->setCornerRadius(30);
    root->setCornerCurve(kit::CornerCurve::continuous);
    root->setMasksToBounds(true);
    auto child = Layer::make();
    // Fills the whole root and has no radius of its own, so a clear corner proves that the root's
    // mask cuts its sublayers and not just its own background.
    child->setFrame({0, 0, 100, 100});
    child->setBackgroundColor(blue);
    child->setOpacity(0.5);
    root->addSublayer(child);

    Image image{kit::renderLayerToImage(*root)};
    EXPECT_EQ(image.at(1, 1).alpha, 0) << "corner outside the rounded mask";
    EXPECT_EQ(image.at(98, 98).alpha, 0);
    // Half-opaque blue over solid red gives 0.5 of each at full alpha.
    auto middle = image.at(50, 50);
    EXPECT_TRUE(near(middle, Color::rgba(0.5, 0, 0.5), 0.03)) << middle.red << " " << middle.blue;
}

TEST(LayerRender, HiddenLayersAndRemovedSublayersDrawNothing) {
    auto root = Layer::make();
    // The root gets no background, so any alpha in the image would have to come from a or b.
    root->setFrame({0, 0, 10, 10});
    auto a = Layer::make();
    a->setFrame({0, 0, 10, 10});
    a->setBackgroundColor(red);
    a->setHidden(true);
    auto b = Layer::make();
    b->setFrame({0, 0, 10, 10});
    b->setBackgroundColor(blue);
    root->addSublayer(a);
    root->addSublayer(b);
    // The local pointer keeps b alive after it leaves the tree, so its cleared superlayer can be
    // checked. The hidden layer stays in the tree and is the one sublayer left.
    b->removeFromSuperlayer();
    EXPECT_EQ(b->superlayer(), nullptr);
    ASSERT_EQ(root->sublayers().size(), 1u);

    Image image{kit::renderLayerToImage(*root)};
    EXPECT_EQ(image.at(5, 5).alpha, 0);
}

TEST(LayerRender, NeedsDisplayReachesTheRootsHost) {
    auto root = Layer::make();
    auto mid = Layer::make();
    auto leaf = Layer::make();
    root->addSublayer(mid);
    mid->addSublayer(leaf);
    int calls = 0;
    // Only the root has a callback, so the leaf's request must climb two levels, and it must
    // arrive exactly once.
    root->onNeedsDisplay = [&] { ++calls; };
    leaf->setNeedsDisplay();
    EXPECT_EQ(calls, 1);
}

// Own drawing gets a y-down context at the layer's top-left, so a mark at the top of
// the content lands at the top of the image.
class TopStripe : public Layer {
public:
    // Marks the first 10 units from the context's origin, so the side on which the mark appears
    // reveals the direction of y.
    void draw(cairo_t* cr) const override {
        cairo_rectangle(cr, 0, 0, bounds().width(), 10);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_fill(cr);
    }
};

TEST(LayerRender, OwnContentDrawsYDownFromTheTop) {
    auto root = Layer::make();
    root->setFrame({0, 0, 40, 40});
    auto stripe = std::make_shared<TopStripe>();
    stripe->setFrame({0, 20, 40, 20});  // upper half, y up
    root->addSublayer(stripe);
    Image image{kit::renderLayerToImage(*root)};
    // The layer covers rows 0 to 20. Row 5 is in the stripe, row 15 is in the layer below it, and
    // row 30 is outside the layer. A y-up context would have put the stripe on row 15 instead.
    EXPECT_TRUE(near(image.at(20, 5), blue));
    EXPECT_EQ(image.at(20, 15).alpha, 0);
    EXPECT_EQ(image.at(20, 30).alpha, 0);
}

} // namespace
