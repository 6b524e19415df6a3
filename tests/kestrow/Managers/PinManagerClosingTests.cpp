/*
 * Covers the time between closing a pin and the end of its engine's stop. Fake engines can hold a
 * stop open until the test finishes it, which makes the states in between visible. A close takes
 * the pin off the list at once and leaves a stop task behind, while a lost permission starts a
 * stop but keeps the pin. Both kinds of task count as live capture resources, and the calls that
 * wait for stops have to cover both.
 */
#include "PinManagerFixture.hpp"

namespace kestrow::testing {
namespace {

using Status = PinSession::Status;
using Event = CaptureEngineEvent;

class PinManagerClosingTest : public PinManagerFixture {
protected:
    void loop() { kit::MainLoop::main().runUntilIdle(); }
    // The loss arrives as an engine event, so the manager's own event handling is tested too. The
    // index is that of the matching session from makeFakeSessions.
    void losePermission(std::size_t fake) { fakes.at(fake)->emit(Event::failed(ScreenCaptureIssue::permissionDenied())); }
};

TEST_F(PinManagerClosingTest, AClosingPinHoldsCaptureResourcesUntilItsStopFinishes) {
    auto session = makeFakeSessions(1)[0];
    auto& engine = *fakes[0];
    // Holding the stop keeps the closing state open for inspection. Reports from making the pin
    // are cleared, so the list begins with the close.
    engine.holdsStops = true;
    activity.clear();

    manager->closeSession(session->id());
    manager->closeSession(session->id());
    EXPECT_FALSE(isListed(session->id()));
    EXPECT_EQ(session->pinnedWindowController(), nullptr);
    EXPECT_EQ(engine.detachCount, 1u);
    EXPECT_EQ(manager->stoppingTasks().size(), 1u);
    EXPECT_EQ(manager->closingSessionIDs(), std::set<kit::Uuid>{session->id()});
    // The two questions differ here: the closed pin no longer captures, but its engine is not done
    // stopping, so resources are still in use.
    EXPECT_FALSE(manager->hasActiveCapture());
    EXPECT_TRUE(manager->hasLiveCaptureResources());
    EXPECT_EQ(activity, std::vector<bool>{true});

    loop();
    EXPECT_EQ(engine.stopCount, 1u) << "two closes, one stop";
    EXPECT_TRUE(manager->hasLiveCaptureResources());

    engine.finishStop();
    loop();
    EXPECT_TRUE(manager->stoppingTasks().empty());
    EXPECT_TRUE(manager->closingSessionIDs().empty());
    EXPECT_FALSE(manager->hasLiveCaptureResources());
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

TEST_F(PinManagerClosingTest, AStopThatFinishesAtOnceStillClearsItsEntries) {
    auto session = makeFakeSessions(1)[0];
    activity.clear();
    manager->closeSession(session->id());
    // The entry exists before the task runs, so a stop that ends in its first turn still has an
    // entry to clear.
    EXPECT_EQ(manager->stoppingTasks().size(), 1u) << "the stop runs on a later turn";
    loop();
    EXPECT_EQ(fakes[0]->finishedStops, 1u);
    EXPECT_TRUE(manager->stoppingTasks().empty());
    EXPECT_TRUE(manager->closingSessionIDs().empty());
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

TEST_F(PinManagerClosingTest, ClosingDuringAPermissionLossStopWaitsForThatStop) {
    auto session = makeFakeSessions(1)[0];
    auto& engine = *fakes[0];
    engine.holdsStops = true;

    losePermission(0);
    EXPECT_EQ(session->status().get(), Status::screenAccessRemoved);
    EXPECT_EQ(manager->permissionLossTasks().size(), 1u);
    EXPECT_FALSE(manager->hasActiveCapture());
    EXPECT_TRUE(manager->hasLiveCaptureResources());
    loop();
    EXPECT_EQ(engine.stopCount, 1u);

    // The close gets its own entry but waits for the stop that the permission loss began. One
    // finishStop therefore ends both tasks.
    manager->closeSession(session->id());
    loop();
    EXPECT_EQ(engine.stopCount, 1u) << "the close does not stop the engine again";
    EXPECT_EQ(manager->stoppingTasks().size(), 1u);

    engine.finishStop();
    loop();
    EXPECT_TRUE(manager->stoppingTasks().empty());
    EXPECT_TRUE(manager->permissionLossTasks().empty());
    EXPECT_TRUE(manager->closingSessionIDs().empty());
    EXPECT_FALSE(manager->hasLiveCaptureResources());
    EXPECT_EQ(activity.back(), false);
}

TEST_F(PinManagerClosingTest, PermissionLossIsHandledOncePerRunningStop) {
    auto session = makeFakeSessions(1)[0];
    auto& engine = *fakes[0];
    engine.holdsStops = true;
    losePermission(0);
    // The task itself is kept for comparison, since a count of one would also fit a task that had
    // been replaced.
    auto first = manager->permissionLossTasks().at(session->id());
    auto detaches = engine.detachCount;

    losePermission(0);
    EXPECT_TRUE(manager->permissionLossTasks().at(session->id()) == first) << "no second task while one runs";
    EXPECT_EQ(engine.detachCount, detaches);
    EXPECT_EQ(issues.size(), 2u) << "each event is still reported";

    loop();
    engine.finishStop();
    loop();
    EXPECT_TRUE(manager->permissionLossTasks().empty());
    ASSERT_TRUE(isListed(session->id())) << "the pin stays until the user closes it";

    // After the stop, one more event starts a stop task that ends at once.
    losePermission(0);
    EXPECT_EQ(manager->permissionLossTasks().size(), 1u);
    loop();
    EXPECT_TRUE(manager->permissionLossTasks().empty());
    // The first task already stopped the engine, so the new one ends without another stop.
    EXPECT_EQ(engine.stopCount, 1u);
    EXPECT_EQ(session->status().get(), Status::screenAccessRemoved);
}

TEST_F(PinManagerClosingTest, StoppingEverythingWithNoPinsReportsNoActivity) {
    auto task = run([m = manager] { return m->stopAllSessions(); });
    loop();
    EXPECT_TRUE(task.isFinished());
    EXPECT_EQ(activity, std::vector<bool>{false});
}

TEST_F(PinManagerClosingTest, StoppingEverythingReturnsOnlyOnceEveryEngineHasStopped) {
    auto sessions = makeFakeSessions(3);
    for (const auto& fake : fakes) fake->holdsStops = true;
    // The third engine is already stopping when everything is told to stop, so the call has to
    // wait for a running stop as well as begin two. A sum of 3 rules out a repeated stop.
    losePermission(2);
    loop();

    auto task = run([m = manager] { return m->stopAllSessions(); });
    loop();
    EXPECT_TRUE(manager->activeSessions()->empty());
    EXPECT_EQ(fakes[0]->stopCount + fakes[1]->stopCount + fakes[2]->stopCount, 3u);

    // The stops end in the order first, third, second, so waiting for just the last pin would let
    // the task finish too early.
    fakes[0]->finishStop();
    loop();
    fakes[2]->finishStop();
    loop();
    EXPECT_FALSE(task.isFinished());
    activity.clear();
    fakes[1]->finishStop();
    loop();
    EXPECT_TRUE(task.isFinished());
    EXPECT_TRUE(manager->stoppingTasks().empty());
    EXPECT_TRUE(manager->permissionLossTasks().empty());
    EXPECT_TRUE(manager->closingSessionIDs().empty());
    EXPECT_EQ(activity.back(), false);
    EXPECT_FALSE(manager->layoutTask());
}

TEST_F(PinManagerClosingTest, WaitingForPendingStopsAlsoWaitsForStopsThatBeginMeanwhile) {
    auto idle = run([m = manager] { return m->waitForPendingCaptureStops(); });
    loop();
    EXPECT_TRUE(idle.isFinished()) << "nothing pending";

    auto sessions = makeFakeSessions(2);
    for (const auto& fake : fakes) fake->holdsStops = true;
    manager->closeSession(sessions[0]->id());
    auto waiting = run([m = manager] { return m->waitForPendingCaptureStops(); });
    loop();
    // This stop begins after the wait did, so a list of tasks taken once at the start would miss
    // it.
    losePermission(1);
    loop();

    fakes[0]->finishStop();
    loop();
    EXPECT_FALSE(waiting.isFinished()) << "the permission-loss stop that began later is still running";
    fakes[1]->finishStop();
    loop();
    EXPECT_TRUE(waiting.isFinished());
    EXPECT_TRUE(isListed(sessions[1]->id()));
}

TEST_F(PinManagerClosingTest, AStopThatOutlivesTheManagerStillStopsTheEngine) {
    auto session = makeFakeSessions(1)[0];
    auto engine = fakes[0];
    engine->holdsStops = true;
    manager->closeSession(session->id());
    // The loop runs first so that the engine's stop is under way when the manager goes. The test's
    // own pointer keeps the fake reachable afterwards.
    loop();
    std::weak_ptr<PinManager> weak = manager;
    manager.reset();
    EXPECT_TRUE(weak.expired()) << "the stop task holds the manager weakly";
    engine->finishStop();
    loop();
    EXPECT_EQ(engine->finishedStops, 1u);
}

} // namespace
} // namespace kestrow::testing
