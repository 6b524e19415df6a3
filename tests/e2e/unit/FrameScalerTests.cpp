/*
 * Checks how a source image is fitted into a target of another shape and what is written to the
 * pixels. The first test covers the placement arithmetic alone; the others scale solid-colour
 * sources into a target prefilled with a marker byte and inspect the result, so pixels the scaler
 * failed to write would show.
 */
#include "kit/x11/FrameScaler.hpp"

#include <gtest/gtest.h>

namespace {

using kit::Rect;
using kit::x11::SourceImage;

TEST(AspectFit, KeepsTheAspectAndCentres) {
    struct Case {
        const char* name;
        int sw, sh, w, h;
        Rect expected;
    };
    // The smaller of the two scale factors wins, and half the leftover, rounded down, is the
    // offset. For the thin source the factor is 0.1, its height of 0.1 is raised to 1, and (100 -
    // 1) / 2 gives 49.
    const Case cases[] = {
        {"same size", 300, 200, 300, 200, {0, 0, 300, 200}},
        {"half size", 300, 200, 150, 100, {0, 0, 150, 100}},
        {"wider target letterboxes left and right", 300, 200, 400, 200, {50, 0, 300, 200}},
        {"taller target letterboxes top and bottom", 300, 200, 300, 300, {0, 50, 300, 200}},
        {"upscales to fit", 100, 50, 400, 400, {0, 100, 400, 200}},
        {"odd leftover goes to the far side", 100, 100, 101, 100, {0, 0, 100, 100}},
        {"thin source keeps one pixel", 1000, 1, 100, 100, {0, 49, 100, 1}},
        {"empty source", 0, 10, 100, 100, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::x11::aspectFitRect(c.sw, c.sh, c.w, c.h), c.expected);
    }
}

// The value is written lowest byte first, so 0x00336699 is stored as 99 66 33 00: blue, green,
// red, alpha.
std::vector<std::uint8_t> solid(int w, int h, std::uint32_t bgra) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = bgra & 0xFF;
        pixels[i + 1] = (bgra >> 8) & 0xFF;
        pixels[i + 2] = (bgra >> 16) & 0xFF;
        pixels[i + 3] = (bgra >> 24) & 0xFF;
    }
    return pixels;
}

// A target that starts out as garbage, so clearing shows.
struct Target {
    int width, height;
    std::vector<std::uint8_t> pixels;
    Target(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0x55) {}
    // The image points into `pixels`, so it is valid only while this target lives and its vector
    // is not resized.
    kit::x11::TargetImage image() { return {pixels.data(), width, height, width * 4}; }
};

TEST(ScaleInto, ForcesDepth24SourcesOpaqueAndKeepsRealAlpha) {
    struct Case {
        const char* name;
        int depth;
        int targetWidth;
        std::uint8_t expectedAlpha;
    };
    // The source's alpha byte is 0x00: garbage for a depth-24 window, transparent for depth 32.
    const Case cases[] = {
        {"depth 24, copied", 24, 8, 0xFF},
        {"depth 24, scaled", 24, 4, 0xFF},
        {"depth 32, copied", 32, 8, 0x00},
        {"depth 32, scaled", 32, 4, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The depth-32 source is fully zero, so its colour agrees with its transparent alpha. The
        // depth-24 one has three different colour bytes, which would expose swapped channels.
        auto pixels = solid(8, 8, c.depth == 24 ? 0x00336699 : 0x00000000);
        SourceImage source{pixels.data(), 8, 8, 32, c.depth};
        // A width of 8 equals the source and 4 halves it, so both the same-size and the scaling
        // case are covered for each depth.
        Target target(c.targetWidth, c.targetWidth);
        auto placed = kit::x11::scaleInto(source, target.image());
        EXPECT_EQ(placed, (Rect{0, 0, double(c.targetWidth), double(c.targetWidth)}));
        // Byte 3 is the alpha of the first pixel.
        EXPECT_EQ(target.pixels[3], c.expectedAlpha);
        if (c.depth == 24) {
            EXPECT_EQ(target.pixels[0], 0x99);
            EXPECT_EQ(target.pixels[1], 0x66);
            EXPECT_EQ(target.pixels[2], 0x33);
        }
    }
}

TEST(ScaleInto, ClearsTheLetterboxAndFillsTheContent) {
    auto pixels = solid(4, 2, 0xFFFFFFFF);
    SourceImage source{pixels.data(), 4, 2, 16, 24};
    Target target(8, 8);
    auto placed = kit::x11::scaleInto(source, target.image());
    // The 4x2 source doubles to 8x4 and leaves 4 rows, 2 above and 2 below.
    EXPECT_EQ(placed, (Rect{0, 2, 8, 4}));
    auto at = [&](int x, int y) { return target.pixels.data() + (y * 8 + x) * 4; };
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The content spans the full width, so the row alone decides. Bars must be zero in
            // alpha too, not just black.
            bool inside = y >= 2 && y < 6;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(at(x, y)[0], inside ? 0xFF : 0x00);
            EXPECT_EQ(at(x, y)[3], inside ? 0xFF : 0x00);
        }
    }
}

} // namespace
