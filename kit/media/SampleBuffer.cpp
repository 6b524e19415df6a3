/*
 * Bundles an image with its format, timing and attachments. The checked factory and the unchecked
 * make() both end in the same constructor, so only the former guarantees that image and format
 * agree.
 */
#include "kit/media/SampleBuffer.hpp"

namespace kit {

std::shared_ptr<SampleBuffer> SampleBuffer::make(Contents contents) {
    return std::make_shared<SampleBuffer>(Key{}, std::move(contents));
}

std::shared_ptr<SampleBuffer> SampleBuffer::createForImageBuffer(std::shared_ptr<PixelBuffer> imageBuffer,
                                                                 VideoFormatDescriptionRef formatDescription,
                                                                 const SampleTimingInfo& timing) {
    if (!imageBuffer || !formatDescription || !formatDescription->matches(*imageBuffer)) return nullptr;
    Contents contents;
    contents.imageBuffer = std::move(imageBuffer);
    contents.formatDescription = std::move(formatDescription);
    contents.timing = timing;
    return make(std::move(contents));
}

std::optional<SampleTimingInfo> SampleBuffer::sampleTimingInfo(std::size_t index) const {
    if (index != 0) return std::nullopt;
    return contents_.timing;
}

// Null means the sample has no array at all, which callers can tell apart from an array without
// entries.
const std::vector<MediaDictionary>* SampleBuffer::sampleAttachmentsArray() const {
    return contents_.sampleAttachments ? &*contents_.sampleAttachments : nullptr;
}

std::optional<AttachmentMap> SampleBuffer::copyAttachments(AttachmentMode mode) const {
    AttachmentMap result;
    for (const auto& [key, attachment] : contents_.attachments) {
        if (attachment.mode == mode) result.emplace(key, attachment);
    }
    // No attachment of the requested mode gives nullopt, not an empty map.
    if (result.empty()) return std::nullopt;
    return result;
}

void SampleBuffer::setAttachments(const AttachmentMap& attachments, AttachmentMode mode) {
    for (const auto& [key, attachment] : attachments) {
        // The mode argument replaces the one each incoming attachment carries, and an existing key
        // loses both its old value and its old mode.
        contents_.attachments.insert_or_assign(key, Attachment{attachment.value, mode});
    }
}

} // namespace kit
