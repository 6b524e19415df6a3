/*
 * Passes each frame to the sink attached at that moment and judges whether a source size has
 * really changed. The two jobs share a lock but no data.
 */
#include "Capture/FrameDispatcher.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrow {

void FrameDispatcher::attach(std::shared_ptr<VideoRenderSink> sink) {
    std::lock_guard guard(lock_);
    sink_ = std::move(sink);
}

std::shared_ptr<VideoRenderSink> FrameDispatcher::detach() {
    std::lock_guard guard(lock_);
    // Gives the caller the old sink, or null if none was attached.
    return std::exchange(sink_, nullptr);
}

void FrameDispatcher::render(const kit::SampleBufferRef& sampleBuffer, std::optional<kit::Rect> contentRect) {
    std::shared_ptr<VideoRenderSink> sink;
    {
        std::lock_guard guard(lock_);
        // The copy keeps the sink alive through enqueue, even if detach runs meanwhile.
        sink = sink_;
    }
    if (sink) sink->enqueue(sampleBuffer, contentRect);
}

void FrameDispatcher::resetObservedContentSize(std::optional<kit::Size> size) {
    std::lock_guard guard(lock_);
    lastObservedContentSize_ = size;
}

bool FrameDispatcher::hasMeaningfulContentSizeChange(kit::Size size) {
    double w = size.width, h = size.height;
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) return false;
    std::lock_guard guard(lock_);
    // With nothing recorded, the first valid size counts as a change.
    if (!lastObservedContentSize_) {
        lastObservedContentSize_ = size;
        return true;
    }
    double lw = lastObservedContentSize_->width, lh = lastObservedContentSize_->height;
    double widthChange = std::abs(w - lw) / std::max(lw, 1.0);
    double heightChange = std::abs(h - lh) / std::max(lh, 1.0);
    double aspectChange = std::abs(w / h - lw / lh) / std::max(lw / lh, 0.01);
    // From 1000x800, 1010x808 is refused: 1% on each side and the same ratio. 1010x800 is
    // accepted, as its ratio moves from 1.25 to 1.2625, or 1%.
    if (widthChange >= 0.02 || heightChange >= 0.02 || aspectChange >= 0.005) {
        lastObservedContentSize_ = size;
        return true;
    }
    // Kept, so that slow drift is measured against the size last accepted.
    return false;
}

} // namespace kestrow
