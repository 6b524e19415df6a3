#pragma once
// What a sample buffer says about its pictures: their dimensions and, as the image buffer
// carried it when the description was made, the clean aperture. Later changes to the
// buffer's attachments do not reach an existing description.

#include "kit/media/CleanAperture.hpp"
#include "kit/media/PixelBuffer.hpp"

#include <memory>
#include <optional>

namespace kit {

class VideoFormatDescription {
public:
    // Null when the buffer is missing or its clean-aperture attachment is not an aperture
    // with positive, finite sides and finite offsets.
    static std::shared_ptr<const VideoFormatDescription> createForImageBuffer(const std::shared_ptr<PixelBuffer>& buffer);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::optional<CleanAperture>& cleanAperture() const { return cleanAperture_; }
    bool matches(const PixelBuffer& buffer) const;

private:
    VideoFormatDescription(int width, int height, std::optional<CleanAperture> aperture)
        : width_(width), height_(height), cleanAperture_(aperture) {}
    int width_;
    int height_;
    std::optional<CleanAperture> cleanAperture_;
};

using VideoFormatDescriptionRef = std::shared_ptr<const VideoFormatDescription>;

} // namespace kit
