// The capture engine's side of frame delivery: the debounced adoption of a new source size.

#include "Capture/CaptureEngine.hpp"

#include "kit/base/MainThread.hpp"

namespace kestrow {

namespace {
constexpr double kSourceSizeDebounceSeconds = 0.35;
}

// Ignores a size from a stream the engine no longer holds. Each accepted call cancels the earlier
// wait, so only the last size of a burst is adopted.
void CaptureEngine::scheduleSourceContentSizeUpdate(kit::Size size, const kit::StreamRef& stream) {
    kit::assertMainThread();
    if (!stream_ || stream_ != stream) return;
    if (sourceResizeTask_) sourceResizeTask_->cancel();
    sourceResizeTask_ = kit::Task<>::run(
        [weak = weak_from_this(), stream, size] { return runSourceSizeUpdate(weak, stream, size); });
}

kit::Async<void> CaptureEngine::runSourceSizeUpdate(std::weak_ptr<CaptureEngine> weak, kit::StreamRef stream,
                                                    kit::Size size) {
    try {
        auto settling = kit::sleep(kSourceSizeDebounceSeconds);
        co_await settling;
    } catch (const kit::CancellationError&) {
        co_return;
    }
    if (kit::isTaskCancelled()) co_return;
    {
        auto engine = weak.lock();
        // The stream may have been replaced during the wait, and its size would then describe the
        // wrong source.
        if (!engine || engine->stream_ != stream) co_return;
        // Stored before the update below, which reads this field. The event goes out even if the
        // change proves too small to reconfigure the stream.
        engine->sourceContentSize_ = size;
        engine->send(Event::sourceContentSizeChanged(size));
    }
    auto applying = applyPendingConfiguration(weak);
    co_await applying;
}

} // namespace kestrow
