/*
 * Runs capture streams against a simulated capture service that holds each operation until the
 * test completes or fails it, or answers by itself when auto-complete is on. A test makes a
 * stream, starts an operation through run(), pumps the main loop so the request reaches the
 * simulated stream, answers it and pumps again. Frames arrive on the fixture's serial queue, and
 * stops and activity changes on the service's own queue. Results are therefore read only after the
 * queue concerned has been drained.
 */
#include "kit/backend/CaptureBackend.hpp"
#include "kit/capture/FrameInfo.hpp"
#include "kit/capture/Stream.hpp"
#include "kit/capture/StreamError.hpp"
#include "kit/dispatch/Task.hpp"
#include "kit/sim/SimCaptureService.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using namespace kit;
using sim::SimCaptureService;
using sim::SimFrame;
using sim::SimStreamOperation;

// Serves as both frame output and stream delegate, so its methods run on different threads; the
// mutex guards what they record. Tests read the plain fields without the lock, which is sound only
// after the delivering queue has been drained.
class RecordingOutput : public StreamOutput, public StreamDelegate {
public:
    void didOutputSampleBuffer(Stream&, const SampleBufferRef& sample, StreamOutputType) override {
        std::lock_guard lock(mutex);
        samples.push_back(sample);
        // Falls to false on the first sample delivered elsewhere and stays there. A missing queue
        // pointer also counts as a failure.
        onQueue = onQueue && queue && queue->isCurrent();
    }
    void didStopWithError(const std::shared_ptr<Stream>&, const Error& error) override {
        std::lock_guard lock(mutex);
        stops.push_back(error.code());
        offMain = offMain && !isMainThread();
    }
    void didBecomeInactive(const std::shared_ptr<Stream>&) override {
        std::lock_guard lock(mutex);
        ++inactive;
    }
    void didBecomeActive(const std::shared_ptr<Stream>&) override {
        std::lock_guard lock(mutex);
        ++active;
    }
    std::size_t sampleCount() {
        std::lock_guard lock(mutex);
        return samples.size();
    }

    std::mutex mutex;
    // Not owned. The fixture points it at its own queue, which must outlive the deliveries.
    SerialQueue* queue = nullptr;
    std::vector<SampleBufferRef> samples;
    std::vector<long> stops;
    int inactive = 0;
    int active = 0;
    bool onQueue = true;
    bool offMain = true;
};

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainLoop::main().reset();
        // Has to come before a stream is made: one created without a service fails its operations.
        service = SimCaptureService::install();
        output->queue = &queue;
        filter = ContentFilter::forWindow(ShareableWindow{7, "Notes", Rect{0, 0, 400, 300}, std::nullopt, true}, 2);
    }
    void TearDown() override {
        // Lets deliveries already queued finish while the service and the output still exist.
        queue.drain();
        // One test uninstalls the service itself, so this may be the second call and must do no
        // harm.
        SimCaptureService::uninstall();
        MainLoop::main().reset();
    }

    // Runs `call` in a task and reports whether it has finished and how.
    struct Outcome {
        // Set on success and on a reported Error alike; errorCode tells the two apart. An
        // exception of another type leaves it false.
        bool finished = false;
        std::optional<long> errorCode;
    };
    std::shared_ptr<Outcome> run(std::function<Async<void>()> call) {
        // Shared between caller and task, because the task writes to it long after run() has
        // returned.
        auto outcome = std::make_shared<Outcome>();
        // The task handle is dropped at once. The loop keeps an unfinished task alive, so the work
        // goes on without it.
        Task<>::run([outcome, call]() -> Async<void> {
            try {
                auto async = call();
                co_await async;
            } catch (const Error& e) {
                outcome->errorCode = e.code();
            }
            outcome->finished = true;
        });
        return outcome;
    }

    // Passes the output as delegate only; frames need a separate addStreamOutput. The width of 320
    // lets tests recognise the first configuration later.
    StreamRef makeStream() {
        StreamConfiguration configuration;
        configuration.width = 320;
        stream = Stream::create(filter, configuration, output);
        return stream;
    }

    std::shared_ptr<SimCaptureService> service;
    std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
    SerialQueue queue{"test.stream.samples"};
    ContentFilterRef filter;
    StreamRef stream;
};

// Intervals are compared by value, not by their parts: 1/30 and 2/60 are the same time because 1 x
// 60 = 2 x 30.
TEST(StreamConfigurationTest, ComparesFrameIntervalsAsTimes) {
    StreamConfiguration a, b;
    a.minimumFrameInterval = MediaTime::make(1, 30);
    b.minimumFrameInterval = MediaTime::make(2, 60);
    EXPECT_EQ(a, b);
    b.minimumFrameInterval = MediaTime::make(1, 24);
    EXPECT_NE(a, b);
    // Makes the two equal again, so the name is the only difference the last check can see.
    b = a;
    b.streamName = "other";
    EXPECT_NE(a, b);
}

TEST_F(StreamTest, AwaitedCallsStayPendingUntilTheDesktopAnswers) {
    makeStream();
    auto* sim = service->streamFor(*stream);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->configurations().at(0).width, 320);

    // The lambda holds its own reference to the stream, which keeps it alive for as long as the
    // task may use it.
    auto start = run([s = stream] { return s->startCapture(); });
    MainLoop::main().runUntilIdle();
    EXPECT_FALSE(start->finished);
    EXPECT_EQ(sim->pendingCount(SimStreamOperation::start), 1u);
    sim->completeStart();
    MainLoop::main().runUntilIdle();
    EXPECT_TRUE(start->finished);
    EXPECT_FALSE(start->errorCode);

    StreamConfiguration next;
    next.width = 640;
    auto failing = run([s = stream, next] { return s->updateConfiguration(next); });
    // The update is requested only when the task runs. Without this pass there would be no pending
    // operation to fail.
    MainLoop::main().runUntilIdle();
    sim->failUpdateConfiguration(stream_error::kFailedToStart);
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(failing->errorCode, stream_error::kFailedToStart);
    EXPECT_EQ(stream->configuration().width, 320) << "a failed update keeps the old configuration";

    auto succeeding = run([s = stream, next] { return s->updateConfiguration(next); });
    MainLoop::main().runUntilIdle();
    sim->completeUpdateConfiguration();
    MainLoop::main().runUntilIdle();
    EXPECT_TRUE(succeeding->finished);
    EXPECT_EQ(stream->configuration().width, 640);
    // The simulated stream records each configuration it is handed, refused ones included: the
    // first at creation, the failed update and the successful one.
    EXPECT_EQ(sim->configurations().size(), 3u);
}

TEST_F(StreamTest, AddingTheOutputCanFail) {
    makeStream();
    service->failNextAddOutput(stream_error::kNoCaptureSource);
    try {
        stream->addStreamOutput(output, StreamOutputType::screen, queue);
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.domain(), stream_error::kDomain);
        EXPECT_EQ(e.code(), stream_error::kNoCaptureSource);
    }
    EXPECT_FALSE(service->lastStream()->hasOutput());
    // The scripted failure covers one call only, and the failed attempt left nothing behind that
    // would block a second one.
    EXPECT_NO_THROW(stream->addStreamOutput(output, StreamOutputType::screen, queue));
    // Removal goes by the object, not its type: this temporary was never added, so it is not found
    // although another RecordingOutput is attached.
    EXPECT_THROW(stream->removeStreamOutput(RecordingOutput{}, StreamOutputType::screen), Error);
}

TEST_F(StreamTest, DeliversOnTheOutputQueueFromStartUntilStopCompletes) {
    // Completing by hand opens the gap between request and answer in which the test pushes frames.
    service->setAutoComplete(false);
    makeStream();
    auto* sim = service->lastStream();
    stream->addStreamOutput(output, StreamOutputType::screen, queue);
    EXPECT_FALSE(sim->pushFrame(SimFrame{})) << "not capturing yet";

    auto start = run([s = stream] { return s->startCapture(); });
    MainLoop::main().runUntilIdle();
    EXPECT_TRUE(sim->pushFrame(SimFrame{})) << "frames may come before the start completes";
    sim->completeStart();
    MainLoop::main().runUntilIdle();
    EXPECT_TRUE(sim->pushFrame(SimFrame{}));

    auto stop = run([s = stream] { return s->stopCapture(); });
    MainLoop::main().runUntilIdle();
    EXPECT_TRUE(sim->pushFrame(SimFrame{})) << "still running until the stop completes";
    sim->completeStop();
    MainLoop::main().runUntilIdle();
    EXPECT_TRUE(stop->finished);
    EXPECT_FALSE(sim->pushFrame(SimFrame{}));

    // pushFrame only hands a frame to the queue; its result says it was accepted, not that it has
    // been delivered.
    queue.drain();
    // Five frames are pushed and three accepted: one while the start is pending, one while running
    // and one while the stop is pending.
    EXPECT_EQ(output->sampleCount(), 3u);
    EXPECT_TRUE(output->onQueue);
}

TEST_F(StreamTest, NoNewCallbacksAfterTheOutputIsRemoved) {
    service->setAutoComplete(true);
    makeStream();
    auto* sim = service->lastStream();
    stream->addStreamOutput(output, StreamOutputType::screen, queue);
    auto start = run([s = stream] { return s->startCapture(); });
    MainLoop::main().runUntilIdle();
    ASSERT_TRUE(start->finished);

    std::thread producer([&] {
        for (int i = 0; i < 50; ++i) sim->pushSampleBuffer(SimFrame{}.makeSampleBuffer());
    });
    // All 50 samples are handed over before the output is removed, which makes the expected count
    // exact.
    producer.join();
    stream->removeStreamOutput(*output, StreamOutputType::screen);
    // Samples queued before the removal are still delivered. Removal stops new ones only, so an
    // owner must drain the queue before it can rely on silence.
    queue.drain();
    auto delivered = output->sampleCount();
    EXPECT_EQ(delivered, 50u);
    sim->pushSampleBuffer(SimFrame{}.makeSampleBuffer());
    queue.drain();
    EXPECT_EQ(output->sampleCount(), delivered);
}

TEST_F(StreamTest, ReportsStopsAndActivityFromAFrameworkThread) {
    service->setAutoComplete(true);
    makeStream();
    auto* sim = service->lastStream();
    stream->addStreamOutput(output, StreamOutputType::screen, queue);
    auto start = run([s = stream] { return s->startCapture(); });
    MainLoop::main().runUntilIdle();

    sim->becomeInactive();
    sim->becomeActive();
    sim->stopWithError(stream_error::kNoCaptureSource);
    // These events are delivered asynchronously, so the fields below may be read only after this.
    service->drainFrameworkQueue();
    EXPECT_EQ(output->inactive, 1);
    EXPECT_EQ(output->active, 1);
    EXPECT_EQ(output->stops, std::vector<long>{stream_error::kNoCaptureSource});
    EXPECT_TRUE(output->offMain);
    EXPECT_FALSE(stream->isCapturing());
    EXPECT_FALSE(sim->pushFrame(SimFrame{})) << "a stopped stream delivers nothing";

    auto restart = run([s = stream] { return s->startCapture(); });
    MainLoop::main().runUntilIdle();
    EXPECT_TRUE(restart->finished);
    // The output was not added again, so its registration outlives the stop.
    EXPECT_TRUE(sim->pushFrame(SimFrame{})) << "a stream that stopped by itself can start again";
}

TEST_F(StreamTest, AutoCompleteCanScriptFailures) {
    service->setAutoComplete(true);
    // Scripted on the service before any stream exists, and used up by the first start that comes.
    service->failNext(SimStreamOperation::start, stream_error::kUserDeclined);
    makeStream();
    auto first = run([s = stream] { return s->startCapture(); });
    // Both tasks are waiting before the loop runs. They run in the order they were created, so the
    // first takes the failure and the second succeeds on the same stream.
    auto second = run([s = stream] { return s->startCapture(); });
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(first->errorCode, stream_error::kUserDeclined);
    EXPECT_TRUE(second->finished);
    EXPECT_FALSE(second->errorCode);
}

TEST_F(StreamTest, WithoutABackendEveryOperationFails) {
    SimCaptureService::uninstall();
    // Creating the stream still works without a service. The error appears with each operation:
    // thrown directly by addStreamOutput, and through the await by startCapture.
    makeStream();
    EXPECT_THROW(stream->addStreamOutput(output, StreamOutputType::screen, queue), Error);
    auto start = run([s = stream] { return s->startCapture(); });
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(start->errorCode, stream_error::kFailedToStart);
}

// Each defect spoils one part of an otherwise usable sample. Missing and empty attachments are
// separate cases: the first gives a null array, the second an array with no elements, so a reader
// has to check both.
TEST(SimFrameTest, BuildsMalformedSamples) {
    using Defect = SimFrame::Defect;
    auto frame = [](Defect d) {
        SimFrame f;
        f.defect = d;
        return f.makeSampleBuffer();
    };
    EXPECT_FALSE(frame(Defect::invalid)->isValid());
    EXPECT_FALSE(frame(Defect::notReady)->dataIsReady());
    EXPECT_EQ(frame(Defect::noImageBuffer)->imageBuffer(), nullptr);
    EXPECT_EQ(frame(Defect::noAttachments)->sampleAttachmentsArray(), nullptr);
    EXPECT_TRUE(frame(Defect::emptyAttachments)->sampleAttachmentsArray()->empty());
    EXPECT_FALSE(frame(Defect::noTiming)->sampleTimingInfo(0));

    SimFrame odd;
    // The lookup is strict about type: 0.0 stored as floating point is not found as an integer. A
    // wrong type and a missing key both give a null pointer, as the last check shows for a key
    // that was not set.
    odd.status = MediaValue(0.0);
    odd.contentRect = Rect{1, 2, 3, 4};
    auto sample = odd.makeSampleBuffer();
    const auto& info = sample->sampleAttachmentsArray()->at(0);
    EXPECT_EQ(mediaValue<std::int64_t>(info, frame_info::kStatus), nullptr) << "a status that is not an integer";
    EXPECT_EQ(*mediaValue<Rect>(info, frame_info::kContentRect), Rect(1, 2, 3, 4));
    EXPECT_EQ(mediaValue<Rect>(info, frame_info::kScreenRect), nullptr);
}

} // namespace
