/*
 * Follows captured frames from the simulated stream to the renderer, and their sizes to the
 * engine's events. The dispatcher is first tested alone: it forwards frames to an attached sink
 * and judges whether a content size differs enough from the last accepted one. The engine tests
 * then push frames through a running stream, settle the queues and advance the clock. Size changes
 * are reported after a quiet period, so moving the clock is part of the expected order.
 */
#include "CaptureFixture.hpp"

#include "Capture/FrameDispatcher.hpp"
#include "kit/capture/FrameInfo.hpp"

#include <limits>

namespace kestrow::testing {
namespace {

using Event = CaptureEngine::Event;
using kit::sim::SimFrame;
using kit::sim::SimStreamOperation;

// A change counts when the proportions shift noticeably or a side grows or shrinks enough. Growing
// 1 % both ways keeps the proportions and is ignored, while 1 % in width alone distorts them and
// counts. Sizes that are not positive and finite are rejected even when there is no earlier size.
TEST(FrameDispatcherTest, DecidesWhichSizeChangesAreMeaningful) {
    struct Case {
        const char* name;
        std::optional<kit::Size> last;
        kit::Size next;
        bool expected;
    } cases[] = {
        {"first size", std::nullopt, {100, 100}, true},
        {"same size", kit::Size{100, 100}, {100, 100}, false},
        {"0.4 % wider", kit::Size{100, 100}, {100.4, 100}, false},
        {"1 % wider changes the aspect", kit::Size{100, 100}, {101, 100}, true},
        {"1 % larger both ways", kit::Size{100, 100}, {101, 101}, false},
        {"2 % larger both ways", kit::Size{100, 100}, {102, 102}, true},
        {"2 % lower", kit::Size{100, 100}, {100, 98}, true},
        {"tiny width against a floor of 1", kit::Size{0.5, 100}, {0.51, 100}, true},
        {"zero width", kit::Size{100, 100}, {0, 100}, false},
        {"negative height", std::nullopt, {100, -1}, false},
        {"infinite", std::nullopt, {std::numeric_limits<double>::infinity(), 10}, false},
    };
    for (const auto& c : cases) {
        // A fresh dispatcher for each case, because an accepted size becomes the reference for the
        // next comparison.
        FrameDispatcher dispatcher;
        dispatcher.resetObservedContentSize(c.last);
        EXPECT_EQ(dispatcher.hasMeaningfulContentSizeChange(c.next), c.expected) << c.name;
    }
}

TEST(FrameDispatcherTest, MeasuresSlowDriftAgainstTheLastAcceptedSize) {
    FrameDispatcher dispatcher;
    dispatcher.resetObservedContentSize(kit::Size{100, 100});
    std::vector<bool> reports;
    double w = 100, h = 100;
    // The first step is 1 % away from 100 and is rejected. The second reaches 102.01, is accepted
    // and becomes the new reference, and the next two repeat the pattern. If rejected sizes moved
    // the reference too, slow growth would go unreported.
    for (int frame = 0; frame < 4; ++frame) {
        w *= 1.01;
        h *= 1.01;
        reports.push_back(dispatcher.hasMeaningfulContentSizeChange({w, h}));
    }
    EXPECT_EQ(reports, (std::vector<bool>{false, true, false, true}));
}

TEST(FrameDispatcherTest, DropsFramesWithoutASink) {
    auto renderer = std::make_shared<kit::SampleBufferVideoRenderer>();
    FrameDispatcher dispatcher;
    auto frame = SimFrame{}.makeSampleBuffer();
    dispatcher.render(frame, std::nullopt);
    EXPECT_EQ(renderer->enqueuedCount(), 0u);
    dispatcher.attach(std::make_shared<VideoRenderSink>(renderer));
    dispatcher.render(frame, std::nullopt);
    EXPECT_EQ(renderer->enqueuedCount(), 1u);
    EXPECT_TRUE(dispatcher.detach());
    // The result tells whether a sink was attached, so a second detach gives false.
    EXPECT_FALSE(dispatcher.detach());
    dispatcher.render(frame, std::nullopt);
    EXPECT_EQ(renderer->enqueuedCount(), 1u);
}

class FrameDeliveryTest : public CaptureFixture {
protected:
    static SimFrame frameOfSize(kit::Size screenSize) {
        SimFrame f;
        // The origin matches that of windowFilter, so size is the one difference between frames.
        f.screenRect = kit::Rect{{100, 100}, screenSize};
        return f;
    }
};

TEST_F(FrameDeliveryTest, OnlyCompleteWellFormedFramesReachTheRenderer) {
    using Defect = SimFrame::Defect;
    auto* sim = startRunning();
    struct Case {
        const char* name;
        SimFrame frame;
    };
    auto with = [](auto change) {
        SimFrame f;
        f.screenRect = kit::Rect{0, 0, 500, 500};  // would be a size change if it were tracked
        change(f);
        return f;
    };
    Case dropped[] = {
        {"invalid", with([](SimFrame& f) { f.defect = Defect::invalid; })},
        {"not ready", with([](SimFrame& f) { f.defect = Defect::notReady; })},
        {"no image buffer", with([](SimFrame& f) { f.defect = Defect::noImageBuffer; })},
        {"no attachments", with([](SimFrame& f) { f.defect = Defect::noAttachments; })},
        {"empty attachments", with([](SimFrame& f) { f.defect = Defect::emptyAttachments; })},
        {"status not an integer", with([](SimFrame& f) { f.status = kit::MediaValue(0.0); })},
        {"no status", with([](SimFrame& f) { f.status = kit::MediaValue(std::string("complete")); })},
        {"idle", with([](SimFrame& f) { f.status = kit::FrameStatus::idle; })},
        {"blank", with([](SimFrame& f) { f.status = kit::FrameStatus::blank; })},
        {"suspended", with([](SimFrame& f) { f.status = kit::FrameStatus::suspended; })},
        {"started", with([](SimFrame& f) { f.status = kit::FrameStatus::started; })},
        {"stopped", with([](SimFrame& f) { f.status = kit::FrameStatus::stopped; })},
    };
    // The push succeeds even for these frames: the stream hands them over, and they are dropped
    // further along.
    for (const auto& c : dropped) EXPECT_TRUE(sim->pushFrame(c.frame)) << c.name;
    settle();
    kit::MainLoop::main().advance(1);
    EXPECT_EQ(renderer->enqueuedCount(), 0u);
    EXPECT_TRUE(events.empty()) << "dropped frames are not size-tracked";

    // A good frame still arrives, so the zero count above was not due to a stalled stream.
    EXPECT_TRUE(sim->pushFrame(frameOfSize({1000, 700})));
    settle();
    EXPECT_EQ(renderer->enqueuedCount(), 1u);
}

TEST_F(FrameDeliveryTest, AFirstFrameOfTheFiltersSizeIsNoChange) {
    auto* sim = startRunning(windowFilter(1000, 700));
    // Starting takes the filter's size as the reference. 1005 x 703 is about half a percent larger
    // with nearly the same proportions, so it is not reported.
    sim->pushFrame(frameOfSize({1005, 703}));
    settle();
    kit::MainLoop::main().advance(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(FrameDeliveryTest, ABurstOfSizeChangesSettlesIntoOneEvent) {
    auto* sim = startRunning(windowFilter(1000, 700));
    for (double width : {1100.0, 1200.0, 1300.0}) {
        sim->pushFrame(frameOfSize({width, 700}));
        settle();
        // Shorter than the quiet period of 0.35 s, so each new size restarts the wait.
        kit::MainLoop::main().advance(0.1);
    }
    // This makes 0.34 s since the last frame, and the next step makes 0.36 s, so the two checks
    // enclose the 0.35 s delay.
    kit::MainLoop::main().advance(0.24);
    EXPECT_TRUE(events.empty());
    kit::MainLoop::main().advance(0.02);
    EXPECT_EQ(events, std::vector<Event>{Event::sourceContentSizeChanged({1300, 700})});
    EXPECT_EQ(engine->sourceContentSize(), kit::Size(1300, 700));
    ASSERT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 1u) << "reconfigured for the new size";
    // 2600 x 1400 source pixels into the 840 x 588 pin.
    EXPECT_EQ(sim->configurations().back().width, 840);
    // The width limits the fit: 840 x 1400 / 2600 is about 452.3, which becomes 452.
    EXPECT_EQ(sim->configurations().back().height, 452);
}

TEST_F(FrameDeliveryTest, SizeTrackingRunsWhileTheRendererIsDetached) {
    auto* sim = startRunning(windowFilter(1000, 700));
    engine->detachRenderer();
    settle();
    EXPECT_EQ(renderer->flushCount(), 1u);
    // The frame is not drawn, yet its size is still examined, so the engine knows the right size
    // when a renderer is attached again.
    sim->pushFrame(frameOfSize({500, 700}));
    settle();
    kit::MainLoop::main().advance(0.35);
    EXPECT_EQ(renderer->enqueuedCount(), 0u);
    EXPECT_EQ(events, std::vector<Event>{Event::sourceContentSizeChanged({500, 700})});
}

TEST_F(FrameDeliveryTest, ASizeReportOfAReplacedStreamIsIgnored) {
    auto* sim = startRunning(windowFilter(1000, 700));
    sim->pushFrame(frameOfSize({500, 700}));
    // Drains the stream's output without running the main loop, so the stop is requested while the
    // size report is still on its way.
    sim->drainOutputQueue();
    auto stopping = stop();
    settle();
    sim->completeStop();
    // The handler is set again after the stop, so a late report that got through would be
    // recorded.
    engine->setOnEvent([this](const Event& e) { events.push_back(e); });
    kit::MainLoop::main().advance(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(FrameDeliveryTest, TheFlushOfADetachRunsAfterQueuedFrames) {
    auto* sim = startRunning();
    // The frames are still queued when the detach is requested. A flush that overtook them would
    // let a later frame put an image back on the cleared renderer.
    for (int i = 0; i < 20; ++i) sim->pushFrame(frameOfSize({1000, 700}));
    engine->detachRenderer();
    settle();
    auto calls = renderer->recordedCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().call, kit::SampleBufferVideoRenderer::Call::flushRemovingDisplayedImage);
    EXPECT_EQ(renderer->displayedSample(), nullptr);
}

} // namespace
} // namespace kestrow::testing
