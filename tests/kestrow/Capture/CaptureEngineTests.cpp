/*
 * Checks the capture engine's life cycle against a simulated capture service. The engine must be
 * prepared with a filter before it starts, and each stream operation then stays pending until the
 * test completes or fails it, unless automatic completion is on. That lets a test place a stop, a
 * second start or a stream callback in the middle of an operation. After each step, settle lets
 * the waiting work run, and the test reads the engine's state, the recorded events and the calls
 * made on the stream.
 */
#include "CaptureFixture.hpp"

#include "kit/base/Uuid.hpp"

namespace kestrow::testing {
namespace {

using Event = CaptureEngine::Event;
using State = CaptureEngine::State;
using kit::sim::SimStreamOperation;
namespace code = kit::stream_error;

class CaptureEngineTest : public CaptureFixture {};

TEST_F(CaptureEngineTest, NewEngineHasItsDefaultsAndALabelledSampleQueue) {
    auto fresh = std::make_shared<CaptureEngine>();
    EXPECT_EQ(fresh->state(), State::idle);
    EXPECT_EQ(fresh->targetWindowSize(), kit::Size(640, 400));
    EXPECT_EQ(fresh->targetBackingScaleFactor(), 2.0);
    EXPECT_EQ(fresh->performanceProfile(), PerformanceProfile::activePinCount(1));

    // The label is a prefix, this marker and a UUID that runs to the end, so text after the UUID
    // would make the parse below fail.
    const std::string marker = ".capture.video.";
    const auto& label = fresh->sampleQueueLabel();
    auto at = label.find(marker);
    ASSERT_NE(at, std::string::npos) << label;
    EXPECT_GT(at, 0u) << "a reverse-DNS prefix comes first";
    auto uuid = kit::Uuid::fromString(label.substr(at + marker.size()));
    ASSERT_TRUE(uuid);
    // Printing the parsed value back shows that the label uses the standard spelling, as a parser
    // may accept others.
    EXPECT_EQ(uuid->uuidString(), label.substr(at + marker.size()));
    // The UUID keeps the labels of two engines apart.
    EXPECT_NE(label, engine->sampleQueueLabel());
    EXPECT_EQ(fresh->sampleHandlerQueue().qualityOfService(), kit::QualityOfService::userInitiated);
}

TEST_F(CaptureEngineTest, StartCommitsOnceCaptureRuns) {
    auto filter = windowFilter(1000, 700);
    engine->prepare(filter);
    EXPECT_EQ(engine->state(), State::prepared);

    auto outcome = start({420, 294}, 2);
    settle();
    EXPECT_EQ(engine->state(), State::starting);
    auto* sim = service->lastStream();
    ASSERT_NE(sim, nullptr);
    EXPECT_TRUE(engine->owns(sim->stream()));
    EXPECT_TRUE(sim->hasOutput());
    EXPECT_EQ(sim->initialFilter(), filter);
    // The target 420 x 294 at scale 2 gives 840 x 588. Since 420 / 294 equals 1000 / 700, the
    // target already has the shape of the source and needs no adjustment.
    EXPECT_EQ(sim->configurations().at(0).width, 840);
    EXPECT_EQ(sim->configurations().at(0).height, 588);
    EXPECT_EQ(engine->currentConfiguration(), sim->configurations().at(0));
    EXPECT_EQ(engine->sourceContentSize(), kit::Size(1000, 700));
    // Stream, configuration and source size are in place while the start is pending, but the event
    // waits until capture really runs.
    EXPECT_TRUE(events.empty());

    sim->completeStart();
    settle();
    EXPECT_TRUE(outcome->succeeded());
    EXPECT_EQ(engine->state(), State::running);
    EXPECT_EQ(events, std::vector<Event>{Event::started()});
}

TEST_F(CaptureEngineTest, StartWithoutAFilterFailsAndChangesNothing) {
    auto outcome = start();
    settle();
    EXPECT_TRUE(outcome->missingFilter);
    EXPECT_EQ(engine->state(), State::idle);
    EXPECT_EQ(service->streamCount(), 0u);
    // This is still the default of a new engine: without a filter, the start stores nothing.
    EXPECT_EQ(engine->targetWindowSize(), kit::Size(640, 400));
    EXPECT_STREQ(CaptureEngineError::missingContentFilter().what(), "No window was selected for capture.");
}

TEST_F(CaptureEngineTest, StopWhileStartAwaitsCancelsTheStart) {
    engine->prepare(windowFilter(1000, 700));
    auto starting = start();
    settle();
    auto* sim = service->lastStream();

    // The platform has not yet answered the start, so two operations on the same stream are now
    // open.
    auto stopping = stop();
    settle();
    EXPECT_EQ(engine->state(), State::stopping);
    // The engine lets go of the stream before the platform confirms the stop.
    EXPECT_EQ(engine->stream(), nullptr);
    sim->completeStop();
    settle();
    EXPECT_TRUE(stopping->finished);
    EXPECT_EQ(engine->state(), State::idle);
    // Kept for the comparison at the end, which shows that the late start does not flush the
    // renderer again.
    auto flushesAfterStop = renderer->flushCount();
    EXPECT_EQ(flushesAfterStop, 1u) << "the stop detached and flushed the renderer";

    // The platform reports success after the engine has already gone idle. The resumed start must
    // stop the stream itself, because the engine no longer holds it, which makes the second stop
    // call.
    sim->completeStart();
    settle();
    EXPECT_EQ(sim->callCount(SimStreamOperation::stop), 2u) << "the late start stops what it started";
    sim->completeStop();
    settle();
    // The caller sees a cancelled start, even though the platform's own start succeeded.
    EXPECT_TRUE(starting->cancelled);
    EXPECT_FALSE(sim->hasOutput());
    EXPECT_EQ(engine->state(), State::idle);
    EXPECT_EQ(renderer->flushCount(), flushesAfterStop) << "no second detach";
    EXPECT_EQ(count<Event::Started>(), 0u);
}

TEST_F(CaptureEngineTest, AStartSupersededByAnotherEndsCancelled) {
    engine->prepare(windowFilter(1000, 700));
    auto first = start();
    settle();
    auto* firstStream = service->lastStream();
    // No stop comes in between, so this start replaces the engine's stream while the first start
    // still waits.
    auto second = start();
    settle();
    auto* secondStream = service->lastStream();
    ASSERT_NE(firstStream, secondStream);

    firstStream->completeStart();
    settle();
    // As in the test above, an outdated start stops the stream it started, and that stop needs an
    // answer before the start can end.
    firstStream->completeStop();
    settle();
    EXPECT_TRUE(first->cancelled);
    EXPECT_FALSE(firstStream->hasOutput());
    EXPECT_TRUE(engine->owns(secondStream->stream())) << "the superseded start leaves the new state alone";
    // The state belongs to the second start now, so the end of the first must not reset it.
    EXPECT_EQ(engine->state(), State::starting);

    secondStream->completeStart();
    settle();
    EXPECT_TRUE(second->succeeded());
    EXPECT_EQ(engine->state(), State::running);
    // Both platform starts succeeded, but only the one that is still current is announced.
    EXPECT_EQ(count<Event::Started>(), 1u);
}

TEST_F(CaptureEngineTest, FailingToAddTheOutputFailsTheStart) {
    engine->prepare(windowFilter(1000, 700));
    // Set before the start, because the output is added within it, before the test gets another
    // chance to act.
    service->failNextAddOutput(code::kNoCaptureSource);
    auto outcome = start();
    settle();
    EXPECT_EQ(outcome->errorCode, code::kNoCaptureSource);
    EXPECT_EQ(engine->stream(), nullptr);
    EXPECT_EQ(renderer->flushCount(), 1u) << "the renderer was detached";
    // The stream was created but never started, since adding the output comes first.
    EXPECT_EQ(service->lastStream()->callCount(SimStreamOperation::start), 0u);
}

TEST_F(CaptureEngineTest, FailingToStartStopsTheStreamAndReturnsToPrepared) {
    engine->prepare(windowFilter(1000, 700));
    auto outcome = start();
    settle();
    auto* sim = service->lastStream();
    sim->failStart(code::kUserDeclined);
    settle();
    // Even a start that failed is followed by a stop, and the engine waits for its answer.
    EXPECT_EQ(sim->callCount(SimStreamOperation::stop), 1u);
    sim->failStop(code::kFailedToStart);  // ignored
    settle();
    // The start and the stop fail with different codes, which shows that the caller gets the error
    // of the start.
    EXPECT_EQ(outcome->errorCode, code::kUserDeclined);
    EXPECT_FALSE(sim->hasOutput());
    // A failed start goes back to prepared, while stop goes to idle and drops the filter.
    EXPECT_EQ(engine->state(), State::prepared);
    EXPECT_EQ(engine->stream(), nullptr);
    EXPECT_FALSE(engine->currentConfiguration());
    // The caller learns of the failure from the start itself, so no event repeats it.
    EXPECT_TRUE(events.empty());
}

TEST_F(CaptureEngineTest, StopWithoutAStreamMakesNoPlatformCall) {
    engine->prepare(windowFilter(1000, 700));
    auto outcome = stop();
    settle();
    EXPECT_TRUE(outcome->finished);
    EXPECT_EQ(engine->state(), State::idle);
    // Stop undoes prepare as well, so the engine needs a new filter before it can start again.
    EXPECT_EQ(engine->contentFilter(), nullptr);
    EXPECT_FALSE(engine->sourceContentSize());
    EXPECT_FALSE(engine->currentConfiguration());
    EXPECT_EQ(service->streamCount(), 0u);
    // Stop also removes the event handler, even when there was no stream, so whoever reuses the
    // engine must set it again.
    EXPECT_FALSE(engine->onEvent());
}

TEST_F(CaptureEngineTest, StopEndsTheStreamAndTheEvents) {
    auto* sim = startRunning();
    auto outcome = stop();
    settle();
    // A platform error during stop is swallowed: the call still finishes and the engine still ends
    // idle.
    sim->failStop(code::kFailedToStart);
    settle();
    EXPECT_TRUE(outcome->finished);
    EXPECT_EQ(engine->state(), State::idle);
    EXPECT_FALSE(sim->hasOutput());
    EXPECT_FALSE(engine->onEvent());

    sim->becomeInactive();
    sim->stopWithError(code::kNoCaptureSource);
    settle();
    // The list holds nothing at all, so startRunning must have left it empty after its own start
    // event.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(engine->state(), State::idle);
}

TEST_F(CaptureEngineTest, IgnoresCallbacksOfAStreamThatIsNotItsOwn) {
    engine->prepare(windowFilter(1000, 700));
    auto first = start();
    settle();
    auto* oldStream = service->lastStream();
    auto second = start();
    settle();
    auto* current = service->lastStream();
    current->completeStart();
    settle();
    // Drops the start event of the second stream, so that whatever appears below could come only
    // from the old one.
    events.clear();

    // The engine let go of this stream when the second start replaced it, so none of these three
    // callbacks may touch the state.
    oldStream->becomeInactive();
    oldStream->becomeActive();
    oldStream->stopWithError(code::kNoCaptureSource);
    settle();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(engine->state(), State::running);
    EXPECT_FALSE(engine->requiresCaptureRestart());
    // The first start has been pending all this time. Answering it and its stop lets that task
    // finish before the test ends.
    oldStream->completeStart();
    oldStream->completeStop();
    settle();
}

TEST_F(CaptureEngineTest, ClassifiesAStreamThatStopsOnItsOwn) {
    // The first two cases share an error code and differ only in screen access: without it, a
    // missing source is reported as a denied permission. A stop by the user is reported as such
    // even when access is missing.
    struct Case {
        const char* name;
        long code;
        bool access;
        Event expected;
        State state;
    } cases[] = {
        {"window closed", code::kNoCaptureSource, true, Event::sourceUnavailable(), State::sourceUnavailable},
        {"access gone", code::kNoCaptureSource, false, Event::failed(ScreenCaptureIssue::permissionDenied()),
         State::running},
        {"user ended sharing", code::kUserStopped, false, Event::captureEnded(), State::running},
        {"unclassified", code::kFailedToStart, true,
         Event::failed(ScreenCaptureIssue::unexpected("SCStreamErrorDomain -3802")), State::running},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A stopped stream stays with its engine, so each case needs a new one, and a new engine
        // has no event handler yet.
        engine = std::make_shared<CaptureEngine>();
        engine->setOnEvent([this](const Event& e) { events.push_back(e); });
        // The provider is global, so it is set before the stream stops and removed at the end of
        // each case.
        kit::setScreenCaptureAccessProvider(std::make_shared<FixedAccess>(c.access));
        auto* sim = startRunning();
        sim->stopWithError(c.code);
        settle();
        EXPECT_EQ(events, std::vector<Event>{c.expected});
        // Only a lost source changes the state. In the other cases it stays running although the
        // stream has stopped, so the event is what tells the owner.
        EXPECT_EQ(engine->state(), c.state);
        EXPECT_TRUE(engine->owns(sim->stream())) << "the stopped stream stays the engine's";
        // The restart mark goes with the lost source alone, and the next selection change acts on
        // it.
        EXPECT_EQ(engine->requiresCaptureRestart(), c.state == State::sourceUnavailable);
        kit::setScreenCaptureAccessProvider(nullptr);
    }
}

TEST_F(CaptureEngineTest, FollowsTheStreamBecomingInactiveAndActive) {
    auto* sim = startRunning();
    sim->becomeInactive();
    settle();
    EXPECT_EQ(engine->state(), State::sourceUnavailable);
    sim->becomeActive();
    settle();
    EXPECT_EQ(engine->state(), State::running);
    EXPECT_EQ(events, (std::vector<Event>{Event::sourceUnavailable(), Event::sourceAvailable()}));
}

TEST_F(CaptureEngineTest, ACallbackArrivingAfterTheEngineIsGoneDoesNothing) {
    auto* sim = startRunning();
    sim->becomeInactive();
    sim->pushFrame(kit::sim::SimFrame{});
    // Both queues are emptied but the main loop is not run, so whatever the callbacks hand on to
    // it is still waiting when the engine goes away.
    service->drainFrameworkQueue();
    engine->sampleHandlerQueue().drain();
    std::weak_ptr<CaptureEngine> weak = engine;
    engine.reset();
    // A strong reference in that waiting work would keep the engine alive and fail this check.
    EXPECT_TRUE(weak.expired()) << "nothing on another thread keeps the engine";
    EXPECT_FALSE(sim->hasOutput()) << "the stream no longer feeds the engine's queue";
    // The waiting work runs only now and must cope with the missing engine.
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(events.empty());
}

TEST_F(CaptureEngineTest, RestartsALostSourceOnTheNextSelectionChange) {
    auto* sim = startRunning();
    sim->stopWithError(code::kNoCaptureSource);
    settle();
    ASSERT_TRUE(engine->requiresCaptureRestart());
    events.clear();

    auto replacement = windowFilter(600, 700);
    // The change names the stream that stopped, and the restart reuses it: the start count below
    // reaches two on the same simulated stream.
    engine->applySelectionChange(replacement, sim->stream());
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateContentFilter), 0u) << "the change runs in a later task";
    settle();
    // Filter, configuration and start follow one another, each waiting for the previous answer.
    // The assertions show that each operation is pending when it is answered.
    ASSERT_TRUE(sim->completeUpdateContentFilter());
    settle();
    ASSERT_TRUE(sim->completeUpdateConfiguration()) << "600 x 700 needs another output size";
    settle();
    EXPECT_EQ(sim->callCount(SimStreamOperation::start), 2u);
    ASSERT_TRUE(sim->completeStart());
    settle();

    // The whole recovery gives one event, sent after the restart succeeded, with no separate start
    // event.
    EXPECT_EQ(events, std::vector<Event>{Event::selectionChanged(replacement)});
    EXPECT_EQ(engine->state(), State::running);
    EXPECT_FALSE(engine->requiresCaptureRestart());
    EXPECT_EQ(engine->contentFilter(), replacement);
    EXPECT_EQ(engine->sourceContentSize(), kit::Size(600, 700));
    EXPECT_EQ(engine->currentConfiguration(), sim->configurations().back());
}

TEST_F(CaptureEngineTest, SelectionChangeWithinEightPercentKeepsTheConfiguration) {
    auto* sim = startRunning();
    // The width grows by 1 percent, the height by about 0.7 and the aspect ratio by about 0.3, so
    // the change is far below the limit by any of these measures.
    auto similar = windowFilter(1010, 705);
    engine->applySelectionChange(similar, sim->stream());
    settle();
    sim->completeUpdateContentFilter();
    settle();
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateConfiguration), 0u);
    EXPECT_EQ(sim->callCount(SimStreamOperation::start), 1u) << "a running stream is not restarted";
    EXPECT_EQ(events, std::vector<Event>{Event::selectionChanged(similar)});
}

TEST_F(CaptureEngineTest, SelectionChangeFailuresAreReported) {
    struct Case {
        const char* name;
        SimStreamOperation failing;
        bool lostSource;
    } cases[] = {
        {"filter update", SimStreamOperation::updateContentFilter, false},
        {"configuration update", SimStreamOperation::updateConfiguration, false},
        {"restart", SimStreamOperation::start, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_shared<CaptureEngine>();
        engine->setOnEvent([this](const Event& e) { events.push_back(e); });
        auto original = windowFilter(1000, 700);
        auto* sim = startRunning(original);
        // A running stream is not started again, so the restart case must lose its source first to
        // reach the operation that fails.
        if (c.lostSource) {
            sim->stopWithError(code::kNoCaptureSource);
            settle();
            events.clear();
        }
        // Lets the steps before the failing one succeed without an answer from the test.
        service->setAutoComplete(true);
        service->failNext(c.failing, code::kNoWindowList);
        // 500 x 300 has an aspect ratio of about 1.67 against 1.43 for the original, some 17
        // percent more. A smaller change could skip the configuration update that the second case
        // wants to fail.
        engine->applySelectionChange(windowFilter(500, 300), sim->stream());
        settle();
        service->setAutoComplete(false);
        // The event depends on the error code, not on the step that failed.
        EXPECT_EQ(events, std::vector<Event>{Event::failed(ScreenCaptureIssue::sourceUnavailable())});
        EXPECT_EQ(engine->contentFilter(), original) << "nothing else changes";
    }
}

TEST_F(CaptureEngineTest, AFailedSelectionChangeIsReportedEvenAfterTheStreamWasReplaced) {
    auto* sim = startRunning();
    // This change is left waiting for its filter update while the engine is stopped below.
    engine->applySelectionChange(windowFilter(500, 300), sim->stream());
    settle();
    auto stopping = stop();
    settle();
    sim->completeStop();
    settle();
    // Stop removed the handler, so without a new one the late failure would have nobody to go to.
    engine->setOnEvent([this](const Event& e) { events.push_back(e); });
    sim->failUpdateContentFilter(code::kUserDeclined);
    settle();
    // Unlike an outdated start, which ends quietly as cancelled, an outdated selection change
    // still reports its failure.
    EXPECT_EQ(events, std::vector<Event>{Event::failed(ScreenCaptureIssue::permissionDenied())});
}

TEST_F(CaptureEngineTest, SelectionChangeForAForeignStreamFailsAtOnce) {
    auto* sim = startRunning();
    auto foreign = kit::Stream::create(windowFilter(10, 10), {}, {});
    engine->applySelectionChange(windowFilter(500, 300), foreign);
    // There is no settle before this check: an unknown stream is refused within the call, while an
    // accepted change runs in a later task.
    EXPECT_EQ(events, std::vector<Event>{Event::failed(
                          ScreenCaptureIssue::unexpected("ScreenCaptureKit returned an unknown capture stream."))});
    settle();
    EXPECT_EQ(sim->callCount(SimStreamOperation::updateContentFilter), 0u);
    // The last stream is now the foreign one created above, so neither stream received the new
    // filter.
    EXPECT_EQ(service->lastStream()->callCount(SimStreamOperation::updateContentFilter), 0u);
}

} // namespace
} // namespace kestrow::testing
