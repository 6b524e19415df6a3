/*
 * Checks drawing symbols by name by counting the covered pixels of a 32×32 image. The tests cover
 * known and unknown names, a drawer registered at run time, the effect of weight, and the route
 * through kit rather than kit::ui.
 */
#include "kit/app/Symbols.hpp"
#include "kit/ui/Symbols.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kit::Color;
using kit::Rect;
using namespace kit::ui;

// How many pixels of a 32 × 32 image a drawing covers.
int coverage(const std::function<void(cairo_t*)>& draw) {
    // The deleter releases the surface on return; the context is destroyed earlier, once the
    // drawing is done.
    std::shared_ptr<cairo_surface_t> s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32), cairo_surface_destroy);
    cairo_t* cr = cairo_create(s.get());
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s.get());
    int n = 0;
    unsigned char* data = cairo_image_surface_get_data(s.get());
    // Byte 3 is alpha on a little-endian machine. Any alpha above 0 counts as one pixel, however
    // faint. Rows are 128 bytes with no padding, so a single index can run through them.
    for (int i = 0; i < 32 * 32; ++i) n += data[i * 4 + 3] > 0;
    return n;
}

TEST(SymbolsTest, KnownNamesDrawAndUnknownNamesDrawNothing) {
    for (const char* name : {"rectangle.on.rectangle.slash", "crop", "circle.lefthalf.filled", "xmark.circle.fill",
                             "arrow.counterclockwise", "pin.fill", "chevron.down"}) {
        bool drawn = false;
        EXPECT_GT(coverage([&](cairo_t* cr) { drawn = drawSymbol(cr, name, Rect(0, 0, 32, 32), Color::black(), Weight::regular); }), 20)
            << name;
        EXPECT_TRUE(drawn) << name;
        EXPECT_TRUE(hasSymbol(name)) << name;
    }
    // Starts as true so that only the call itself can make it false; the loop above starts from
    // false for the same reason.
    bool drawn = true;
    EXPECT_EQ(coverage([&](cairo_t* cr) { drawn = drawSymbol(cr, "no.such.symbol", Rect(0, 0, 32, 32), Color::black(), Weight::bold); }), 0);
    EXPECT_FALSE(drawn);
}

TEST(SymbolsTest, RegisteredDrawersWinAndHeavierWeightsDrawMore) {
    registerSymbol("test.square", [](cairo_t* cr, const Rect& r, Color c, Weight) {
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
        cairo_rectangle(cr, r.minX(), r.minY(), r.width() / 2, r.height() / 2);
        cairo_fill(cr);
    });
    // A quarter of the image is 16 × 16 = 256 pixels, exact because the edges fall on pixel
    // boundaries.
    EXPECT_EQ(coverage([](cairo_t* cr) { drawSymbol(cr, "test.square", Rect(0, 0, 32, 32), Color::black(), Weight::regular); }), 256);
    int light = coverage([](cairo_t* cr) { drawSymbol(cr, "crop", Rect(0, 0, 32, 32), Color::black(), Weight::ultraLight); });
    int bold = coverage([](cairo_t* cr) { drawSymbol(cr, "crop", Rect(0, 0, 32, 32), Color::black(), Weight::black); });
    EXPECT_GT(bold, light);
}

TEST(SymbolsTest, TheImperativeControlsSeeTheBuiltInGlyphs) {
    EXPECT_TRUE(kit::hasSymbol("pin.fill"));
    EXPECT_GT(coverage([](cairo_t* cr) { kit::drawSymbol(cr, "pin.fill", Rect(0, 0, 32, 32), Color::black()); }), 20);
}

} // namespace
