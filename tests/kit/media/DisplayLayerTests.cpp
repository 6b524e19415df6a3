/*
 * Checks where a display layer places a video picture, and how often it asks to be redrawn.
 * Samples go in through the layer's renderer; the tests then read the computed picture rectangle
 * and single pixels of the rendered layer. Redraw requests pass through the main loop, so they
 * show up only once the loop is run, and the fixture resets it around each test.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/dispatch/SerialQueue.hpp"
#include "kit/media/SampleBufferDisplayLayer.hpp"

#include <gtest/gtest.h>

namespace {

using namespace kit;

class DisplayLayerTest : public ::testing::Test {
protected:
    void SetUp() override { MainLoop::main().reset(); }
    void TearDown() override { MainLoop::main().reset(); }

    // 200 × 100 with green bars around a red picture at (20, 10, 160, 80).
    static SampleBufferRef letterboxed(bool withAperture) {
        auto buffer = PixelBuffer::create(200, 100);
        buffer->fill(0, 0, 200, 100, 0xFF00FF00);
        buffer->fill(20, 10, 160, 80, 0xFFFF0000);
        if (withAperture) {
            // 160 × 80 with no offset is centred in 200 × 100, leaving 20 at each side and 10
            // above and below: exactly the red area.
            buffer->setAttachment(attachment_key::kCleanAperture, CleanAperture{160, 80, 0, 0},
                                  AttachmentMode::shouldPropagate);
        }
        return SampleBuffer::createForImageBuffer(buffer, VideoFormatDescription::createForImageBuffer(buffer),
                                                  SampleTimingInfo{});
    }

    // Renders the whole layer anew for each pixel asked for, so a change to the layer shows at
    // once. The surface is owned here and must be destroyed after reading.
    static Color at(const Layer& layer, int x, int y) {
        cairo_surface_t* image = renderLayerToImage(layer);
        Color c = pixelAt(image, x, y);
        cairo_surface_destroy(image);
        return c;
    }

    static constexpr Color kRed = Color::rgba(1, 0, 0);
    static constexpr Color kGreen = Color::rgba(0, 1, 0);
};

TEST_F(DisplayLayerTest, ShowsTheCleanApertureByItsGravity) {
    auto layer = SampleBufferDisplayLayer::make();
    layer->setFrame({0, 0, 100, 100});
    layer->setBackgroundColor(Color::black());
    EXPECT_FALSE(layer->displayedPictureRect());

    layer->sampleBufferRenderer()->enqueue(letterboxed(true));
    // The 160 × 80 aperture is 2 : 1, so at width 100 it is 50 high, and the remaining 50 is split
    // into 25 above and below.
    EXPECT_EQ(layer->displayedPictureRect(), Rect(0, 25, 100, 50));
    EXPECT_EQ(at(*layer, 50, 10), Color::black());
    EXPECT_EQ(at(*layer, 1, 50), kRed) << "no green bar at the edge";
    EXPECT_EQ(at(*layer, 98, 50), kRed);

    layer->setVideoGravity(VideoGravity::resizeAspectFill);
    // Filling takes the height instead: 100 high means 200 wide, overhanging by 50 on each side.
    EXPECT_EQ(layer->displayedPictureRect(), Rect(-50, 0, 200, 100));
    EXPECT_EQ(at(*layer, 50, 2), kRed);

    layer->setVideoGravity(VideoGravity::resizeAspect);
    layer->sampleBufferRenderer()->enqueue(letterboxed(false));
    EXPECT_EQ(layer->displayedPictureRect(), Rect(0, 25, 100, 50)) << "the whole buffer, 2 : 1";
    EXPECT_EQ(at(*layer, 1, 50), kGreen);

    // Passing true also removes the displayed image, which leaves the background colour.
    layer->sampleBufferRenderer()->flush(true);
    EXPECT_EQ(at(*layer, 50, 50), Color::black());
}

TEST_F(DisplayLayerTest, AsksTheMainThreadToRedrawOncePerTurn) {
    auto layer = SampleBufferDisplayLayer::make();
    int redraws = 0;
    layer->onNeedsDisplay = [&] { ++redraws; };
    SerialQueue queue("test.display");
    // The blocks capture the layer by reference, so the queue has to be drained before the test
    // ends.
    for (int i = 0; i < 5; ++i) queue.async([&] { layer->sampleBufferRenderer()->enqueue(letterboxed(true)); });
    queue.drain();
    EXPECT_EQ(redraws, 0) << "not from the sample queue";
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(redraws, 1);

    // A request that has been delivered must not block later ones: a new sample in a new turn asks
    // again.
    queue.async([&] { layer->sampleBufferRenderer()->enqueue(letterboxed(true)); });
    queue.drain();
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(redraws, 2);
}

} // namespace
