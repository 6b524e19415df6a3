/*
 * Checks how captured frames are trimmed to their content and handed to a video renderer. The
 * content rectangle is rounded to whole pixels and becomes a clean aperture in a new format
 * description, while the pixels stay shared with the incoming frame. That description is cached
 * until the frame size, the rectangle or a flush changes it. A frame that needs no trimming or
 * cannot be trimmed goes on unchanged, and a troubled renderer is flushed before it gets the next
 * frame.
 */
#include "Capture/VideoRenderSink.hpp"
#include "kit/sim/SimCaptureService.hpp"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

using kit::Rect;

TEST(VideoRenderSinkTest, CleanApertureRectangle) {
    // The edges are rounded outwards and clipped to the buffer. In the first row 10.5 to 110.5
    // becomes 10 to 111, hence width 101, and 20.2 to 70.2 becomes 20 to 71, hence height 51. In
    // "partly outside" the right edge 250 is clipped to 200 and the top -20 to 0, leaving 50 x 40.
    // An empty result means that no trimming applies, which includes content within one pixel of
    // every buffer edge.
    struct Case {
        const char* name;
        std::optional<Rect> content;
        int w, h;
        std::optional<Rect> expected;
    } cases[] = {
        {"fractional edges grow outwards", Rect{10.5, 20.2, 100, 50}, 200, 100, Rect{10, 20, 101, 51}},
        {"no content rectangle", std::nullopt, 200, 100, std::nullopt},
        {"empty content", Rect{10, 10, 0, 50}, 200, 100, std::nullopt},
        {"negative height", Rect{10, 10, 50, -5}, 200, 100, std::nullopt},
        {"no buffer", Rect{0, 0, 10, 10}, 0, 100, std::nullopt},
        {"whole buffer", Rect{0, 0, 200, 100}, 200, 100, std::nullopt},
        {"within a pixel at the top left", Rect{1, 1, 199, 99}, 200, 100, std::nullopt},
        {"a pixel short on one side only", Rect{0, 0, 199, 99}, 200, 100, std::nullopt},
        {"two pixels in", Rect{2, 0, 198, 100}, 200, 100, Rect{2, 0, 198, 100}},
        {"letterboxed rows", Rect{0, 10, 200, 80}, 200, 100, Rect{0, 10, 200, 80}},
        {"partly outside", Rect{150, -20, 100, 60}, 200, 100, Rect{150, 0, 50, 40}},
        {"entirely outside", Rect{300, 300, 10, 10}, 200, 100, std::nullopt},
        {"touching the edge only", Rect{200, 0, 10, 10}, 200, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VideoRenderSink::cleanAperture(c.content, c.w, c.h), c.expected) << c.name;
    }
}

class VideoRenderSinkFrameTest : public ::testing::Test {
protected:
    // The last test reads the list of calls, so recording has to be on before the first frame
    // arrives.
    void SetUp() override { renderer->setRecordsCalls(true); }

    // Builds a new sample on each call, so comparing samples tells which frame is shown. The
    // default size matches the buffer in the rectangle cases above.
    static kit::SampleBufferRef frame(int w = 200, int h = 100) {
        kit::sim::SimFrame f;
        f.width = w;
        f.height = h;
        return f.makeSampleBuffer();
    }

    // Created before the sink, which is built on it, and shared so that tests can look at what
    // arrived.
    std::shared_ptr<kit::SampleBufferVideoRenderer> renderer = std::make_shared<kit::SampleBufferVideoRenderer>();
    VideoRenderSink sink{renderer};
};

TEST_F(VideoRenderSinkFrameTest, TrimsTheFrameWithoutCopyingPixels) {
    auto incoming = frame();
    kit::AttachmentMap extra{{"travels", {std::int64_t{7}, kit::AttachmentMode::shouldPropagate}},
                             {"stays", {std::int64_t{8}, kit::AttachmentMode::shouldNotPropagate}}};
    // One call sets one mode, so the two attachments are added separately. Only the propagating
    // one may travel to the trimmed sample.
    incoming->setAttachments({{"travels", extra.at("travels")}}, kit::AttachmentMode::shouldPropagate);
    incoming->setAttachments({{"stays", extra.at("stays")}}, kit::AttachmentMode::shouldNotPropagate);

    sink.enqueue(incoming, Rect{10.5, 20.2, 100, 50});
    auto shown = renderer->displayedSample();
    ASSERT_TRUE(shown);
    // Trimming needs another format description and therefore a new sample, but that sample must
    // point to the same image buffer.
    EXPECT_NE(shown, incoming);
    EXPECT_EQ(shown->imageBuffer(), incoming->imageBuffer()) << "the same pixels";
    EXPECT_EQ(shown->sampleTimingInfo(0), incoming->sampleTimingInfo(0));
    // The aperture is placed by the distance between its centre and the buffer's. Across, 10 + 101
    // / 2 = 60.5 against 100 gives -39.5; down, 20 + 51 / 2 = 45.5 against 50 gives -4.5.
    kit::CleanAperture expected{101, 51, -39.5, -4.5};
    EXPECT_EQ(shown->formatDescription()->cleanAperture(), expected);
    // The aperture is also attached to the image buffer. As the buffer is shared, it can be seen
    // through the incoming frame too.
    const auto* attached = incoming->imageBuffer()->attachment(kit::attachment_key::kCleanAperture);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->value, kit::MediaValue(expected));
    EXPECT_EQ(attached->mode, kit::AttachmentMode::shouldPropagate);
    EXPECT_TRUE(shown->attachments().count("travels"));
    EXPECT_FALSE(shown->attachments().count("stays"));
}

TEST_F(VideoRenderSinkFrameTest, ReusesTheFormatDescriptionUntilSizeRectangleOrFlushChange) {
    auto a = frame();
    sink.enqueue(a, Rect{10, 10, 100, 50});
    auto first = renderer->displayedSample()->formatDescription();
    // The edges 10.2 to 109.7 and 10.4 to 59.9 round outwards to 10 to 110 and 10 to 60, so the
    // cached description still fits.
    sink.enqueue(frame(), Rect{10.2, 10.4, 99.5, 49.5});  // the same whole-pixel rectangle
    EXPECT_EQ(renderer->displayedSample()->formatDescription(), first);

    sink.enqueue(frame(), Rect{12, 10, 100, 50});
    auto moved = renderer->displayedSample()->formatDescription();
    EXPECT_NE(moved, first);
    // The rectangle is the same but the buffer is wider. A description also carries the buffer's
    // size, so the rectangle alone is not enough to reuse it.
    sink.enqueue(frame(300, 100), Rect{12, 10, 100, 50});
    auto resized = renderer->displayedSample()->formatDescription();
    EXPECT_NE(resized, moved);
    EXPECT_EQ(resized->width(), 300);

    // An explicit flush takes the displayed image away as well as the cached description.
    sink.flush();
    EXPECT_EQ(renderer->displayedSample(), nullptr);
    sink.enqueue(frame(300, 100), Rect{12, 10, 100, 50});
    EXPECT_NE(renderer->displayedSample()->formatDescription(), resized) << "the flush cleared the cache";
}

TEST_F(VideoRenderSinkFrameTest, FallsBackToTheFrameAsReceived) {
    using Defect = kit::sim::SimFrame::Defect;
    struct Case {
        const char* name;
        kit::SampleBufferRef sample;
        std::optional<Rect> content;
    };
    // Each of these two frames lacks something the trimmed sample would take over, its timing or
    // its pixels, although the rectangle asks for trimming.
    kit::sim::SimFrame noTiming;
    noTiming.width = 200;
    noTiming.height = 100;
    noTiming.defect = Defect::noTiming;
    kit::sim::SimFrame noBuffer;
    noBuffer.defect = Defect::noImageBuffer;
    Case cases[] = {
        {"whole buffer", frame(), Rect{0, 0, 200, 100}},
        {"no content rectangle", frame(), std::nullopt},
        {"no timing", noTiming.makeSampleBuffer(), Rect{10, 10, 50, 50}},
        {"no image buffer", noBuffer.makeSampleBuffer(), Rect{10, 10, 50, 50}},
    };
    for (const auto& c : cases) {
        sink.enqueue(c.sample, c.content);
        // Comparing the sample itself shows that it was passed on as received and not rebuilt.
        EXPECT_EQ(renderer->displayedSample(), c.sample) << c.name;
    }
}

TEST_F(VideoRenderSinkFrameTest, FlushesATroubledRendererAndDropsWhenNotReady) {
    // No content rectangle is given in this test, so frames pass unchanged and can be recognised
    // by identity.
    auto a = frame();
    renderer->setStatus(kit::RendererStatus::failed);
    sink.enqueue(a, std::nullopt);
    EXPECT_EQ(renderer->flushCount(), 1u);
    EXPECT_EQ(renderer->displayedSample(), a) << "flushed, then enqueued";

    // The second reason for a flush: the renderer has not failed but cannot decode further without
    // one.
    renderer->setRequiresFlushToResumeDecoding(true);
    auto b = frame();
    sink.enqueue(b, std::nullopt);
    EXPECT_EQ(renderer->flushCount(), 2u);
    EXPECT_EQ(renderer->displayedSample(), b);

    // A renderer that is merely busy is not flushed. The frame is dropped, so the previous image
    // stays and the count remains 2.
    renderer->setReadyForMoreMediaData(false);
    sink.enqueue(frame(), std::nullopt);
    EXPECT_EQ(renderer->displayedSample(), b) << "dropped";
    EXPECT_EQ(renderer->flushCount(), 2u);
    auto calls = renderer->recordedCalls();
    // Recovery must use the flush that keeps the picture; the one that removes it would leave the
    // pin blank until the next frame.
    for (const auto& call : calls) {
        EXPECT_NE(call.call, kit::SampleBufferVideoRenderer::Call::flushRemovingDisplayedImage)
            << "a troubled renderer keeps its image";
    }
}

} // namespace
} // namespace kestrow
