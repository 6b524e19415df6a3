#pragma once
// One video sample: an image buffer with its format description and timing, the
// per-sample attachments (whose first element is the frame information a capture stream
// adds) and buffer attachments with their modes. Built once, then read.

#include "kit/media/MediaTime.hpp"
#include "kit/media/MediaValue.hpp"
#include "kit/media/PixelBuffer.hpp"
#include "kit/media/VideoFormatDescription.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace kit {

class SampleBuffer {
public:
    // Everything a producer (or a test building a malformed sample) can decide.
    struct Contents {
        bool isValid = true;
        bool dataIsReady = true;
        std::shared_ptr<PixelBuffer> imageBuffer;
        VideoFormatDescriptionRef formatDescription;
        std::optional<SampleTimingInfo> timing;
        std::optional<std::vector<MediaDictionary>> sampleAttachments;
        AttachmentMap attachments;
    };
    static std::shared_ptr<SampleBuffer> make(Contents contents);

    // A data-ready sample of one picture. Null when the buffer or description is missing,
    // or the description does not match the buffer.
    static std::shared_ptr<SampleBuffer> createForImageBuffer(std::shared_ptr<PixelBuffer> imageBuffer,
                                                              VideoFormatDescriptionRef formatDescription,
                                                              const SampleTimingInfo& timing);

    bool isValid() const { return contents_.isValid; }
    bool dataIsReady() const { return contents_.dataIsReady; }
    const std::shared_ptr<PixelBuffer>& imageBuffer() const { return contents_.imageBuffer; }
    const VideoFormatDescriptionRef& formatDescription() const { return contents_.formatDescription; }
    // The timing of sample `index`; a buffer holds one sample, so only index 0 can succeed.
    std::optional<SampleTimingInfo> sampleTimingInfo(std::size_t index) const;
    // Null when the sample has no attachments array (none is created on reading).
    const std::vector<MediaDictionary>* sampleAttachmentsArray() const;

    // The buffer attachments of one mode; none when there are none of that mode.
    std::optional<AttachmentMap> copyAttachments(AttachmentMode mode) const;
    // Adds every entry of `attachments` in `mode`.
    void setAttachments(const AttachmentMap& attachments, AttachmentMode mode);
    const AttachmentMap& attachments() const { return contents_.attachments; }

    // For make_shared only (one allocation per sample); use make().
    struct Key {
    private:
        friend class SampleBuffer;
        Key() = default;
    };
    SampleBuffer(Key, Contents contents) : contents_(std::move(contents)) {}

private:
    Contents contents_;
};

using SampleBufferRef = std::shared_ptr<SampleBuffer>;

} // namespace kit
