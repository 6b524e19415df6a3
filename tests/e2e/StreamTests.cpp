// Capture through the kit's own stream objects on the real desktop.
#include "support/Desktop.hpp"
#include "support/RunLoop.hpp"

#include "kit/app/Application.hpp"
#include "kit/capture/ContentFilter.hpp"
#include "kit/capture/FrameInfo.hpp"
#include "kit/capture/ScreenCaptureAccess.hpp"
#include "kit/capture/ShareableContent.hpp"
#include "kit/capture/Stream.hpp"
#include "kit/capture/StreamError.hpp"
#include "kit/dispatch/SerialQueue.hpp"
#include "kit/dispatch/Task.hpp"
#include "kit/x11/X11Desktop.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using e2e::Desktop;

// Serves as both sample output and delegate of a stream. Callbacks store what they get under the
// mutex while the test thread polls, so the tests read through the locking helpers or take the
// mutex themselves.
struct Recorder : kit::StreamOutput, kit::StreamDelegate {
    std::mutex mutex;
    std::vector<kit::SampleBufferRef> samples;
    std::vector<long> stops;
    int inactive = 0, active = 0;

    void didOutputSampleBuffer(kit::Stream&, const kit::SampleBufferRef& sample, kit::StreamOutputType) override {
        std::lock_guard lock(mutex);
        // The sample is added before the trim: with A and B held, C leaves B and C.
        samples.push_back(sample);
        // Hold only the newest pictures, as a display layer would.
        if (samples.size() > 2) samples.erase(samples.begin());
    }
    void didStopWithError(const std::shared_ptr<kit::Stream>&, const kit::Error& error) override {
        std::lock_guard lock(mutex);
        stops.push_back(error.code());
    }
    void didBecomeInactive(const std::shared_ptr<kit::Stream>&) override {
        std::lock_guard lock(mutex);
        ++inactive;
    }
    void didBecomeActive(const std::shared_ptr<kit::Stream>&) override {
        std::lock_guard lock(mutex);
        ++active;
    }
    // The frame information of the newest complete sample.
    std::optional<std::pair<kit::SampleBufferRef, kit::MediaDictionary>> lastComplete() {
        std::lock_guard lock(mutex);
        // Searched from the newest back. Samples without attachments or with another status are
        // passed over, so an idle frame does not hide the last real picture. The result is a pair
        // of copies, so it stays usable after the lock is released and the sample is trimmed away.
        for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
            const auto* infos = (*it)->sampleAttachmentsArray();
            if (!infos || infos->empty()) continue;
            auto status = kit::mediaValue<std::int64_t>(infos->front(), kit::frame_info::kStatus);
            if (status && *status == static_cast<std::int64_t>(kit::FrameStatus::complete)) return std::pair{*it, infos->front()};
        }
        return std::nullopt;
    }
    std::vector<long> stopCodes() {
        std::lock_guard lock(mutex);
        // Returned by value, so the caller can compare the codes without the lock.
        return stops;
    }
};

// Captures an xlogo client, started for each test, through the kit's public stream interface.
// Starting, stopping and listing content are asynchronous, so the helpers run each as a task and
// turn the main loop until it has finished.
class KitStream : public ::testing::Test {
protected:
    void SetUp() override {
        kit::MainLoop::main().reset();
        kit::Application::shared().reset();
        desktop = kit::x11::X11Desktop::start(Desktop::shared().displayName());
        ASSERT_TRUE(desktop);
        auto client = Desktop::shared().launch({"xlogo", "-title", "kestrow stream", "-geometry", "240x160+600+400"});
        ASSERT_TRUE(client);
        logo = *client;
    }
    void TearDown() override {
        if (stream) {
            // The stream is stopped while the desktop and the client still exist. The outcome of
            // the wait and of the task is not checked, so the cleanup goes on even when the stream
            // had already ended in the test.
            auto stop = kit::Task<void>::run([s = stream]() -> kit::Async<void> { co_await s->stopCapture(); });
            e2e::runLoopUntil([&] { return stop.isFinished(); });
        }
        stream.reset();
        queue.drain();
        Desktop::shared().terminate(logo.pid);
        if (desktop) desktop->shutdown();
        desktop.reset();
        kit::Application::shared().reset();
        kit::MainLoop::main().reset();
    }

    // Finds the client by its X window id, not by its title. The result is empty both when the
    // listing does not finish in time and when the window is not in it.
    std::optional<kit::ShareableWindow> findLogo() {
        auto content = kit::Task<kit::ShareableContent>::run([]() -> kit::Async<kit::ShareableContent> {
            co_return co_await kit::ShareableContent::current();
        });
        if (!e2e::runLoopUntil([&] { return content.isFinished(); })) return std::nullopt;
        auto answer = content.get();
        for (const auto& w : answer.windows()) {
            if (w.windowID == logo.window) return w;
        }
        return std::nullopt;
    }

    // Width and height are the size of the delivered picture, not of the window. With scalesToFit,
    // a different aspect ratio leaves bars at the sides or at top and bottom.
    void startStream(const kit::ShareableWindow& window, int width, int height) {
        kit::StreamConfiguration configuration;
        configuration.width = width;
        configuration.height = height;
        // One thirtieth of a second between frames at the least, so at most 30 a second.
        configuration.minimumFrameInterval = kit::MediaTime::make(1, 30);
        // One more than the two samples the recorder keeps.
        configuration.queueDepth = 3;
        configuration.scalesToFit = true;
        // The recorder is passed here as the delegate, for stops and activity changes, and again
        // below as the output, for samples on the test's own queue.
        stream = kit::Stream::create(kit::ContentFilter::forWindow(window), configuration, recorder);
        stream->addStreamOutput(recorder, kit::StreamOutputType::screen, queue);
        auto start = kit::Task<void>::run([s = stream]() -> kit::Async<void> { co_await s->startCapture(); });
        ASSERT_TRUE(e2e::runLoopUntil([&] { return start.isFinished(); }));
        start.get();
    }

    std::shared_ptr<kit::x11::X11Desktop> desktop;
    e2e::Client logo;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    kit::SerialQueue queue{"test.capture.video"};
    // Declared after the queue and the recorder, so it is destroyed before them.
    std::shared_ptr<kit::Stream> stream;
};

TEST_F(KitStream, AccessNeedsNoPermission) {
    EXPECT_TRUE(kit::preflightScreenCaptureAccess());
    EXPECT_TRUE(kit::requestScreenCaptureAccess());
}

TEST_F(KitStream, DeliversSampleBuffersWithFrameInformation) {
    auto window = findLogo();
    ASSERT_TRUE(window) << "the client is not in the shareable content";
    EXPECT_EQ(window->title, "kestrow stream");
    ASSERT_TRUE(window->owningApplication);
    EXPECT_EQ(window->owningApplication->processID, logo.pid);
    // Deliberately not the 3:2 shape of the 240 by 160 client, so that the fitting shows in the
    // content rectangle.
    startStream(*window, 480, 240);
    std::optional<std::pair<kit::SampleBufferRef, kit::MediaDictionary>> last;
    // Assigned inside the condition, so the sample checked below is the very one that ended the
    // wait.
    ASSERT_TRUE(e2e::runLoopUntil([&] { return (last = recorder->lastComplete()).has_value(); }));
    const auto& [sample, info] = *last;
    ASSERT_TRUE(sample->imageBuffer());
    EXPECT_EQ(sample->imageBuffer()->width(), 480);
    EXPECT_EQ(sample->imageBuffer()->height(), 240);
    ASSERT_TRUE(sample->formatDescription());
    ASSERT_TRUE(sample->sampleTimingInfo(0));
    auto screenRect = kit::mediaValue<kit::Rect>(info, kit::frame_info::kScreenRect);
    auto contentRect = kit::mediaValue<kit::Rect>(info, kit::frame_info::kContentRect);
    ASSERT_TRUE(screenRect && contentRect);
    EXPECT_EQ(*screenRect, window->frame);
    // The smaller of 480/240 = 2 and 240/160 = 1.5 decides: the picture is 360 by 240, and (480 -
    // 360) / 2 = 60 is left free on each side.
    EXPECT_EQ(*contentRect, (kit::Rect{60, 0, 360, 240})) << "240 × 160 scaled to fit 480 × 240, centred";
}

TEST_F(KitStream, TheSourceGoingAwayStopsTheStream) {
    auto window = findLogo();
    ASSERT_TRUE(window);
    startStream(*window, 240, 160);
    // A first picture shows that capture is running before the window is minimised.
    ASSERT_TRUE(e2e::runLoopUntil([&] { return recorder->lastComplete().has_value(); }));
    Desktop::shared().command({"xdotool", "windowminimize", "--sync", std::to_string(logo.window)});
    EXPECT_TRUE(e2e::runLoopUntil([&] {
        // The counters are plain integers written by the callbacks, so reading them needs the
        // recorder's lock.
        std::lock_guard lock(recorder->mutex);
        return recorder->inactive == 1;
    }));
    Desktop::shared().command({"xdotool", "windowactivate", "--sync", std::to_string(logo.window)});
    EXPECT_TRUE(e2e::runLoopUntil([&] {
        std::lock_guard lock(recorder->mutex);
        return recorder->active == 1;
    }));
    // A minimised window only pauses the stream; ending the client is what stops it for good.
    Desktop::shared().terminate(logo.pid);
    EXPECT_TRUE(e2e::runLoopUntil([&] { return !recorder->stopCodes().empty(); }));
    // Compares the whole list, so a second stop or a different code fails too.
    EXPECT_EQ(recorder->stopCodes(), std::vector<long>{kit::stream_error::kNoCaptureSource});
}

TEST_F(KitStream, StartingOnAWindowThatIsGoneFailsWithNoCaptureSource) {
    // The window must be looked up while it still exists; the filter below is then built from this
    // outdated description.
    auto window = findLogo();
    ASSERT_TRUE(window);
    Desktop::shared().terminate(logo.pid);
    // Waits until the server no longer knows the window, or the capture might still find it.
    ASSERT_TRUE(e2e::waitUntil([&] { return !Desktop::shared().window(window->windowID); }));
    kit::StreamConfiguration configuration;
    configuration.width = 100;
    configuration.height = 100;
    stream = kit::Stream::create(kit::ContentFilter::forWindow(*window), configuration, recorder);
    stream->addStreamOutput(recorder, kit::StreamOutputType::screen, queue);
    auto start = kit::Task<void>::run([s = stream]() -> kit::Async<void> { co_await s->startCapture(); });
    // Only the end of the start is awaited, without asking for its result; the failure is expected
    // through the delegate.
    ASSERT_TRUE(e2e::runLoopUntil([&] { return start.isFinished(); }));
    // The worker finds the window gone and stops the stream with the code the app looks for.
    EXPECT_TRUE(e2e::runLoopUntil([&] { return !recorder->stopCodes().empty(); }));
    EXPECT_EQ(recorder->stopCodes(), std::vector<long>{kit::stream_error::kNoCaptureSource});
}

} // namespace
