/*
 * Checks how window size, backing scale, source size and the number of pins turn into a stream
 * configuration, and when a running stream receives a new one. The first tests call the pure
 * calculations directly. The others drive an engine over a simulated stream: a size request is
 * stored, waits 0.3 s for further requests, and is then sent as an update that counts only once
 * the stream completes it. The clock moves only when a test advances it, and starts, updates and
 * stops stay open until the test completes or fails them, so each moment in between can be
 * examined.
 */
#include "CaptureFixture.hpp"

#include <cmath>
#include <limits>

namespace kestrow::testing {
namespace {

using Event = CaptureEngine::Event;
using State = CaptureEngine::State;
using kit::sim::SimStreamOperation;
// Infinity and NaN serve as unusable sizes and scales. NaN compares false with everything, so a
// simple range check can miss it.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PerformanceProfileTest, DependsOnTheNumberOfCapturingPins) {
    // A profile holds the frame rate, the largest output size and the queue depth. From one pin to
    // two only the size shrinks, and from the third pin on the rate also drops, from 30 to 24. No
    // pins count as one.
    struct Case {
        int pins;
        PerformanceProfile expected;
    } cases[] = {
        {0, {30, {2560, 1600}, 3}}, {1, {30, {2560, 1600}, 3}}, {2, {30, {1920, 1200}, 3}},
        {3, {24, {1600, 1000}, 3}}, {4, {24, {1600, 1000}, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(PerformanceProfile::activePinCount(c.pins), c.expected) << c.pins;
}

TEST(OutputDimensionsTest, ScalesTheSourceDownToTheWindowAndTheBound) {
    // Both source and window are turned into pixels, and one common factor fits the source into
    // the window and the maximum. In the second row the source is 2000 x 1400 and the height bound
    // gives 1000 / 1400 = 0.714, so the width is 1428.57, lowered to the even 1428. Unusable
    // backing: the window is 100 x 100 pixels, the factor 0.25, and 75 is lowered to 74. Unusable
    // window: 2 / 400 gives 2 x 1.5, raised to the minimum 2 x 2.
    struct Case {
        const char* name;
        kit::Size content;
        // Pixels per point of the source; the backing value below is the same for the window that
        // shows it.
        double scale;
        kit::Size window;
        double backing;
        // Already in pixels, so it is not multiplied by a scale.
        kit::Size maximum;
        OutputDimensions expected;
    } cases[] = {
        {"fits the pin", {1000, 700}, 2, {420, 294}, 2, {2560, 1600}, {840, 588}},
        {"four pins bound a large pin", {1000, 700}, 2, {2000, 1400}, 2, {1600, 1000}, {1428, 1000}},
        {"never below 2 x 2", {1, 1}, 1, {500, 500}, 2, {2560, 1600}, {2, 2}},
        {"never above the source", {301, 201}, 1, {2000, 2000}, 2, {2560, 1600}, {300, 200}},
        {"odd results are lowered", {841, 589}, 1, {841, 589}, 1, {2560, 1600}, {840, 588}},
        {"non-finite scale counts as 1", {400, 300}, kNaN, {1000, 1000}, 2, {2560, 1600}, {400, 300}},
        {"non-finite content width counts as 2 points", {kInf, 300}, 1, {1000, 1000}, 1, {2560, 1600}, {2, 300}},
        {"unusable window counts as 2 points", {400, 300}, 1, {0, -5}, 1, {2560, 1600}, {2, 2}},
        {"unusable backing counts as 1", {400, 300}, 1, {100, 100}, kInf, {2560, 1600}, {100, 74}},
        {"unusable maximum counts as 2", {400, 300}, 1, {1000, 1000}, 1, {kNaN, 1600}, {2, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaptureEngine::outputDimensions(c.content, c.scale, c.window, c.backing, c.maximum), c.expected)
            << c.name;
    }
}

TEST(StreamConfigurationTest, SetsEveryFieldForThePin) {
    // The window needs 840 x 588 pixels, which is below the three-pin bound of 1600 x 1000, so the
    // profile shows only in the frame interval of 1/24 s and the queue depth.
    auto c = CaptureEngine::makeStreamConfiguration({1000, 700}, 2, {420, 294}, 2, PerformanceProfile::activePinCount(3));
    EXPECT_EQ(c.width, 840);
    EXPECT_EQ(c.height, 588);
    EXPECT_EQ(c.minimumFrameInterval.value, 1);
    EXPECT_EQ(c.minimumFrameInterval.timescale, 24);
    EXPECT_EQ(c.queueDepth, 3);
    EXPECT_EQ(c.pixelFormat, kit::fourCharCode("BGRA"));
    EXPECT_TRUE(c.scalesToFit);
    EXPECT_TRUE(c.preservesAspectRatio);
    EXPECT_TRUE(c.showsCursor);
    EXPECT_FALSE(c.showMouseClicks);
    EXPECT_FALSE(c.capturesAudio);
    EXPECT_FALSE(c.captureMicrophone);
    EXPECT_EQ(c.captureResolution, kit::CaptureResolution::nominal);
    EXPECT_EQ(c.captureDynamicRange, kit::CaptureDynamicRange::sdr);
    EXPECT_TRUE(c.ignoreShadowsSingleWindow);
    EXPECT_TRUE(c.ignoreGlobalClipSingleWindow);
    EXPECT_EQ(c.streamName, "Kestrow Window Mirror");
}

TEST(StreamConfigurationTest, AppliesOnlyChangesWorthIt) {
    // Other fields keep their defaults, so two configurations made here differ only in what a row
    // changes.
    auto make = [](int width, int height, int fps, int depth) {
        kit::StreamConfiguration c;
        c.width = width;
        c.height = height;
        c.minimumFrameInterval = kit::MediaTime::make(1, fps);
        c.queueDepth = depth;
        return c;
    };
    // The size threshold is 8 % of the current value, inclusive and in both directions: 1080 and
    // 920 are each 80 / 1000 away and count, while 1079 gives 7.9 % and does not. A changed rate
    // or queue depth counts without a threshold.
    auto current = make(1000, 500, 30, 3);
    struct Case {
        const char* name;
        kit::StreamConfiguration proposed;
        bool expected;
    } cases[] = {
        {"same", make(1000, 500, 30, 3), false},
        {"width 7.9 %", make(1079, 500, 30, 3), false},
        {"width 8 %", make(1080, 500, 30, 3), true},
        {"narrower by 8 %", make(920, 500, 30, 3), true},
        {"height 8 %", make(1000, 540, 30, 3), true},
        {"frame rate", make(1000, 500, 24, 3), true},
        {"queue depth", make(1000, 500, 30, 4), true},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptureEngine::shouldApplyConfiguration(current, c.proposed), c.expected) << c.name;

    // The same interval written with another timescale is no change.
    auto same = current;
    // 2/60 s equals 1/30 s, so intervals have to be compared as times and not field by field.
    same.minimumFrameInterval = kit::MediaTime::make(2, 60);
    EXPECT_FALSE(CaptureEngine::shouldApplyConfiguration(current, same));
    // A zero width is measured against 1.
    EXPECT_TRUE(CaptureEngine::shouldApplyConfiguration(make(0, 500, 30, 3), make(1, 500, 30, 3)));
}

class ReconfigurationTest : public CaptureFixture {};

// Each request restarts the 0.3 s wait. The third comes at 0.2 s, so nothing may be sent at 0.49 s
// and exactly one update must be out at 0.51 s.
TEST_F(ReconfigurationTest, ContinuedResizingReconfiguresOnce) {
    auto* sim = startRunning();
    engine->requestOutputSize({600, 420}, 2);
    kit::MainLoop::main().advance(0.1);
    engine->requestOutputSize({700, 490}, 2);
    kit::MainLoop::main().advance(0.1);
    engine->requestOutputSize({800, 560}, 2);
    kit::MainLoop::main().advance(0.29);
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 0u);
    kit::MainLoop::main().advance(0.02);
    ASSERT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 1u) << "0.3 s after the third request";
    // 800 x 560 points at scale 2, which is the last request; the two earlier sizes are dropped.
    EXPECT_EQ(sim->configurations().back().width, 1600);
    EXPECT_EQ(sim->configurations().back().height, 1120);
    // The engine takes over the new configuration only when the stream confirms it, and settling
    // lets the waiting coroutine continue.
    sim->completeUpdateConfiguration();
    settle();
    EXPECT_EQ(engine->currentConfiguration(), sim->configurations().back());
    // Waiting far beyond the delay shows that the two replaced requests do not fire later.
    kit::MainLoop::main().advance(5);
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 1u);
}

TEST_F(ReconfigurationTest, TheSameSizeReconfiguresOnlyForARealScaleChange) {
    auto* sim = startRunning();  // 420 x 294 at 2
    // The scale differs from the current one by only 0.005, too little to be worth an update while
    // the size is unchanged.
    engine->requestOutputSize({420, 294}, 2.005);
    kit::MainLoop::main().advance(1);
    EXPECT_EQ(engine->targetBackingScaleFactor(), 2.005) << "the scale is still stored";
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 0u);

    // Now the scale really changes, and the same window needs 420 * 1.5 = 630 pixels of width.
    engine->requestOutputSize({420, 294}, 1.5);
    kit::MainLoop::main().advance(0.3);
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 1u);
    EXPECT_EQ(sim->configurations().back().width, 630);
}

TEST_F(ReconfigurationTest, IgnoresUnusableRequests) {
    auto* sim = startRunning();
    // Each pair has one unusable value: a zero width, a NaN height, a zero scale and an infinite
    // scale.
    for (auto [size, scale] : {std::pair{kit::Size{0, 100}, 2.0}, {kit::Size{100, kNaN}, 2.0},
                               {kit::Size{100, 100}, 0.0}, {kit::Size{100, 100}, kInf}}) {
        engine->requestOutputSize(size, scale);
    }
    kit::MainLoop::main().advance(1);
    // A bad request is dropped as a whole, so its usable half, such as the height 100 beside the
    // zero width, is not stored either.
    EXPECT_EQ(engine->targetWindowSize(), kit::Size(420, 294));
    EXPECT_EQ(engine->targetBackingScaleFactor(), 2.0);
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 0u);
}

TEST_F(ReconfigurationTest, RequestsBeforeRunningAreStoredForLater) {
    // Prepared but not started: there is a source but no running stream to reconfigure, so the
    // request may only change the stored target.
    engine->prepare(windowFilter(1000, 700));
    engine->requestOutputSize({300, 200}, 1);
    kit::MainLoop::main().advance(1);
    EXPECT_EQ(engine->targetWindowSize(), kit::Size(300, 200));
    EXPECT_EQ(kit::MainLoop::main().unfinishedTaskCount(), 0u) << "no reconfiguration is pending";

    auto outcome = start({420, 294}, 2);
    settle();
    engine->requestOutputSize({500, 350}, 2);  // while starting
    // Well past the 0.3 s wait, yet the stream still has only the configuration it was started
    // with, because the start is not complete.
    kit::MainLoop::main().advance(1);
    auto* sim = service->lastStream();
    EXPECT_EQ(sim->configurations().size(), 1u);
    EXPECT_EQ(sim->configurations().at(0).width, 840) << "the start used the size it was given";
    EXPECT_EQ(engine->targetWindowSize(), kit::Size(500, 350));
    // The open start is completed so that nothing is left waiting on it when the test ends.
    sim->completeStart();
    settle();
}

TEST_F(ReconfigurationTest, ANewPerformanceProfileAppliesAtOnce) {
    auto* sim = startRunning(windowFilter(1000, 700));
    engine->requestOutputSize({2000, 1400}, 2);  // output 2000 x 1400 is within the one-pin bound
    kit::MainLoop::main().advance(0.3);
    sim->completeUpdateConfiguration();
    settle();

    // One pin is the profile already in effect, so the update count stays at the 1 from the
    // resize.
    engine->applyPerformanceProfile(PerformanceProfile::activePinCount(1));
    settle();
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 1u) << "an equal profile changes nothing";

    // The clock is not advanced between this call and the check, so an update can only have been
    // sent without the wait. The new bound cuts 2000 x 1400 down to 1428 x 1000.
    engine->applyPerformanceProfile(PerformanceProfile::activePinCount(3));
    settle();
    ASSERT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 2u) << "no debounce";
    EXPECT_EQ(sim->configurations().back().minimumFrameInterval, kit::MediaTime::make(1, 24));
    EXPECT_EQ(sim->configurations().back().width, 1428);
    EXPECT_EQ(sim->configurations().back().height, 1000);
}

TEST_F(ReconfigurationTest, AFrameRateChangeAloneIsWorthApplying) {
    auto* sim = startRunning(windowFilter(400, 250, 1));  // small source: 400 x 250 in every profile
    // Two pins lower the size bound but keep 30 frames per second. The source is smaller than
    // either bound, so the resulting configuration is the same and nothing is sent.
    engine->applyPerformanceProfile(PerformanceProfile::activePinCount(2));
    settle();
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 0u) << "same rate, same size";
    // Three pins drop the rate to 24, and that alone causes an update although the width stays
    // 400.
    engine->applyPerformanceProfile(PerformanceProfile::activePinCount(3));
    settle();
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 1u);
    EXPECT_EQ(sim->configurations().back().width, 400);
}

TEST_F(ReconfigurationTest, AFailedUpdateIsReportedAndKeepsTheConfiguration) {
    auto* sim = startRunning();
    auto before = engine->currentConfiguration();
    engine->requestOutputSize({200, 140}, 2);
    kit::MainLoop::main().advance(0.3);
    // The stream refuses the update, so the engine must report one failure and keep describing
    // what the stream still runs with, not what was requested.
    sim->failUpdateConfiguration(kit::stream_error::kFailedToStart);
    settle();
    EXPECT_EQ(events, std::vector<Event>{Event::failed(ScreenCaptureIssue::unexpected("SCStreamErrorDomain -3802"))});
    EXPECT_EQ(engine->currentConfiguration(), before);
}

TEST_F(ReconfigurationTest, ALateUpdateAfterStopChangesNothing) {
    auto* sim = startRunning();
    engine->requestOutputSize({200, 140}, 2);
    kit::MainLoop::main().advance(0.3);
    // The update has been sent but not answered, so the stop overtakes it.
    auto stopping = stop();
    settle();
    sim->completeStop();
    settle();
    // A handler is set again after the stop, so that an event caused by the late answer would show
    // up in the list.
    engine->setOnEvent([this](const Event& e) { events.push_back(e); });
    sim->failUpdateConfiguration(kit::stream_error::kFailedToStart);
    settle();
    EXPECT_TRUE(events.empty());
    // A stopped engine has no current configuration, and the late answer must not bring one back.
    EXPECT_FALSE(engine->currentConfiguration());
}

TEST_F(ReconfigurationTest, StopCancelsAPendingReconfiguration) {
    auto* sim = startRunning();
    engine->requestOutputSize({200, 140}, 2);
    kit::MainLoop::main().advance(0.1);
    // The stop comes 0.1 s into the wait, before anything was sent. The clock then runs well past
    // the point where the update would have been due.
    auto stopping = stop();
    sim->completeStop();
    kit::MainLoop::main().advance(1);
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 0u);
}

} // namespace
} // namespace kestrow::testing
