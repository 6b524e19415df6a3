/*
 * Turns captured frames into samples that carry a clean aperture and queues them on the renderer.
 * A frame enters through enqueue, which first clears a stalled renderer, drops the frame if the
 * renderer is not ready, and otherwise asks sampleBufferWithCleanAperture for a trimmed copy. When
 * there is nothing to trim or a step of that fails, the frame goes out as it came. The format
 * description is cached with its buffer size and rectangle, and reused until one of them changes
 * or flush clears it.
 */
#include "Capture/VideoRenderSink.hpp"

#include <cmath>

namespace kestrow {

VideoRenderSink::VideoRenderSink(std::shared_ptr<kit::SampleBufferVideoRenderer> renderer)
    : renderer_(std::move(renderer)) {}

void VideoRenderSink::enqueue(const kit::SampleBufferRef& sampleBuffer, std::optional<kit::Rect> contentRect) {
    // Done before the readiness check, so the frame in hand can still be shown after the flush.
    // The cached description stays, since it depends only on size and rectangle.
    if (renderer_->status() == kit::RendererStatus::failed) {
        renderer_->flush();
    } else if (renderer_->requiresFlushToResumeDecoding()) {
        renderer_->flush();
    }
    if (!renderer_->isReadyForMoreMediaData()) return;
    auto trimmed = sampleBufferWithCleanAperture(sampleBuffer, contentRect);
    renderer_->enqueue(trimmed ? std::move(trimmed) : sampleBuffer);
}

void VideoRenderSink::flush() {
    renderer_->flush(true);
    cachedFormatDescription_.reset();
    cachedAperture_.reset();
}

std::optional<kit::Rect> VideoRenderSink::cleanAperture(std::optional<kit::Rect> contentRect, int bufferWidth,
                                                        int bufferHeight) {
    // The negated comparisons also reject NaN sizes, which a test for <= 0 would let through.
    if (!contentRect || !(contentRect->size.width > 0) || !(contentRect->size.height > 0)) return std::nullopt;
    if (bufferWidth < 1 || bufferHeight < 1) return std::nullopt;
    double w = bufferWidth, h = bufferHeight;
    kit::Rect r = contentRect->integral().intersection(kit::Rect{0, 0, w, h});
    if (r.isNull() || !(r.width() > 0) || !(r.height() > 0)) return std::nullopt;
    // Within a pixel of the whole buffer there is nothing worth trimming.
    if (r.width() >= w - 1 && r.height() >= h - 1 && r.minX() <= 1 && r.minY() <= 1) return std::nullopt;
    return r;
}

kit::SampleBufferRef VideoRenderSink::sampleBufferWithCleanAperture(const kit::SampleBufferRef& sampleBuffer,
                                                                    std::optional<kit::Rect> contentRect) {
    const auto& imageBuffer = sampleBuffer->imageBuffer();
    if (!imageBuffer) return nullptr;
    int w = imageBuffer->width();
    int h = imageBuffer->height();
    auto r = cleanAperture(contentRect, w, h);
    if (!r) return nullptr;

    // The offsets run from the buffer's centre to the aperture's centre. For a 1920 × 1080 buffer
    // and a 1280 × 720 rectangle at the origin they are 640 - 960 = -320 and 360 - 540 = -180.
    imageBuffer->setAttachment(kit::attachment_key::kCleanAperture,
                               kit::CleanAperture{r->width(), r->height(), r->midX() - w / 2.0, r->midY() - h / 2.0},
                               kit::AttachmentMode::shouldPropagate);

    CleanAperture key{w, h, *r};
    // The key is stored only after a description was made, so a failure leaves the old pair
    // matching.
    if (!(cachedAperture_ == key && cachedFormatDescription_)) {
        auto description = kit::VideoFormatDescription::createForImageBuffer(imageBuffer);
        if (!description) return nullptr;
        cachedFormatDescription_ = std::move(description);
        cachedAperture_ = key;
    }

    auto timing = sampleBuffer->sampleTimingInfo(0);
    if (!timing) return nullptr;
    auto copy = kit::SampleBuffer::createForImageBuffer(imageBuffer, cachedFormatDescription_, *timing);
    if (!copy) return nullptr;
    // The copy is built from image, description and timing alone, so propagating attachments are
    // carried over separately.
    if (auto propagating = sampleBuffer->copyAttachments(kit::AttachmentMode::shouldPropagate)) {
        copy->setAttachments(*propagating, kit::AttachmentMode::shouldPropagate);
    }
    return copy;
}

} // namespace kestrow
