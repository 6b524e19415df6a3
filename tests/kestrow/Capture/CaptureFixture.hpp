/*
 * Runs a capture engine against a simulated service, so that a test decides when each asynchronous
 * step happens. Engine calls start as tasks that write their ending into a shared outcome. The
 * test then alternates between settling the queues and telling the simulated stream to complete an
 * operation. Engine events gather in one vector, which is cleared once a start has committed, so
 * later checks see just what the test itself caused.
 */
#pragma once
// The smallest desktop a capture engine needs: the simulated capture service, one window
// filter, one renderer and its sink, and the engine's events.

#include "Capture/CaptureEngine.hpp"
#include "Capture/CaptureEngineError.hpp"
#include "kit/capture/ScreenCaptureAccess.hpp"
#include "kit/capture/StreamError.hpp"
#include "kit/dispatch/Task.hpp"
#include "kit/sim/SimCaptureService.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace kestrow::testing {

// How an awaited engine call ended.
struct Outcome {
    // Set last, on success and after a handled error alike, so it has to be read together with the
    // other flags.
    bool finished = false;
    bool cancelled = false;
    bool missingFilter = false;
    std::optional<long> errorCode;
    bool succeeded() const { return finished && !cancelled && !missingFilter && !errorCode; }
};

class FixedAccess : public kit::ScreenCaptureAccessProvider {
public:
    explicit FixedAccess(bool granted) : granted_(granted) {}
    bool preflight() override { return granted_; }
    bool request() override { return granted_; }

private:
    bool granted_;
};

class CaptureFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The main loop outlives a single test, so it is reset both before and after.
        kit::MainLoop::main().reset();
        service = kit::sim::SimCaptureService::install();
        renderer->setRecordsCalls(true);
        engine = std::make_shared<CaptureEngine>();
        engine->setOnEvent([this](const CaptureEngine::Event& e) { events.push_back(e); });
    }
    void TearDown() override {
        // Queued work runs while the engine and the event vector its callback writes to still
        // exist.
        settle();
        engine.reset();
        service->drainFrameworkQueue();
        kit::sim::SimCaptureService::uninstall();
        kit::setScreenCaptureAccessProvider(nullptr);
        kit::MainLoop::main().reset();
    }

    static kit::ContentFilterRef windowFilter(double width, double height, double scale = 2) {
        return kit::ContentFilter::forWindow(kit::ShareableWindow{42, "Notes", kit::Rect{100, 100, width, height},
                                                                  std::nullopt, true},
                                             scale);
    }

    // Lets every hop between threads and every ready main-thread job run.
    void settle() {
        // A main-thread job may post back to a framework queue that was already drained in this
        // round, so one round is not enough. The clock is left alone: delayed work needs an
        // explicit advance.
        for (int i = 0; i < 3; ++i) {
            service->drainFrameworkQueue();
            if (engine) engine->sampleHandlerQueue().drain();
            kit::MainLoop::main().runUntilIdle();
        }
    }

    template <typename F>
    std::shared_ptr<Outcome> await(F call) {
        auto outcome = std::make_shared<Outcome>();
        kit::Task<>::run([outcome, call]() -> kit::Async<void> {
            try {
                // The call is made inside the try block, so an error thrown before the first
                // suspension is recorded too.
                auto async = call();
                co_await async;
            } catch (const kit::CancellationError&) {
                outcome->cancelled = true;
            } catch (const CaptureEngineError&) {
                // Any engine error counts as a missing filter; its kind is not looked at.
                outcome->missingFilter = true;
            } catch (const kit::Error& e) {
                outcome->errorCode = e.code();
            }
            outcome->finished = true;
        });
        return outcome;
    }

    std::shared_ptr<Outcome> start(kit::Size target = {420, 294}, double scale = 2) {
        // The closure copies the shared pointers, so the pending call keeps its engine and sink.
        // The default target of 420 x 294 at scale 2 is 840 x 588 pixels.
        return await([e = engine, s = sink, target, scale] { return e->start(s, target, scale); });
    }
    std::shared_ptr<Outcome> stop() {
        return await([e = engine] { return e->stop(); });
    }

    // A prepared engine whose start has committed.
    kit::sim::SimStream* startRunning(kit::ContentFilterRef filter = windowFilter(1000, 700)) {
        engine->prepare(filter);
        auto outcome = start();
        settle();
        // The stream can be fetched after the first settle because the start has by then reached
        // the service. The second settle lets the awaiting task resume.
        auto* sim = service->lastStream();
        EXPECT_TRUE(sim && sim->completeStart());
        settle();
        EXPECT_TRUE(outcome->succeeded());
        events.clear();
        return sim;
    }

    std::size_t countEvents(auto predicate) const {
        std::size_t n = 0;
        for (const auto& e : events) n += predicate(e) ? 1 : 0;
        return n;
    }
    template <typename Case>
    std::size_t count() const {
        return countEvents([](const CaptureEngine::Event& e) { return e.is<Case>(); });
    }

    std::shared_ptr<kit::sim::SimCaptureService> service;
    std::shared_ptr<kit::SampleBufferVideoRenderer> renderer = std::make_shared<kit::SampleBufferVideoRenderer>();
    // Built from the renderer, which therefore has to be declared first.
    std::shared_ptr<VideoRenderSink> sink = std::make_shared<VideoRenderSink>(renderer);
    std::shared_ptr<CaptureEngine> engine;
    std::vector<CaptureEngine::Event> events;
};

} // namespace kestrow::testing
