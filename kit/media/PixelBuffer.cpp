/*
 * Stores 32-bit pixels with keyed attachments, and recycles such buffers through a pool that caps
 * how many are in use. A pooled buffer is handed out as an ordinary shared pointer whose deleter
 * puts the storage back on the free list, so dropping the last reference is what returns it.
 * Deleters watch the pool's state weakly, and one mutex guards the free list and the count.
 */
#include "kit/media/PixelBuffer.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace kit {

// Rows carry no padding: 10 by 4 pixels take 40 bytes a row and 160 in all. pixels_ is sized from
// bytesPerRow_, so bytesPerRow_ must stay declared ahead of it in the class.
PixelBuffer::PixelBuffer(int width, int height)
    : width_(width), height_(height), bytesPerRow_(static_cast<std::size_t>(width) * 4),
      pixels_(bytesPerRow_ * static_cast<std::size_t>(height), 0) {}

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(width, height));
}

std::uint32_t PixelBuffer::pixel(int x, int y) const {
    std::uint32_t v = 0;
    // Coordinates are not checked, so the caller must keep x and y inside the buffer.
    std::memcpy(&v, pixels_.data() + static_cast<std::size_t>(y) * bytesPerRow_ + static_cast<std::size_t>(x) * 4, 4);
    return v;
}

void PixelBuffer::setPixel(int x, int y, std::uint32_t argb) {
    std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * bytesPerRow_ + static_cast<std::size_t>(x) * 4, &argb, 4);
}

void PixelBuffer::fill(int x, int y, int w, int h, std::uint32_t argb) {
    // Clips to the buffer: x = -2 with w = 5 fills columns 0 to 2, and a rectangle wholly outside
    // fills nothing.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    for (int row = y0; row < y1; ++row) {
        for (int col = x0; col < x1; ++col) setPixel(col, row, argb);
    }
}

void PixelBuffer::setAttachment(std::string_view key, MediaValue value, AttachmentMode mode) {
    auto it = attachments_.find(key);
    if (it != attachments_.end()) {
        // Assigning in place keeps the steady-state frame path free of allocations.
        it->second.value = std::move(value);
        it->second.mode = mode;
        return;
    }
    attachments_.emplace(std::string(key), Attachment{std::move(value), mode});
}

const Attachment* PixelBuffer::attachment(std::string_view key) const {
    auto it = attachments_.find(key);
    return it == attachments_.end() ? nullptr : &it->second;
}

void PixelBuffer::removeAttachment(std::string_view key) {
    auto it = attachments_.find(key);
    if (it != attachments_.end()) attachments_.erase(it);
}

// A buffer is created only when the free list is empty, so inUse plus the free ones stays within
// capacity.
struct PixelBufferPool::State {
    int width;
    int height;
    std::size_t capacity;
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<PixelBuffer>> free;
    std::size_t inUse = 0;
};

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(int width, int height, std::size_t capacity) {
    if (width <= 0 || height <= 0) return nullptr;
    auto state = std::make_shared<State>();
    state->width = width;
    state->height = height;
    state->capacity = capacity;
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(std::move(state)));
}

PixelBufferPool::~PixelBufferPool() = default;

int PixelBufferPool::width() const { return state_->width; }
int PixelBufferPool::height() const { return state_->height; }

std::size_t PixelBufferPool::buffersInUse() const {
    std::lock_guard lock(state_->mutex);
    return state_->inUse;
}

std::shared_ptr<PixelBuffer> PixelBufferPool::makeBuffer() {
    std::unique_ptr<PixelBuffer> buffer;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->inUse >= state_->capacity) return nullptr;
        if (!state_->free.empty()) {
            buffer = std::move(state_->free.back());
            state_->free.pop_back();
        }
        // The place is claimed under the lock, before any allocation, so concurrent callers cannot
        // pass the capacity together.
        ++state_->inUse;
    }
    if (!buffer) {
        buffer.reset(new PixelBuffer(state_->width, state_->height));
    } else {
        // Attachments are cleared but the old pixels stay, so whoever takes a recycled buffer must
        // overwrite them.
        buffer->removeAllAttachments();
    }
    // The last holder hands the buffer back; if the pool is gone by then it is freed.
    std::weak_ptr<State> weak = state_;
    return std::shared_ptr<PixelBuffer>(buffer.release(), [weak](PixelBuffer* b) {
        std::unique_ptr<PixelBuffer> owned(b);
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            --state->inUse;
            state->free.push_back(std::move(owned));
        }
    });
}

} // namespace kit
