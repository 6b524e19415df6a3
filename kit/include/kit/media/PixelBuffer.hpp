#pragma once
// A reference-counted picture in 32-bit BGRA (premultiplied, as cairo's ARGB32 on a
// little-endian machine), with attachments. Shared through std::shared_ptr: sample buffers
// made from one another share the same pixels. Whoever holds a buffer may change its
// attachments; the pixels are written only by its producer, before it is handed on.

#include "kit/media/MediaValue.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kit {

class PixelBufferPool;

class PixelBuffer {
public:
    // A buffer of `width` × `height` pixels, all zero (transparent black). Null when a
    // side is not positive.
    static std::shared_ptr<PixelBuffer> create(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }
    std::uint8_t* baseAddress() { return pixels_.data(); }
    const std::uint8_t* baseAddress() const { return pixels_.data(); }

    // The pixel at column x, row y as 0xAARRGGBB.
    std::uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, std::uint32_t argb);
    // Fills a rectangle of rows and columns (clipped to the buffer) with one colour.
    void fill(int x, int y, int width, int height, std::uint32_t argb);

    void setAttachment(std::string_view key, MediaValue value, AttachmentMode mode);
    const Attachment* attachment(std::string_view key) const;
    void removeAttachment(std::string_view key);
    void removeAllAttachments() { attachments_.clear(); }
    const AttachmentMap& attachments() const { return attachments_; }

private:
    friend class PixelBufferPool;
    PixelBuffer(int width, int height);

    int width_;
    int height_;
    std::size_t bytesPerRow_;
    std::vector<std::uint8_t> pixels_;
    AttachmentMap attachments_;
};

// Buffers of one size, reused once every holder has let go of them (the display layer
// included). At most `capacity` are out at once.
class PixelBufferPool {
public:
    static std::shared_ptr<PixelBufferPool> create(int width, int height, std::size_t capacity);
    ~PixelBufferPool();

    int width() const;
    int height() const;
    // A free buffer with its attachments cleared (its old pixels stay), or null when all
    // are in use. Any thread.
    std::shared_ptr<PixelBuffer> makeBuffer();
    std::size_t buffersInUse() const;

private:
    struct State;
    explicit PixelBufferPool(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

} // namespace kit
