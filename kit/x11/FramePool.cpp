#include "kit/x11/FramePool.hpp"

#include <algorithm>

namespace kit::x11 {

void FramePool::setDepth(int depth) {
    depth_ = depth < 1 ? 1 : depth;
    // Buffers beyond the new depth leave the pool; whoever holds them keeps them alive.
    while (static_cast<int>(buffers_.size()) > depth_) buffers_.pop_back();
}

std::shared_ptr<FrameBuffer> FramePool::acquire(int width, int height) {
    auto isFree = [](const std::shared_ptr<FrameBuffer>& b) { return b.use_count() == 1; };
    for (auto& buffer : buffers_) {
        if (isFree(buffer) && buffer->width == width && buffer->height == height) return buffer;
    }
    auto resized = [&]() {
        auto buffer = std::make_shared<FrameBuffer>();
        buffer->width = width;
        buffer->height = height;
        buffer->bytesPerRow = width * 4;
        buffer->pixels.assign(static_cast<std::size_t>(buffer->bytesPerRow) * height, 0);
        return buffer;
    };
    if (static_cast<int>(buffers_.size()) < depth_) {
        buffers_.push_back(resized());
        return buffers_.back();
    }
    // A free buffer of the old size makes room for one of the new size.
    auto stale = std::find_if(buffers_.begin(), buffers_.end(), isFree);
    if (stale == buffers_.end()) return nullptr;
    *stale = resized();
    return *stale;
}

} // namespace kit::x11
