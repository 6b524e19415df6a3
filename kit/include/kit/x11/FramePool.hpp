#pragma once
// The capture buffers of one stream: at most `depth` of them, and a buffer goes back
// into use only when nobody outside the pool still holds it.

#include "kit/x11/CapturedFrame.hpp"

#include <memory>
#include <vector>

namespace kit::x11 {

class FramePool {
public:
    explicit FramePool(int depth) : depth_(depth < 1 ? 1 : depth) {}

    void setDepth(int depth);
    // A buffer of the size that no one else holds, or none when all are held.
    std::shared_ptr<FrameBuffer> acquire(int width, int height);

private:
    int depth_;
    std::vector<std::shared_ptr<FrameBuffer>> buffers_;
};

} // namespace kit::x11
