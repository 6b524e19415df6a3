/*
 * Checks the media value types and the path a picture takes from pixel buffer to renderer. A
 * buffer may come from a pool, is described by a format description, wrapped together in a sample
 * buffer and then enqueued. Ownership is shared along that path, so a pooled buffer becomes free
 * again only when the renderer and the other holders have let go. The last test runs the same path
 * on a serial queue while the main thread reads the displayed sample.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/dispatch/SerialQueue.hpp"
#include "kit/media/MediaTime.hpp"
#include "kit/media/PixelBuffer.hpp"
#include "kit/media/SampleBuffer.hpp"
#include "kit/media/SampleBufferVideoRenderer.hpp"
#include "kit/media/VideoFormatDescription.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace kit;

// Makes a fresh description on each call, so it reflects the attachments the buffer has at that
// moment; set them before calling. The timing is fixed at a thirtieth of a second, starting at
// zero.
SampleBufferRef sampleFor(const std::shared_ptr<PixelBuffer>& buffer) {
    return SampleBuffer::createForImageBuffer(buffer, VideoFormatDescription::createForImageBuffer(buffer),
                                              SampleTimingInfo{MediaTime::make(1, 30), MediaTime::zero(), {}});
}

TEST(MediaTimeTest, ComparesTheInstantsTheyStandFor) {
    struct Case {
        const char* name;
        MediaTime a, b;
        std::strong_ordering expected;
    } cases[] = {
        {"same rate, other scale", MediaTime::make(1, 30), MediaTime::make(2, 60), std::strong_ordering::equal},
        {"faster rate is shorter", MediaTime::make(1, 30), MediaTime::make(1, 24), std::strong_ordering::less},
        {"invalid equals invalid", MediaTime::invalid(), MediaTime::make(5, 0), std::strong_ordering::equal},
        {"invalid before valid", MediaTime::invalid(), MediaTime::make(-100, 1), std::strong_ordering::less},
        {"large values do not overflow", MediaTime::make(INT64_MAX / 2, 1000000000),
         MediaTime::make(INT64_MAX / 2, 999999999), std::strong_ordering::less},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a <=> c.b, c.expected) << c.name;
        // Equality is checked on its own so that == and <=> cannot drift apart.
        EXPECT_EQ(c.a == c.b, c.expected == std::strong_ordering::equal) << c.name;
    }
}

TEST(PixelBufferTest, HoldsBgraPixelsAndAttachments) {
    EXPECT_EQ(PixelBuffer::create(0, 10), nullptr);
    EXPECT_EQ(PixelBuffer::create(10, -1), nullptr);

    auto buffer = PixelBuffer::create(5, 3);
    ASSERT_TRUE(buffer);
    // Five pixels of four bytes each, with no padding at the end of the row.
    EXPECT_EQ(buffer->bytesPerRow(), 20u);
    // The fill is clipped to the buffer. Columns -2 to 1 leave 0 and 1, and rows 1 to 10 leave 1
    // and 2, so (0, 0) and (2, 2) keep their initial zero.
    buffer->fill(-2, 1, 4, 10, 0xFF112233);
    EXPECT_EQ(buffer->pixel(0, 0), 0u);
    EXPECT_EQ(buffer->pixel(1, 2), 0xFF112233u);
    EXPECT_EQ(buffer->pixel(2, 2), 0u);
    // Byte order in memory is blue, green, red, alpha.
    EXPECT_EQ(buffer->baseAddress()[20], 0x33);
    EXPECT_EQ(buffer->baseAddress()[23], 0xFF);

    buffer->setAttachment("k", std::int64_t{1}, AttachmentMode::shouldPropagate);
    // Setting a key again replaces both value and mode, even when the value has another type.
    buffer->setAttachment("k", 2.5, AttachmentMode::shouldNotPropagate);
    ASSERT_NE(buffer->attachment("k"), nullptr);
    EXPECT_EQ(buffer->attachment("k")->value, MediaValue(2.5));
    EXPECT_EQ(buffer->attachment("k")->mode, AttachmentMode::shouldNotPropagate);
    buffer->removeAttachment("k");
    EXPECT_EQ(buffer->attachment("k"), nullptr);
}

TEST(PixelBufferPoolTest, ReusesABufferOnlyAfterTheLastHolderLetsGo) {
    // Buffers of 8 × 4 pixels, at most two of them out at a time; a third request returns null
    // instead of growing the pool.
    auto pool = PixelBufferPool::create(8, 4, 2);
    auto first = pool->makeBuffer();
    auto second = pool->makeBuffer();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(pool->makeBuffer(), nullptr) << "all buffers are out";

    first->setAttachment(attachment_key::kCleanAperture, CleanAperture{4, 2, 0, 0}, AttachmentMode::shouldPropagate);
    // Kept for comparing addresses only; it does not hold the buffer.
    PixelBuffer* firstAddress = first.get();
    SampleBufferVideoRenderer renderer;
    // The renderer holds the sample and the sample holds the buffer, so dropping the local pointer
    // next does not free it for reuse.
    renderer.enqueue(sampleFor(first));
    first.reset();
    EXPECT_EQ(pool->buffersInUse(), 2u) << "the renderer still shows it";

    // The image has to be removed as well, since a plain flush keeps the displayed sample and with
    // it the buffer.
    renderer.flush(true);
    EXPECT_EQ(pool->buffersInUse(), 1u);
    auto again = pool->makeBuffer();
    ASSERT_TRUE(again);
    EXPECT_EQ(again.get(), firstAddress);
    EXPECT_TRUE(again->attachments().empty()) << "a reused buffer starts without attachments";

    pool.reset();
    again.reset();  // outlives its pool: simply freed
    second.reset();
}

TEST(VideoFormatDescriptionTest, SnapshotsTheCleanApertureAtCreation) {
    auto buffer = PixelBuffer::create(200, 100);
    auto plain = VideoFormatDescription::createForImageBuffer(buffer);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->cleanAperture());

    // Offsets run from the buffer's centre to the aperture's centre. Across: 100 - 39.5 - 50.5 =
    // 10; down: 50 - 4.5 - 25.5 = 20.
    CleanAperture aperture{101, 51, -39.5, -4.5};
    buffer->setAttachment(attachment_key::kCleanAperture, aperture, AttachmentMode::shouldPropagate);
    auto cropped = VideoFormatDescription::createForImageBuffer(buffer);
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->cleanAperture(), aperture);
    EXPECT_FALSE(plain->cleanAperture()) << "an existing description does not follow the buffer";
    EXPECT_EQ(aperture.rectInBuffer(200, 100), Rect(10, 20, 101, 51));

    // A malformed aperture makes creation fail; it is not treated as if there were none.
    struct Case {
        const char* name;
        MediaValue value;
    } malformed[] = {
        {"not an aperture", Rect{0, 0, 10, 10}},
        {"zero width", CleanAperture{0, 10, 0, 0}},
        {"non-finite offset", CleanAperture{10, 10, std::nan(""), 0}},
    };
    for (const auto& c : malformed) {
        buffer->setAttachment(attachment_key::kCleanAperture, c.value, AttachmentMode::shouldPropagate);
        EXPECT_EQ(VideoFormatDescription::createForImageBuffer(buffer), nullptr) << c.name;
    }
    EXPECT_EQ(VideoFormatDescription::createForImageBuffer(nullptr), nullptr);
}

TEST(SampleBufferTest, WrapsAnImageBufferWithoutCopyingIt) {
    auto buffer = PixelBuffer::create(16, 10);
    auto format = VideoFormatDescription::createForImageBuffer(buffer);
    SampleTimingInfo timing{MediaTime::make(1, 30), MediaTime::make(3, 30), MediaTime::invalid()};

    auto sample = SampleBuffer::createForImageBuffer(buffer, format, timing);
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->isValid());
    EXPECT_TRUE(sample->dataIsReady());
    // Compares pointers, so it holds only if the very same buffer is inside.
    EXPECT_EQ(sample->imageBuffer(), buffer);
    EXPECT_EQ(sample->sampleTimingInfo(0), timing);
    // The sample has a single timing entry, so index 1 yields nothing.
    EXPECT_FALSE(sample->sampleTimingInfo(1));
    EXPECT_EQ(sample->sampleAttachmentsArray(), nullptr);

    auto other = PixelBuffer::create(8, 10);
    // The format describes 16 × 10, so an 8 × 10 buffer does not fit it even though the heights
    // agree.
    EXPECT_EQ(SampleBuffer::createForImageBuffer(other, format, timing), nullptr) << "description of another size";
    EXPECT_EQ(SampleBuffer::createForImageBuffer(buffer, nullptr, timing), nullptr);
    EXPECT_EQ(SampleBuffer::createForImageBuffer(nullptr, format, timing), nullptr);
}

TEST(SampleBufferTest, CopiesAttachmentsByMode) {
    SampleBuffer::Contents contents;
    contents.attachments = {{"keep", {std::int64_t{1}, AttachmentMode::shouldPropagate}},
                            {"local", {true, AttachmentMode::shouldNotPropagate}}};
    auto source = SampleBuffer::make(contents);

    auto propagating = source->copyAttachments(AttachmentMode::shouldPropagate);
    ASSERT_TRUE(propagating);
    EXPECT_EQ(propagating->size(), 1u);
    EXPECT_TRUE(propagating->count("keep"));

    auto target = SampleBuffer::make({});
    // Without a match the result is empty, not an empty map, so callers must test it before
    // dereferencing.
    EXPECT_FALSE(target->copyAttachments(AttachmentMode::shouldPropagate));
    target->setAttachments(*propagating, AttachmentMode::shouldPropagate);
    EXPECT_EQ(target->attachments().at("keep"), (Attachment{std::int64_t{1}, AttachmentMode::shouldPropagate}));
}

// A failed renderer drops samples and keeps the image it has. Flushing puts the status back to
// unknown and clears the flush requirement, after which samples are accepted again.
TEST(SampleBufferVideoRendererTest, FailedRendererIgnoresSamplesUntilFlushed) {
    SampleBufferVideoRenderer renderer;
    renderer.setRecordsCalls(true);
    auto a = sampleFor(PixelBuffer::create(4, 4));
    auto b = sampleFor(PixelBuffer::create(4, 4));

    renderer.enqueue(a);
    EXPECT_EQ(renderer.status(), RendererStatus::rendering);
    renderer.setStatus(RendererStatus::failed);
    renderer.setRequiresFlushToResumeDecoding(true);
    renderer.enqueue(b);
    EXPECT_EQ(renderer.displayedSample(), a);

    renderer.flush();
    EXPECT_EQ(renderer.status(), RendererStatus::unknown);
    EXPECT_FALSE(renderer.requiresFlushToResumeDecoding());
    EXPECT_EQ(renderer.displayedSample(), a) << "a plain flush keeps the image";
    renderer.enqueue(b);
    EXPECT_EQ(renderer.displayedSample(), b);
    renderer.flush(true);
    EXPECT_EQ(renderer.displayedSample(), nullptr);

    auto calls = renderer.recordedCalls();
    // Three enqueues and two flushes were made, yet four calls are recorded: the sample ignored
    // while failed leaves no entry.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].call, SampleBufferVideoRenderer::Call::enqueue);
    EXPECT_EQ(calls[1].call, SampleBufferVideoRenderer::Call::flush);
    EXPECT_EQ(calls[2].sample, b);
    EXPECT_EQ(calls[3].call, SampleBufferVideoRenderer::Call::flushRemovingDisplayedImage);
}

TEST(SampleBufferVideoRendererTest, TakesSamplesOnAQueueWhileTheMainThreadReads) {
    MainLoop::main().reset();
    SampleBufferVideoRenderer renderer;
    // Atomic because the callback increments it on the queue while other code reads it.
    std::atomic<int> changes{0};
    renderer.setOnDisplayedSampleChange([&] { ++changes; });
    // Four buffers are enough for every frame: at most one displayed, one being filled and one
    // still held by the main thread. If the pool ran dry, a frame would be skipped and the count
    // would fall short of 200.
    auto pool = PixelBufferPool::create(32, 32, 4);
    SerialQueue queue("test.renderer");
    for (int i = 0; i < 200; ++i) {
        queue.async([&] {
            if (auto buffer = pool->makeBuffer()) {
                // Pixels are written before the buffer is enqueued, so the main thread does not
                // read one that is still being filled.
                buffer->setPixel(0, 0, 0xFF000000u | static_cast<std::uint32_t>(changes.load()));
                renderer.enqueue(sampleFor(buffer));
            }
        });
        // The local sample keeps its buffer alive, and out of the pool, while the pixel is read.
        if (auto shown = renderer.displayedSample()) (void)shown->imageBuffer()->pixel(0, 0);
    }
    queue.drain();
    EXPECT_EQ(changes.load(), 200);
    EXPECT_EQ(pool->buffersInUse(), 1u) << "only the displayed buffer is held";
}

} // namespace
