/*
 * Lets a test play the capture engine by hand. Calls from the code under test are stored in public
 * lists and counters for the test to compare, while the finish calls, setters and emit let the
 * test decide what the engine does next. Recorded requests have no further effect, so the stream
 * and filter change only through their setters.
 */
#pragma once
// A capture engine stand-in for sessions and the pin manager: it records every call, and
// its starts and stops either finish at once or wait until the test finishes them.

#include "Capture/PinCaptureControlling.hpp"

#include "kit/dispatch/Completion.hpp"

#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

namespace kestrow::testing {

class FakePinCaptureEngine final : public PinCaptureControlling {
public:
    struct StartCall {
        std::shared_ptr<VideoRenderSink> renderer;
        kit::Size targetWindowSize;
        double backingScaleFactor = 0;
    };
    struct OutputSizeRequest {
        kit::Size size;
        double backingScaleFactor = 0;
        // Lets a test compare a whole request at once; the scale factor must match exactly.
        bool operator==(const OutputSizeRequest&) const = default;
    };
    struct SelectionChange {
        kit::ContentFilterRef filter;
        kit::StreamRef stream;
    };

    // When set, starts and stops wait for finishStart / finishStop.
    bool holdsStarts = false;
    // Both flags are read once as a call runs, so clearing one does not release calls already
    // held; those still need their finish call.
    bool holdsStops = false;

    const EventHandler& onEvent() const override { return onEvent_; }
    void setOnEvent(EventHandler handler) override { onEvent_ = std::move(handler); }
    CaptureEngineState state() const override { return state_; }
    const kit::ContentFilterRef& contentFilter() const override { return filter_; }
    const kit::StreamRef& stream() const override { return stream_; }

    kit::Async<void> start(std::shared_ptr<VideoRenderSink> renderer, kit::Size targetWindowSize,
                           double backingScaleFactor) override;
    // Without the first check, an empty stream would match an engine that has none.
    bool owns(const kit::StreamRef& stream) const override { return stream_ && stream == stream_; }
    void applySelectionChange(kit::ContentFilterRef filter, kit::StreamRef stream) override {
        // The engine's own filter and stream stay as they were; a test that wants them to follow
        // calls setContentFilter and setStream.
        selectionChanges.push_back({std::move(filter), std::move(stream)});
    }
    void requestOutputSize(kit::Size size, double backingScaleFactor) override {
        outputSizeRequests.push_back({size, backingScaleFactor});
    }
    void detachRenderer() override { ++detachCount; }
    void applyPerformanceProfile(const PerformanceProfile& profile) override { profiles.push_back(profile); }
    kit::Async<void> stop() override;

    // Finishes the oldest held call; false when none is held.
    bool finishStart(std::exception_ptr error = nullptr);
    bool finishStop();
    // Shows whether a held call has arrived yet. A finishStart made too early returns false and is
    // not remembered for the next start.
    std::size_t heldStarts() const { return pendingStarts_.size(); }
    std::size_t heldStops() const { return pendingStops_.size(); }

    // Delivers an event as the engine would.
    void emit(const CaptureEngineEvent& event) {
        // With no handler set, the event is dropped rather than kept for later.
        if (onEvent_) onEvent_(event);
    }
    void setStream(kit::StreamRef stream) { stream_ = std::move(stream); }
    void setContentFilter(kit::ContentFilterRef filter) { filter_ = std::move(filter); }

    std::vector<StartCall> starts;
    std::size_t stopCount = 0;
    std::size_t finishedStops = 0;
    std::size_t detachCount = 0;
    std::vector<OutputSizeRequest> outputSizeRequests;
    std::vector<PerformanceProfile> profiles;
    std::vector<SelectionChange> selectionChanges;

private:
    EventHandler onEvent_;
    CaptureEngineState state_ = CaptureEngineState::prepared;
    kit::ContentFilterRef filter_;
    kit::StreamRef stream_;
    // Oldest first. An entry leaves the queue before it is settled, so heldStarts no longer counts
    // it when its waiter resumes.
    std::vector<std::shared_ptr<kit::Completion<>>> pendingStarts_;
    std::vector<std::shared_ptr<kit::Completion<>>> pendingStops_;
};

} // namespace kestrow::testing
