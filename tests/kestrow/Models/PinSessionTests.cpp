/*
 * Drives a PinSession between a fake capture engine, which records requests and can hold starts
 * and stops open, and a real PinnedWindowController on a simulated desktop. State set on the
 * session is published through objectWillChange and pushed to the attached window, while frame
 * reports travel back from the window and may ask the engine for a new output size. Asynchronous
 * starts and stops advance only when a test runs the main loop. Losing screen access is final for
 * a session, and closing its window leaves capture running.
 */
#include "Models/PinSession.hpp"

#include "support/FakePinCaptureEngine.hpp"
#include "Windows/PinnedWindowController.hpp"

#include "kit/dispatch/MainLoop.hpp"
#include "kit/dispatch/Task.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kestrow::testing {
namespace {

using Status = PinSession::Status;
using kit::Rect;
using kit::Size;

// The starting source of each session made here. Tests compare against a fresh copy to prove that
// nothing in it changed.
CaptureSourceMetadata notesSource() {
    return CaptureSourceMetadata(CaptureSourceMetadata::Kind::window, "Notes — Groceries", Size{1000, 700}, 42u, 77);
}

// The window has no owning application, so metadata built from this filter is named by the title
// alone and has no process ID.
kit::ContentFilterRef windowFilter(const char* title, Size size) {
    return kit::ContentFilter::forWindow(kit::ShareableWindow{7, title, Rect{0, 0, size.width, size.height},
                                                              std::nullopt, true},
                                         2);
}

TEST(PinSessionStatusTest, TextsAndFlags) {
    // The placeholder shows in each status but live, and the recovery offer only after access was
    // removed, always together with the placeholder.
    struct Case {
        Status status;
        const char* text;
        bool placeholder;
        bool recovery;
    } cases[] = {
        {Status::starting, "Starting live mirror…", true, false},
        {Status::live, "Live", false, false},
        {Status::sourceUnavailable, "Source window unavailable", true, false},
        {Status::screenAccessRemoved, "Screen access was removed", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayName(c.status), c.text);
        EXPECT_EQ(showsPlaceholder(c.status), c.placeholder) << c.text;
        EXPECT_EQ(showsScreenAccessRecovery(c.status), c.recovery) << c.text;
    }
}

class PinSessionTest : public ::testing::Test {
protected:
    // The main loop is shared by the whole process. Resetting it before and after a test keeps
    // work queued by one test from running in another.
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override {
        // Some tests have closed the window already, so closeWindow has to accept a second call.
        if (session) session->closeWindow();
        session.reset();
        kit::MainLoop::main().reset();
    }

    // Replaces the current session but keeps the same engine and change count, so tests that build
    // several sessions clear the records they read. The window size 420 by 294 is the source's
    // 1000 by 700 times 0.42, which keeps its proportions.
    std::shared_ptr<PinSession> makeSession(double opacity = 1.0, CropState crop = CropState::full()) {
        session = std::make_shared<PinSession>(kit::Uuid(), notesSource(), engine, opacity, crop, Size{420, 294});
        changes = session->objectWillChange.connect([this] { ++changeCount; });
        return session;
    }

    // A real pinned window, wired back to the session the way the pin manager does it.
    std::shared_ptr<PinnedWindowController> attachWindow() {
        PinnedWindowController::Configuration configuration;
        configuration.sourceTitle = session->source()->displayName;
        configuration.sourceContentSize = session->source()->contentSize;
        configuration.initialSize = session->windowSize();
        PinnedWindowController::Callbacks callbacks;
        // The controller stores this callback. A shared pointer in it would keep the session alive
        // for as long as the controller exists.
        std::weak_ptr<PinSession> weak = session;
        callbacks.onFrameChange = [weak](Rect frame, double scale) {
            if (auto s = weak.lock()) s->updateWindowFrame(frame, scale);
        };
        auto controller = PinnedWindowController::make(configuration, callbacks);
        session->attachWindowController(controller);
        return controller;
    }

    // Expects a fresh session, since starting is reached by doing nothing and screenAccessRemoved
    // cannot be left again. The ASSERT at the end returns from this helper only, so the calling
    // test carries on after a failure.
    void bringTo(Status status) {
        switch (status) {
        case Status::starting: break;
        case Status::live: session->markLive(); break;
        case Status::sourceUnavailable: session->markSourceUnavailable(); break;
        case Status::screenAccessRemoved: session->markScreenAccessRemoved(); break;
        }
        ASSERT_EQ(session->status().get(), status);
    }

    // Declared first so that it is destroyed last, after the session and the engine.
    kit::sim::SimDesktop desktop;
    std::shared_ptr<FakePinCaptureEngine> engine = std::make_shared<FakePinCaptureEngine>();
    std::shared_ptr<PinSession> session;
    kit::Subscription changes;
    // Counts change notices over the whole test. It is set to 0 right before the step being
    // checked, because attaching a window or earlier steps may publish too.
    int changeCount = 0;
};

TEST_F(PinSessionTest, StartsWithTheGivenValuesAndAClampedOpacity) {
    // Opacity is held between 0.25 and 1, so 3.0 becomes 1.0 here and 0.1 becomes 0.25 in the last
    // line.
    makeSession(3.0);
    EXPECT_EQ(session->status().get(), Status::starting);
    EXPECT_EQ(session->opacity().get(), 1.0);
    EXPECT_EQ(session->source().get(), notesSource());
    EXPECT_TRUE(session->cropState()->isFull());
    EXPECT_FALSE(session->isSourceControlEnabled().get());
    EXPECT_FALSE(session->isKeyboardControlEnabled().get());
    EXPECT_EQ(session->cameraShape().get(), CameraPinShape::circle);
    // Until a window is attached, the size is the one given to the constructor and the position is
    // the origin.
    EXPECT_EQ(session->windowSize(), Size(420, 294));
    EXPECT_EQ(session->windowPosition(), kit::Point(0, 0));
    EXPECT_EQ(session->pinnedWindowController(), nullptr);
    EXPECT_FALSE(session->lastBackingScaleFactor());
    EXPECT_FALSE(session->hasStoppedCapture());
    EXPECT_EQ(makeSession(0.1)->opacity().get(), 0.25);
}

TEST_F(PinSessionTest, AttachingPushesTheStateAndReportsTheRealFrame) {
    CropState crop(0.1, 0.1, 0.5, 0.5);
    makeSession(0.5, crop);
    auto controller = attachWindow();
    auto frame = controller->window()->frame();

    EXPECT_EQ(controller->opacity(), 0.5);
    EXPECT_EQ(controller->cropState(), crop);
    EXPECT_EQ(controller->statusText(), "Starting live mirror…");
    EXPECT_TRUE(controller->showsPlaceholder());
    EXPECT_FALSE(controller->showsScreenAccessRecovery());
    EXPECT_EQ(controller->window()->frame().size, frame.size) << "attaching never resizes the window to the crop";

    // Attaching replaces the constructor's size and the zero position with the window's actual
    // frame, without waiting for the user to move or resize it.
    EXPECT_EQ(session->windowSize(), frame.size);
    EXPECT_EQ(session->windowPosition(), frame.origin);
    EXPECT_EQ(session->lastBackingScaleFactor(), controller->backingScaleFactor());
    ASSERT_FALSE(engine->outputSizeRequests.empty()) << "the first report always asks for an output size";
    // The request carries the frame size and the scale separately; the size is not multiplied
    // beforehand.
    EXPECT_EQ(engine->outputSizeRequests.back(),
              (FakePinCaptureEngine::OutputSizeRequest{frame.size, controller->backingScaleFactor()}));
}

TEST_F(PinSessionTest, FrameReportsAskForAnOutputSizeOnlyWhenSizeOrScaleChanged) {
    // A report is compared with the one before it. Scale 2.005 followed by 2.0 differs by 0.005,
    // within the tolerance, and the moved origin does not count, so nothing is asked. The first
    // report has no earlier scale and asks even when the size equals the constructor's.
    struct Case {
        const char* name;
        std::optional<double> previousScale;  // none: the first report
        std::optional<Rect> frame;
        double scale;
        bool asks;
    } cases[] = {
        {"first report of the same size", std::nullopt, Rect{0, 0, 420, 294}, 2.0, true},
        {"same size, scale within 0.01", 2.005, Rect{10, 20, 420, 294}, 2.0, false},
        {"same size, scale 1 after 2", 2.0, Rect{0, 0, 420, 294}, 1.0, true},
        {"another size, same scale", 2.0, Rect{0, 0, 500, 350}, 2.0, true},
        {"no frame", 2.0, std::nullopt, 1.0, false},
    };
    for (const auto& c : cases) {
        makeSession();
        if (c.previousScale) session->updateWindowFrame(Rect{0, 0, 420, 294}, *c.previousScale);
        // The preparing report is a first report and made a request of its own, which must not be
        // counted.
        engine->outputSizeRequests.clear();

        session->updateWindowFrame(c.frame, c.scale);
        EXPECT_EQ(engine->outputSizeRequests.size(), c.asks ? 1u : 0u) << c.name;
        if (c.frame) {
            EXPECT_EQ(session->windowSize(), c.frame->size) << c.name;
            EXPECT_EQ(session->windowPosition(), c.frame->origin) << c.name;
            EXPECT_EQ(session->lastBackingScaleFactor(), c.scale) << c.name << ": the scale is always kept";
        } else {
            // A report without a frame is dropped whole: its scale of 1.0 does not replace the
            // earlier 2.0.
            EXPECT_EQ(session->lastBackingScaleFactor(), c.previousScale) << c.name;
        }
    }
}

TEST_F(PinSessionTest, OpacityChangesBeyondTheToleranceArePublishedAndPushed) {
    // The value is limited first and compared with the current one afterwards. So 0.1 becomes
    // 0.25, equals the current opacity and publishes nothing, while 0.2505 is only 0.0005 away and
    // is ignored, leaving 0.25 in place.
    struct Case {
        double initial;
        double value;
        double expected;
        bool publishes;
    } cases[] = {
        {0.25, 0.1, 0.25, false},
        {0.25, 0.2505, 0.25, false},
        {0.5, 3.0, 1.0, true},
        {1.0, 0.6, 0.6, true},
    };
    for (const auto& c : cases) {
        makeSession(c.initial);
        auto controller = attachWindow();
        changeCount = 0;
        session->setOpacity(c.value);
        EXPECT_EQ(session->opacity().get(), c.expected) << c.value;
        EXPECT_EQ(changeCount > 0, c.publishes) << c.value;
        EXPECT_DOUBLE_EQ(controller->opacity(), c.expected) << c.value;
        // The next round replaces the session, and TearDown closes only the last one, so each
        // window is closed here.
        session->closeWindow();
    }
}

TEST_F(PinSessionTest, ANewCropResizesTheWindowAndAnEqualOneTouchesNothing) {
    makeSession();
    auto controller = attachWindow();
    auto fullFrame = controller->window()->frame();

    changeCount = 0;
    // An equal crop returns without notice or resize, which matters because a changed crop alters
    // the window's frame.
    session->setCropState(CropState::full());
    EXPECT_EQ(changeCount, 0);
    EXPECT_EQ(controller->window()->frame(), fullFrame);

    // The left half of the 1000 by 700 source is 500 by 700, so a landscape window has to become a
    // portrait one.
    CropState half(0, 0, 0.5, 1);
    session->setCropState(half);
    EXPECT_EQ(session->cropState().get(), half);
    EXPECT_GT(changeCount, 0);
    EXPECT_EQ(controller->cropState(), half);
    EXPECT_EQ(controller->viewportCropState(), half);
    EXPECT_NE(controller->window()->frame().size, fullFrame.size) << "the window takes the crop's shape";
}

TEST_F(PinSessionTest, StatusTransitions) {
    using Op = std::function<void(PinSession&)>;
    auto filter = windowFilter("Other", {800, 600});
    struct Step {
        const char* name;
        Op op;
    };
    // The order here must match the columns of the table below. A new step also needs a larger
    // `to` array and a higher loop limit, both written as 5.
    Step steps[] = {
        {"markLive", [](PinSession& s) { s.markLive(); }},
        {"markSourceAvailable", [](PinSession& s) { s.markSourceAvailable(); }},
        {"markSourceUnavailable", [](PinSession& s) { s.markSourceUnavailable(); }},
        {"markScreenAccessRemoved", [](PinSession& s) { s.markScreenAccessRemoved(); }},
        {"updateSource", [filter](PinSession& s) { s.updateSource(*filter); }},
    };
    // Rows: from; columns in the order of `steps`.
    struct Row {
        Status from;
        Status to[5];
    } table[] = {
        {Status::starting,
         {Status::live, Status::live, Status::sourceUnavailable, Status::screenAccessRemoved, Status::live}},
        {Status::live,
         {Status::live, Status::live, Status::sourceUnavailable, Status::screenAccessRemoved, Status::live}},
        {Status::sourceUnavailable,
         {Status::live, Status::live, Status::sourceUnavailable, Status::screenAccessRemoved, Status::live}},
        {Status::screenAccessRemoved,
         {Status::screenAccessRemoved, Status::screenAccessRemoved, Status::screenAccessRemoved,
          Status::screenAccessRemoved, Status::screenAccessRemoved}},
    };
    for (const auto& row : table) {
        for (int i = 0; i < 5; ++i) {
            // Each cell gets its own session and window, so the result depends on the starting
            // status and one step, not on earlier cells.
            makeSession();
            auto controller = attachWindow();
            bringTo(row.from);
            steps[i].op(*session);
            auto to = row.to[i];
            auto context = std::string(displayName(row.from)) + " / " + steps[i].name;
            EXPECT_EQ(session->status().get(), to) << context;
            // The window is checked beside the session, since a status that changed without being
            // pushed would leave an outdated text or placeholder on screen.
            EXPECT_EQ(controller->statusText(), displayName(to)) << context;
            EXPECT_EQ(controller->showsPlaceholder(), showsPlaceholder(to)) << context;
            EXPECT_EQ(controller->showsScreenAccessRecovery(), showsScreenAccessRecovery(to)) << context;
            session->closeWindow();
        }
    }
}

TEST_F(PinSessionTest, LosingScreenAccessDetachesTheRendererOnceAndFreezesTheSource) {
    makeSession();
    auto controller = attachWindow();
    session->markLive();
    session->markScreenAccessRemoved();
    EXPECT_EQ(engine->detachCount, 1u);
    // The repeated call finds the status already set and must not detach the renderer a second
    // time.
    session->markScreenAccessRemoved();
    EXPECT_EQ(engine->detachCount, 1u);

    // A source that arrives after access was lost is ignored completely: neither the metadata nor
    // the window title may change, or the pin would name a window it no longer shows.
    session->updateSource(*windowFilter("Other", {800, 600}));
    EXPECT_EQ(session->source().get(), notesSource());
    EXPECT_EQ(controller->sourceTitle(), notesSource().displayName);
    EXPECT_EQ(controller->statusText(), "Screen access was removed");
    EXPECT_TRUE(controller->showsScreenAccessRecovery());
}

TEST_F(PinSessionTest, ANewSourceReplacesTheMetadataAndTheWindowTitle) {
    makeSession();
    auto controller = attachWindow();
    auto filter = windowFilter("Other", {800, 600});
    session->updateSource(*filter);
    // The whole metadata is replaced, identifiers included: window 42 of process 77 gives way to
    // window 7 without a process.
    EXPECT_EQ(session->source().get(), CaptureSourceMetadata(*filter));
    EXPECT_EQ(controller->sourceTitle(), CaptureSourceMetadata(*filter).displayName);
    EXPECT_EQ(controller->sourceContentSize(), Size(800, 600));
    // The session was still starting; receiving a source is enough to make it live without a call
    // to markLive.
    EXPECT_EQ(session->status().get(), Status::live);
}

TEST_F(PinSessionTest, SourceContentSizeAcceptsOnlyANewUsableSize) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Each side has to be finite and greater than zero. The last entry is usable but equals the
    // current size, so it is ignored for that reason and publishes nothing.
    Size ignored[] = {{0, 500}, {500, 0}, {-10, 500}, {nan, 500}, {500, nan}, {inf, 500}, {1000, 700}};
    makeSession();
    auto controller = attachWindow();
    for (auto size : ignored) {
        changeCount = 0;
        session->updateSourceContentSize(size);
        EXPECT_EQ(session->source().get(), notesSource()) << size.width << " × " << size.height;
        EXPECT_EQ(changeCount, 0);
    }

    // Unlike updateSource, this path changes one field and leaves the rest of the source alone.
    session->updateSourceContentSize({1200, 800});
    auto expected = notesSource();
    expected.contentSize = {1200, 800};
    EXPECT_EQ(session->source().get(), expected) << "kind, name and identifiers are kept";
    EXPECT_EQ(controller->sourceContentSize(), Size(1200, 800));
    EXPECT_EQ(session->status().get(), Status::starting) << "the status is not touched";
}

TEST_F(PinSessionTest, KeyboardControlStaysOffWithoutSourceControl) {
    makeSession();
    auto controller = attachWindow();
    // Being live rules out the status as the reason for the refusal; what is missing is source
    // control, which is off in a new session.
    session->markLive();
    changeCount = 0;
    session->setKeyboardControlEnabled(true);
    EXPECT_FALSE(session->isKeyboardControlEnabled().get());
    EXPECT_FALSE(controller->isKeyboardControlEnabled());
    EXPECT_EQ(changeCount, 0);
}

TEST_F(PinSessionTest, StartPassesTheWindowSizeAndTheEnginesFailure) {
    makeSession();
    // The start below has to use this reported size, not the 420 by 294 given to the constructor.
    session->updateWindowFrame(Rect{0, 0, 500, 350}, 1.0);
    auto sink = std::make_shared<VideoRenderSink>(std::make_shared<kit::SampleBufferVideoRenderer>());
    // Keeps the start pending, so the recorded request can be examined before its outcome is
    // decided.
    engine->holdsStarts = true;
    bool failed = false;
    auto task = kit::Task<>::run([s = session, sink, &failed]() -> kit::Async<void> {
        // The engine's failure appears when the coroutine resumes, so the co_await has to be
        // inside the try block. Comparing the message shows that the session passes on the
        // engine's own error.
        try {
            auto starting = s->startCapture(sink, 1.0);
            co_await starting;
        } catch (const std::runtime_error& e) {
            failed = std::string(e.what()) == "refused";
        }
    });
    // Runs the task up to the held start, where it waits until finishStart is called.
    kit::MainLoop::main().runUntilIdle();
    ASSERT_EQ(engine->starts.size(), 1u);
    EXPECT_EQ(engine->starts[0].renderer, sink);
    EXPECT_EQ(engine->starts[0].targetWindowSize, Size(500, 350));
    EXPECT_EQ(engine->starts[0].backingScaleFactor, 1.0);

    engine->finishStart(std::make_exception_ptr(std::runtime_error("refused")));
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(task.isFinished());
    EXPECT_TRUE(failed);
}

TEST_F(PinSessionTest, TwoStopsStopTheEngineOnce) {
    makeSession();
    // Holding the first stop open creates the moment in which a second one can arrive while the
    // engine is still busy.
    engine->holdsStops = true;
    auto stop = [s = session]() -> kit::Async<void> {
        auto stopping = s->stopCapture();
        co_await stopping;
    };
    auto first = kit::Task<>::run(stop);
    auto second = kit::Task<>::run(stop);
    kit::MainLoop::main().runUntilIdle();
    // The flag is set before the engine has finished, which is how the second call knows to return
    // at once. It therefore means that stopping has begun, not that the engine is done; only the
    // first caller learns that, by waiting.
    EXPECT_TRUE(session->hasStoppedCapture());
    EXPECT_EQ(engine->stopCount, 1u);
    EXPECT_FALSE(first.isFinished());
    EXPECT_TRUE(second.isFinished()) << "the second stop does not wait for the engine";

    engine->finishStop();
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(first.isFinished());
    // A stop that comes after the engine has finished also returns without reaching it again.
    auto third = kit::Task<>::run(stop);
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(third.isFinished());
    EXPECT_EQ(engine->stopCount, 1u);
}

TEST_F(PinSessionTest, ClosingReleasesTheWindowAndLaterCallsOnlyChangeTheSession) {
    makeSession();
    // The test keeps its own references to the controller and panel, because the session gives up
    // its reference on closing and both are examined afterwards.
    auto controller = attachWindow();
    auto panel = controller->window();
    session->closeWindow();
    EXPECT_EQ(engine->detachCount, 1u);
    EXPECT_TRUE(panel->isClosed());
    EXPECT_EQ(session->pinnedWindowController(), nullptr);
    // Whoever closes a pin has to call stopCapture separately to end capture.
    EXPECT_EQ(engine->stopCount, 0u) << "closing the window does not stop capture";

    auto opacityBefore = controller->opacity();
    // With no controller attached, setters still update the session, while the calls that concern
    // only the window do nothing. The old controller keeps its last opacity and status text, and
    // showWindow does not bring the closed panel back.
    session->setOpacity(0.3);
    session->setCropState(CropState(0, 0, 0.5, 0.5));
    session->markLive();
    session->showWindow();
    session->moveWindow(PinnedWindowPlacement::bottomLeft);
    session->beginCropEditing();
    EXPECT_EQ(session->opacity().get(), 0.3);
    EXPECT_EQ(session->status().get(), Status::live);
    EXPECT_EQ(controller->opacity(), opacityBefore);
    EXPECT_EQ(controller->statusText(), "Starting live mirror…");
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
} // namespace kestrow::testing
