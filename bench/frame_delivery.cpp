// Frames per second from a capture engine's sample handler to the display layer's
// renderer at 2560 × 1600, and the heap allocations each frame costs on the way.

#include "Capture/CaptureEngine.hpp"
#include "Capture/FrameDispatcher.hpp"
#include "Capture/VideoRenderSink.hpp"
#include "kit/capture/FrameInfo.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/dispatch/Task.hpp"
#include "kit/media/SampleBufferVideoRenderer.hpp"
#include "kit/sim/SimCaptureService.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> gAllocations{0};
}

// GCC sees through the replaced operators below and takes malloc/free for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 1600;

// A captured frame of a window letterboxed into the output, as a stream delivers it.
kit::SampleBufferRef capturedFrame() {
    kit::sim::SimFrame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.screenRect = kit::Rect{0, 0, 1280, 700};
    frame.contentRect = kit::Rect{0, 100, kWidth, 1400};
    return frame.makeSampleBuffer();
}

// The two steps of the sample handler that follow its checks: the size check and the
// hand-over to the sink, which trims and enqueues the frame.
void BM_DispatcherAndSink(benchmark::State& state) {
    auto renderer = std::make_shared<kit::SampleBufferVideoRenderer>();
    kestrow::FrameDispatcher dispatcher;
    dispatcher.attach(std::make_shared<kestrow::VideoRenderSink>(renderer));
    auto sample = capturedFrame();
    const auto& info = sample->sampleAttachmentsArray()->front();
    kit::Size screenSize = kit::mediaValue<kit::Rect>(info, kit::frame_info::kScreenRect)->size;
    auto contentRect = *kit::mediaValue<kit::Rect>(info, kit::frame_info::kContentRect);
    dispatcher.resetObservedContentSize(screenSize);
    dispatcher.render(sample, contentRect);  // warms the cached format description

    std::size_t before = gAllocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(dispatcher.hasMeaningfulContentSizeChange(screenSize));
        dispatcher.render(sample, contentRect);
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["allocations_per_frame"] = static_cast<double>(gAllocations.load() - before) / frames;
}
BENCHMARK(BM_DispatcherAndSink);

// The whole road: the stream queues each frame on the engine's sample queue, whose
// handler checks it and passes it through dispatcher and sink.
void BM_EngineSampleQueue(benchmark::State& state) {
    kit::MainLoop::main().reset();
    auto service = kit::sim::SimCaptureService::install();
    service->setAutoComplete(true);
    auto renderer = std::make_shared<kit::SampleBufferVideoRenderer>();
    auto engine = std::make_shared<kestrow::CaptureEngine>();
    engine->prepare(kit::ContentFilter::forWindow(
        kit::ShareableWindow{1, "Bench", kit::Rect{0, 0, 1280, 700}, std::nullopt, true}, 2));
    auto sink = std::make_shared<kestrow::VideoRenderSink>(renderer);
    kit::Task<>::run([engine, sink] { return engine->start(sink, {1280, 800}, 2); });
    kit::MainLoop::main().runUntilIdle();
    auto* stream = service->lastStream();
    auto sample = capturedFrame();

    for (auto _ : state) {
        stream->pushSampleBuffer(sample);
        // Keeps the queue short, as a stream's queue depth does.
        if (state.iterations() % 3 == 0) stream->drainOutputQueue();
    }
    stream->drainOutputQueue();
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["displayed"] = static_cast<double>(renderer->enqueuedCount());

    engine.reset();
    kit::sim::SimCaptureService::uninstall();
    kit::MainLoop::main().reset();
}
BENCHMARK(BM_EngineSampleQueue)->UseRealTime();

} // namespace
