/*
 * Runs the fake's start and stop as coroutines that a test can hold open. A held call waits on a
 * Completion in a queue, and finishStart or finishStop settles the oldest one, so calls end in the
 * order they came.
 */
#include "support/FakePinCaptureEngine.hpp"

namespace kestrow::testing {

kit::Async<void> FakePinCaptureEngine::start(std::shared_ptr<VideoRenderSink> renderer, kit::Size targetWindowSize,
                                             double backingScaleFactor) {
    starts.push_back({std::move(renderer), targetWindowSize, backingScaleFactor});
    state_ = CaptureEngineState::starting;
    // A start that is not held ends with the state still at starting; only finishStart moves it to
    // running.
    if (!holdsStarts) co_return;
    auto completion = kit::Completion<>::make();
    pendingStarts_.push_back(completion);
    auto waiting = completion->value();
    co_await waiting;
}

kit::Async<void> FakePinCaptureEngine::stop() {
    ++stopCount;
    state_ = CaptureEngineState::stopping;
    if (holdsStops) {
        auto completion = kit::Completion<>::make();
        pendingStops_.push_back(completion);
        auto waiting = completion->value();
        co_await waiting;
    }
    state_ = CaptureEngineState::idle;
    // Lags behind stopCount while a stop is waiting.
    ++finishedStops;
}

bool FakePinCaptureEngine::finishStart(std::exception_ptr error) {
    if (pendingStarts_.empty()) return false;
    auto completion = pendingStarts_.front();
    pendingStarts_.erase(pendingStarts_.begin());
    if (error) {
        // A failed start leaves the state untouched, and the waiting caller gets the error.
        completion->fail(error);
    } else {
        state_ = CaptureEngineState::running;
        completion->resolve();
    }
    return true;
}

bool FakePinCaptureEngine::finishStop() {
    if (pendingStops_.empty()) return false;
    auto completion = pendingStops_.front();
    pendingStops_.erase(pendingStops_.begin());
    completion->resolve();
    return true;
}

} // namespace kestrow::testing
