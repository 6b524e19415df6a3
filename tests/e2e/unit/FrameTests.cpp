/*
 * Checks the reuse rules of the frame buffer pool and the scaling of images into its buffers. In
 * the pool tests, a shared pointer that is still alive marks a buffer as taken, and dropping the
 * last one frees it, so the order of acquire and reset calls is what is being tested. The scaling
 * tests build buffers directly, without a pool, and fill them with a marker byte that must be
 * overwritten.
 */
#include "kit/x11/FramePool.hpp"
#include "kit/x11/FrameScaler.hpp"

#include <gtest/gtest.h>

namespace {

using kit::Rect;
using kit::x11::FrameBuffer;
using kit::x11::FramePool;
using kit::x11::SourceImage;

TEST(FramePool, NeverHandsOutABufferSomeoneHolds) {
    FramePool pool(3);
    auto a = pool.acquire(8, 4);
    auto b = pool.acquire(8, 4);
    auto c = pool.acquire(8, 4);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    // A full pool answers with null; it neither waits nor grows past its depth.
    EXPECT_EQ(pool.acquire(8, 4), nullptr) << "all three are held";

    // A second owner, const or not, shares the same reference count, so resetting `b` alone does
    // not free the buffer.
    std::shared_ptr<const FrameBuffer> displayed = b;  // as a display layer would keep one
    b.reset();
    EXPECT_EQ(pool.acquire(8, 4), nullptr) << "the displayed buffer is still held";
    displayed.reset();
    // Only the buffer once held by `b` is free now, so the result must differ from the two still
    // held.
    auto again = pool.acquire(8, 4);
    EXPECT_NE(again, nullptr);
    EXPECT_NE(again, a);
    EXPECT_NE(again, c);
}

TEST(FramePool, ReplacesFreeBuffersOfAnOldSize) {
    FramePool pool(2);
    auto held = pool.acquire(8, 4);
    // The returned pointer is dropped at the end of the statement, which leaves a free 8x4 buffer
    // in the pool.
    pool.acquire(8, 4);  // released at once
    // With a depth of 2 and one buffer held, this can succeed only if the free 8x4 buffer gives up
    // its place.
    auto bigger = pool.acquire(16, 8);
    ASSERT_TRUE(bigger);
    EXPECT_EQ(bigger->width, 16);
    // 16 pixels of 4 bytes make 64 bytes a row, with no padding.
    EXPECT_EQ(bigger->bytesPerRow, 64);
    EXPECT_EQ(bigger->pixels.size(), 16u * 8 * 4);
    EXPECT_EQ(held->width, 8) << "a held buffer keeps its size";
    // A raw pointer remembers the address without counting as a holder, so the reset below really
    // frees the buffer. Getting the same address back shows reuse.
    auto* reused = bigger.get();
    bigger.reset();
    EXPECT_EQ(pool.acquire(16, 8).get(), reused);
}

TEST(FramePool, ShrinkingTheDepthKeepsHeldBuffersAlive) {
    FramePool pool(3);
    auto a = pool.acquire(4, 4);
    auto b = pool.acquire(4, 4);
    auto c = pool.acquire(4, 4);
    // The depth drops below the number of buffers in use. The holders must not notice, so `c` is
    // still read afterwards.
    pool.setDepth(1);
    EXPECT_EQ(c->width, 4);
    EXPECT_EQ(pool.acquire(4, 4), nullptr);
    a.reset();
    // `b` and `c` are still held, yet one release is enough: buffers beyond the new depth must no
    // longer count against it.
    EXPECT_NE(pool.acquire(4, 4), nullptr);
}

TEST(AspectFit, KeepsTheAspectAndCentres) {
    struct Case {
        const char* name;
        int sw, sh, w, h;
        Rect expected;
    };
    // In the upscaling case the factors are 4 and 8; the smaller gives 400x200, and the 200 spare
    // rows put it at y 100. In the odd case the one spare column halves to 0, so the content stays
    // at the left edge. A source without width must give an empty rectangle, not a division by
    // zero.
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

// Takes the colour as 0xAARRGGBB and stores it in the order blue, green, red, alpha, independent
// of the machine's byte order.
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

// Builds a tightly packed buffer whose bytes are all 0x55, a value none of the scaling tests
// expect, so an unwritten byte fails the comparison.
FrameBuffer buffer(int w, int h) {
    FrameBuffer b;
    b.width = w;
    b.height = h;
    b.bytesPerRow = w * 4;
    b.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0x55);
    return b;
}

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
        auto pixels = solid(8, 8, c.depth == 24 ? 0x00336699 : 0x00000000);
        // The 32 is the source's bytes a row, 8 pixels of 4 bytes; the depth decides whether the
        // alpha byte is taken seriously.
        SourceImage source{pixels.data(), 8, 8, 32, c.depth};
        auto target = buffer(c.targetWidth, c.targetWidth);
        auto placed = kit::x11::scaleInto(source, target);
        EXPECT_EQ(placed, (Rect{0, 0, double(c.targetWidth), double(c.targetWidth)}));
        EXPECT_EQ(target.pixels[3], c.expectedAlpha);
        // Colour is checked only for depth 24, where forcing the alpha must leave the other three
        // bytes alone.
        if (c.depth == 24) {
            EXPECT_EQ(target.pixels[0], 0x99);
            EXPECT_EQ(target.pixels[1], 0x66);
            EXPECT_EQ(target.pixels[2], 0x33);
        }
    }
}

TEST(ScaleInto, ClearsTheLetterboxAndFillsTheContent) {
    auto pixels = solid(4, 2, 0xFFFFFFFF);
    // Depth 24 makes the content opaque, so alpha 0xFF inside and 0x00 outside tells content from
    // bars.
    SourceImage source{pixels.data(), 4, 2, 16, 24};
    auto target = buffer(8, 8);
    auto placed = kit::x11::scaleInto(source, target);
    EXPECT_EQ(placed, (Rect{0, 2, 8, 4}));
    auto at = [&](int x, int y) { return target.pixels.data() + (y * 8 + x) * 4; };
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Rows 2 to 5 hold the picture, matching the placement of y 2 and height 4.
            bool inside = y >= 2 && y < 6;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(at(x, y)[0], inside ? 0xFF : 0x00);
            EXPECT_EQ(at(x, y)[3], inside ? 0xFF : 0x00);
        }
    }
}

} // namespace
