/*
 * Derives a format description, size plus optional clean aperture, from a pixel buffer and checks
 * buffers against it.
 */
#include "kit/media/VideoFormatDescription.hpp"

#include <cmath>

namespace kit {

namespace {
bool usable(const CleanAperture& a) {
    return std::isfinite(a.width) && std::isfinite(a.height) && a.width > 0 && a.height > 0 &&
           std::isfinite(a.horizontalOffset) && std::isfinite(a.verticalOffset);
}
} // namespace

VideoFormatDescriptionRef VideoFormatDescription::createForImageBuffer(const std::shared_ptr<PixelBuffer>& buffer) {
    if (!buffer) return nullptr;
    std::optional<CleanAperture> aperture;
    if (const auto* attachment = buffer->attachment(attachment_key::kCleanAperture)) {
        const auto* value = std::get_if<CleanAperture>(&attachment->value);
        // A missing aperture is fine, but one of the wrong type, or with non-finite numbers or an
        // empty size, refuses the whole description.
        if (!value || !usable(*value)) return nullptr;
        aperture = *value;
    }
    return std::shared_ptr<const VideoFormatDescription>(
        new VideoFormatDescription(buffer->width(), buffer->height(), aperture));
}

bool VideoFormatDescription::matches(const PixelBuffer& buffer) const {
    // Only the size counts; a differing aperture still matches.
    return buffer.width() == width_ && buffer.height() == height_;
}

} // namespace kit
