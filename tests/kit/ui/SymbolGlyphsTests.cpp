/*
 * Renders built-in glyphs into 64×64 in-memory images and judges them by the pixels they leave,
 * either one at a time or as sums of alpha. Drawers are reached in two ways: drawRaw runs a
 * looked-up drawer directly in a scaled unit square, while drawBuiltinGlyph takes a rect and a
 * colour and does the fitting and colouring itself. Drawing cases start on a fresh Canvas, so ink
 * from one case cannot pass for ink of the next. The fixture resets the main loop before and after
 * each test.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/ui/SymbolGlyphs.hpp"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace {

using kit::ui::builtinGlyphNames;
using kit::ui::drawBuiltinGlyph;
using kit::ui::findBuiltinGlyph;

constexpr int kSide = 64;

// A 64×64 transparent image with a context on it.
class Canvas {
public:
    // A new ARGB32 image starts fully transparent, so any alpha found later was put there by
    // drawing.
    Canvas()
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide)), cr_(cairo_create(surface_)) {}
    ~Canvas() {
        // The context goes before the surface it draws on, the reverse of the order of creation.
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    // The destructor releases both handles, so a copy would release them a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }

    std::uint32_t pixel(int x, int y) const {
        // Drawing may still be pending until the flush, and reading the memory without it could
        // miss ink. The stride is in bytes, so the row is found on a byte pointer first and only
        // then read as 32-bit pixels. Each pixel is one native-endian word with alpha in the top
        // eight bits, then red, green and blue; opaque red is 0xffff0000.
        cairo_surface_flush(surface_);
        const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    int alpha(int x, int y) const { return static_cast<int>(pixel(x, y) >> 24); }
    // Colours are stored multiplied by alpha, so full red at half opacity reads about 128 here,
    // not 255.
    int red(int x, int y) const { return static_cast<int>((pixel(x, y) >> 16) & 0xff); }
    int blue(int x, int y) const { return static_cast<int>(pixel(x, y) & 0xff); }
    // Alpha at a point of the unit square when the glyph fills the whole canvas.
    int alphaAtUnit(double ux, double uy) const { return alpha(toPixel(ux), toPixel(uy)); }

    // Total alpha inside [x0, x1) × [y0, y1) and outside it.
    long inkInside(int x0, int y0, int x1, int y1) const { return sum(x0, y0, x1, y1, true); }
    long inkOutside(int x0, int y0, int x1, int y1) const { return sum(x0, y0, x1, y1, false); }
    long ink() const { return inkInside(0, 0, kSide, kSide); }

    // Draws a glyph's raw drawer into the square at (x, y) of side `side` in opaque black.
    void drawRaw(kit::ui::GlyphDrawer drawer, double x, double y, double side, double weight) {
        // Translating before scaling keeps x and y in pixels; the other way round they would be
        // multiplied by side. With x = y = 16 and side = 32, the unit point (0.5, 0.5) lands on
        // (32, 32).
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        cairo_scale(cr_, side, side);
        cairo_set_source_rgb(cr_, 0, 0, 0);
        drawer(cr_, weight);
        cairo_restore(cr_);
    }

private:
    // Truncates to the pixel that holds the point, so 0.2 gives 12. The clamp turns u = 1 into 63,
    // the last pixel, where 64 would be past the edge.
    static int toPixel(double u) { return std::min(kSide - 1, static_cast<int>(u * kSide)); }

    // Adds the pixels whose membership in the rect equals the flag, so inkInside and inkOutside of
    // the same rect together make up ink(). A fully opaque pixel adds 255, and the whole canvas at
    // most 64 × 64 × 255 = 1044480.
    long sum(int x0, int y0, int x1, int y1, bool inside) const {
        long total = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                if (in == inside) {
                    total += alpha(x, y);
                }
            }
        }
        return total;
    }

    // Members are initialised in the order they are declared, so the surface must stay above the
    // context that is created from it.
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

class SymbolGlyphsTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }
};

// The name must be a known one, because the drawer found for it is called without a null check.
long inkAtWeight(std::string_view name, double weight) {
    Canvas canvas;
    canvas.drawRaw(findBuiltinGlyph(name), 0, 0, kSide, weight);
    return canvas.ink();
}

TEST_F(SymbolGlyphsTest, FindsEveryNameTheApplicationUses) {
    const char* const used[] = {
        "macwindow", "link", "doc", "video", "video.fill", "macwindow.badge.plus", "pin.fill",
        "rectangle.topthird.inset", "rectangle.topthird.inset.filled", "xmark.circle.fill",
        "rectangle.on.rectangle", "rectangle.on.rectangle.slash", "crop", "circle.lefthalf.filled",
        "arrow.counterclockwise", "arrow.clockwise.circle.fill", "arrow.right", "exclamationmark.triangle",
        "exclamationmark.triangle.fill", "plus.rectangle.on.rectangle", "gearshape", "record.circle.fill",
        "checkmark", "checkmark.circle.fill", "hand.raised", "hand.raised.fill", "keyboard", "minus", "plus.app",
        "folder.fill",
    };
    const auto names = builtinGlyphNames();
    const std::set<std::string_view> listed(names.begin(), names.end());
    // The set drops repeats, so it comes out smaller than the list when a name occurs twice.
    EXPECT_EQ(listed.size(), names.size()) << "a name is listed twice";
    for (const char* name : used) {
        EXPECT_NE(findBuiltinGlyph(name), nullptr) << name;
        EXPECT_TRUE(listed.contains(name)) << name;
    }
    // Other tests here call the drawer of every listed name unchecked, so a name without one has
    // to fail here.
    for (std::string_view name : names) {
        EXPECT_NE(findBuiltinGlyph(name), nullptr) << name;
    }
}

TEST_F(SymbolGlyphsTest, EveryGlyphInksItsSquareAndNothingOutsideIt) {
    for (std::string_view name : builtinGlyphNames()) {
        for (double weight : {0.0, 0.4, 1.0}) {
            SCOPED_TRACE(std::string(name) + " at weight " + std::to_string(weight));
            Canvas canvas;
            // The square covers 16 to 48 on both axes, which leaves a 16-pixel border to catch
            // stray ink. The lower limit works out at 5222, the alpha of about 20 opaque pixels
            // among 1024.
            canvas.drawRaw(findBuiltinGlyph(name), 16, 16, 32, weight);
            // A Cairo context keeps its first error and ignores later drawing, so one check at the
            // end covers the whole drawer.
            EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
            // At least a fiftieth of the square fully inked: a glyph, not a speck.
            EXPECT_GT(canvas.inkInside(16, 16, 48, 48), 32L * 32 * 255 / 50);
            // There is no tolerance: a single faint antialiased pixel in the border fails, so line
            // widths and round caps must stay within the unit square too.
            EXPECT_EQ(canvas.inkOutside(16, 16, 48, 48), 0);
        }
    }
}

TEST_F(SymbolGlyphsTest, EveryGlyphLeavesTheContextAsItFoundIt) {
    for (std::string_view name : builtinGlyphNames()) {
        SCOPED_TRACE(std::string(name));
        Canvas canvas;
        cairo_t* cr = canvas.cr();
        cairo_scale(cr, kSide, kSide);
        // The source, line width and operator all differ from Cairo's defaults, so a drawer that
        // puts back defaults instead of the caller's values is caught.
        cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 0.8);
        cairo_set_line_width(cr, 0.3);
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        findBuiltinGlyph(name)(cr, 0.4);
        double r = 0, g = 0, b = 0, a = 0;
        // This call fails unless the source is a solid colour, so it also catches a gradient or
        // group left behind as the source.
        ASSERT_EQ(cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a), CAIRO_STATUS_SUCCESS);
        EXPECT_DOUBLE_EQ(r, 0.2);
        EXPECT_DOUBLE_EQ(a, 0.8);
        EXPECT_DOUBLE_EQ(cairo_get_line_width(cr), 0.3);
        EXPECT_EQ(cairo_get_operator(cr), CAIRO_OPERATOR_ADD);
        // A leftover path would be joined to whatever the caller draws next.
        EXPECT_FALSE(cairo_has_current_point(cr));
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        EXPECT_DOUBLE_EQ(matrix.xx, kSide);
        EXPECT_DOUBLE_EQ(matrix.x0, 0);
    }
}

TEST_F(SymbolGlyphsTest, UnknownNameDrawsNothing) {
    // Near misses show that lookup is exact: it does not fold case, trim spaces or fall back from
    // an unknown variant to its base name.
    for (const char* name : {"", "macwindow.fill", "MACWINDOW", "xmark", "checkmark "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(findBuiltinGlyph(name), nullptr);
        Canvas canvas;
        EXPECT_FALSE(drawBuiltinGlyph(canvas.cr(), name, {0, 0, kSide, kSide}, kit::Color::black(), 0.4));
        EXPECT_EQ(canvas.ink(), 0);
    }
}

// Cut-out marks show what lies beneath the glyph: transparency on a clear canvas, the
// background on a painted one.
TEST_F(SymbolGlyphsTest, CutOutMarksShowWhatLiesBeneath) {
    // Both points are in unit coordinates: the mark point lies in the cut-out, the solid point in
    // the filled body around it.
    struct Case {
        const char* name;
        double markX, markY;
        double solidX, solidY;
    };
    const Case cases[] = {
        {"xmark.circle.fill", 0.5, 0.5, 0.5, 0.2},
        {"checkmark.circle.fill", 0.45, 0.65, 0.5, 0.2},
        {"arrow.clockwise.circle.fill", 0.5, 0.74, 0.2, 0.5},
        {"record.circle.fill", 0.72, 0.5, 0.85, 0.5},
        {"exclamationmark.triangle.fill", 0.5, 0.5, 0.3, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Canvas canvas;
            canvas.drawRaw(findBuiltinGlyph(c.name), 0, 0, kSide, 0.4);
            // A limit of 40 rather than 0 leaves room for an antialiased edge near the sampled
            // pixel.
            EXPECT_LT(canvas.alphaAtUnit(c.markX, c.markY), 40);
            EXPECT_EQ(canvas.alphaAtUnit(c.solidX, c.solidY), 255);
        }
        {
            Canvas canvas;
            // With red below and a blue glyph, the hole must stay opaque and red. A drawer that
            // erased pixels to make its hole would pass on the clear canvas but leave low alpha
            // here.
            cairo_set_source_rgb(canvas.cr(), 1, 0, 0);
            cairo_paint(canvas.cr());
            ASSERT_TRUE(drawBuiltinGlyph(canvas.cr(), c.name, {0, 0, kSide, kSide}, kit::Color::rgba(0, 0, 1), 0.4));
            // The coordinates in the table are all below 1, so these stay within the image without
            // a clamp; 0.45 gives pixel 28.
            const int mx = static_cast<int>(c.markX * kSide);
            const int my = static_cast<int>(c.markY * kSide);
            EXPECT_EQ(canvas.alpha(mx, my), 255);
            EXPECT_GT(canvas.red(mx, my), 215);
            EXPECT_EQ(canvas.blue(static_cast<int>(c.solidX * kSide), static_cast<int>(c.solidY * kSide)), 255);
        }
    }
}

TEST_F(SymbolGlyphsTest, WeightChangesTheInk) {
    // Cut-out marks grow with the weight too, so only outlined glyphs must get darker.
    const std::set<std::string_view> cutOut = {"xmark.circle.fill", "checkmark.circle.fill",
                                               "arrow.clockwise.circle.fill", "record.circle.fill",
                                               "exclamationmark.triangle.fill"};
    for (std::string_view name : builtinGlyphNames()) {
        SCOPED_TRACE(std::string(name));
        const long light = inkAtWeight(name, 0);
        const long regular = inkAtWeight(name, 0.4);
        const long heavy = inkAtWeight(name, 1);
        // These two hold for cut-out glyphs as well, without saying which way the ink moves.
        EXPECT_NE(light, heavy);
        EXPECT_NE(regular, heavy);
        if (!cutOut.contains(name)) {
            EXPECT_LT(light, regular);
            EXPECT_LT(regular, heavy);
        }
    }
}

TEST_F(SymbolGlyphsTest, WeightOutsideItsRangeIsHeldToIt) {
    struct Case {
        const char* name;
        double weight;
        double equivalent;
    };
    // Finite weights go to the nearer end of 0 to 1, so 7 acts as 1. Infinity does not: like NaN
    // it is replaced by 0.4.
    const Case cases[] = {
        {"below ultralight", -3, 0},
        {"above black", 7, 1},
        {"not a number", std::nan(""), 0.4},
        {"infinite", INFINITY, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.drawRaw(findBuiltinGlyph("gearshape"), 0, 0, kSide, c.weight);
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
        // The sums can be compared exactly because the same drawing at the same size gives the
        // same pixels.
        EXPECT_EQ(canvas.ink(), inkAtWeight("gearshape", c.equivalent));
    }
}

TEST_F(SymbolGlyphsTest, DrawFitsTheGlyphCentredInItsRect) {
    struct Case {
        const char* name;
        kit::Rect rect;
        int x0, y0, x1, y1; // the square the glyph must stay in
    };
    // The glyph's square has the shorter side of the rect and shares its centre. The wide rect
    // spans 8 to 56 by 20 to 44, so the side is 24 and the square runs from 20 to 44 both ways.
    // The negative size describes that same area from its opposite corner.
    const Case cases[] = {
        {"wide rect", {8, 20, 48, 24}, 20, 20, 44, 44},
        {"tall rect", {20, 4, 24, 56}, 20, 20, 44, 44},
        {"negative size", {56, 44, -48, -24}, 20, 20, 44, 44},
        {"square", {4, 4, 56, 56}, 4, 4, 60, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        ASSERT_TRUE(drawBuiltinGlyph(canvas.cr(), "plus.app", c.rect, kit::Color::black(), 0.4));
        EXPECT_EQ(canvas.inkOutside(c.x0, c.y0, c.x1, c.y1), 0);
        // The plus in the middle of the square.
        EXPECT_GT(canvas.alpha((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2), 200);
        // The frame reaches to near each side of the square, so the glyph fills it.
        const int span = c.x1 - c.x0;
        // The strips are an eighth of the side wide: 3 pixels for a side of 24, 7 for 56. A glyph
        // drawn too small would leave them empty.
        EXPECT_GT(canvas.inkInside(c.x0, c.y0, c.x0 + span / 8, c.y1), 0);
        EXPECT_GT(canvas.inkInside(c.x1 - span / 8, c.y0, c.x1, c.y1), 0);
    }
}

TEST_F(SymbolGlyphsTest, DrawUsesTheColourAndKeepsTheCallersSource) {
    Canvas canvas;
    cairo_t* cr = canvas.cr();
    cairo_set_source_rgb(cr, 0, 1, 0);
    ASSERT_TRUE(drawBuiltinGlyph(cr, "minus", {0, 0, kSide, kSide}, kit::Color::rgba(1, 0, 0, 0.5), 0.4));
    // Half opacity gives 127.5 of 255, and red reads the same because it is stored multiplied by
    // alpha.
    EXPECT_NEAR(canvas.alpha(32, 32), 128, 2);
    EXPECT_NEAR(canvas.red(32, 32), 128, 2);
    double r = 0, g = 0, b = 0, a = 0;
    cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a);
    // The caller's green is still the source, so the glyph's red was only set for the drawing.
    EXPECT_EQ(g, 1);
    EXPECT_EQ(r, 0);
}

TEST_F(SymbolGlyphsTest, EmptyRectDrawsNothingAndKeepsTheContextUsable) {
    for (kit::Rect rect : {kit::Rect{10, 10, 0, 20}, kit::Rect{10, 10, 20, 0}, kit::Rect{NAN, 0, 20, 20},
                           kit::Rect{0, 0, INFINITY, 20}}) {
        SCOPED_TRACE(::testing::PrintToString(rect));
        Canvas canvas;
        // The result tells whether the name is known, not whether ink was laid down, so it is true
        // even for an empty or non-finite rect.
        EXPECT_TRUE(drawBuiltinGlyph(canvas.cr(), "macwindow", rect, kit::Color::black(), 0.4));
        EXPECT_EQ(canvas.ink(), 0);
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
        // Scaling by zero would put a Cairo context into a lasting error, so a normal draw on the
        // same context shows that it still works.
        ASSERT_TRUE(drawBuiltinGlyph(canvas.cr(), "macwindow", {0, 0, kSide, kSide}, kit::Color::black(), 0.4));
        EXPECT_GT(canvas.ink(), 0);
    }
}

} // namespace
