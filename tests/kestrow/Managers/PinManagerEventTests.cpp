/*
 * Emits events from fake capture engines into a PinManager and checks what follows for session
 * status, the list of pins, reported issues and the performance profiles handed to the engines.
 * Tests start with makeFakeSessions, which builds a new manager over the sessions and resets the
 * recorded issues and counters. After one such call, fakes[i] is the engine of sessions[i]. The
 * assertions run straight after each call without settle(), so they require the manager to react
 * before emit, updateSelection or closeSession returns.
 */
#include "PinManagerFixture.hpp"

#include "kit/capture/Stream.hpp"
#include "kit/capture/StreamConfiguration.hpp"

#include <functional>

namespace kestrow::testing {
namespace {

using Status = PinSession::Status;
using Event = CaptureEngineEvent;

class PinManagerEventTest : public PinManagerFixture {};

TEST_F(PinManagerEventTest, EachEngineEventReachesItsPin) {
    auto otherWindow = windowFilter(9, "Other", {640, 480});
    struct Case {
        const char* name;
        std::function<void(PinSession&)> prepare;
        Event event;
        bool staysListed;
        // Read from the session the test itself holds, so it can be checked even after the pin has
        // left the list. Rows expecting starting are those where the event leaves the initial
        // status alone.
        Status status;
        std::optional<ScreenCaptureIssue> reported;
    } cases[] = {
        {"started", nullptr, Event::started(), true, Status::live, std::nullopt},
        {"source unavailable keeps the pin", nullptr, Event::sourceUnavailable(), true, Status::sourceUnavailable,
         std::nullopt},
        {"source available again", [](PinSession& s) { s.markSourceUnavailable(); }, Event::sourceAvailable(), true,
         Status::live, std::nullopt},
        {"selection changed", nullptr, Event::selectionChanged(otherWindow), true, Status::live, std::nullopt},
        {"content size changed", nullptr, Event::sourceContentSizeChanged({900, 600}), true, Status::starting,
         std::nullopt},
        {"capture ended", nullptr, Event::captureEnded(), false, Status::starting, ScreenCaptureIssue::captureEnded()},
        {"failed: source unavailable closes the pin", nullptr, Event::failed(ScreenCaptureIssue::sourceUnavailable()),
         false, Status::starting, ScreenCaptureIssue::sourceUnavailable()},
        {"failed: permission denied keeps the pin", nullptr, Event::failed(ScreenCaptureIssue::permissionDenied()),
         true, Status::screenAccessRemoved, ScreenCaptureIssue::permissionDenied()},
    };
    for (const auto& c : cases) {
        // fakes is not emptied between cases, so it grows by one engine each round and only back()
        // belongs to the current session.
        auto sessions = makeFakeSessions(1);
        auto session = sessions[0];
        if (c.prepare) c.prepare(*session);
        // Preparation may notify observers too; counting from here makes sure the notification
        // comes from the event under test.
        changeCount = 0;
        fakes.back()->emit(c.event);
        EXPECT_EQ(isListed(session->id()), c.staysListed) << c.name;
        EXPECT_EQ(session->status().get(), c.status) << c.name;
        EXPECT_GT(changeCount, 0) << c.name << ": observers hear of it";
        if (c.reported) {
            EXPECT_EQ(issues, std::vector<ScreenCaptureIssue>{*c.reported}) << c.name;
        } else {
            EXPECT_TRUE(issues.empty()) << c.name;
        }
    }
    // Relies on the last row of the table: the current manager is still the one from the
    // permission-denied case, whose pin stays listed. Adding a row after it changes what this line
    // sees.
    EXPECT_EQ(listed(0)->status().get(), Status::screenAccessRemoved);
}

TEST_F(PinManagerEventTest, SelectionAndSizeEventsUpdateTheSource) {
    auto session = makeFakeSessions(1)[0];
    auto filter = windowFilter(9, "Other", {640, 480});
    fakes[0]->emit(Event::selectionChanged(filter));
    EXPECT_EQ(session->source().get(), CaptureSourceMetadata(*filter));
    fakes[0]->emit(Event::sourceContentSizeChanged({900, 600}));
    EXPECT_EQ(session->source()->contentSize, kit::Size(900, 600));
}

TEST_F(PinManagerEventTest, EventsForAPinWhoseCloseHasBegunAreDropped) {
    auto session = makeFakeSessions(1)[0];
    // Has to be set before closeSession, so that it already applies when the close reaches the
    // engine.
    fakes[0]->holdsStops = true;
    manager->closeSession(session->id());
    changeCount = 0;
    for (const auto& event : {Event::started(), Event::captureEnded(),
                              Event::failed(ScreenCaptureIssue::permissionDenied()), Event::sourceUnavailable()}) {
        fakes[0]->emit(event);
    }
    // Event::started() would have made a listed pin live, so starting shows that the closing pin
    // ignored it.
    EXPECT_EQ(session->status().get(), Status::starting);
    EXPECT_EQ(changeCount, 0);
    EXPECT_TRUE(issues.empty());
    EXPECT_TRUE(manager->permissionLossTasks().empty());
}

TEST_F(PinManagerEventTest, APickerSelectionGoesToThePinThatOwnsTheStream) {
    auto sessions = makeFakeSessions(2);
    // This stream and the stranger below are built from the same arguments, so only the stream's
    // identity can tell the manager which pin it belongs to.
    auto stream = kit::Stream::create(windowFilter(), kit::StreamConfiguration{}, {});
    fakes[1]->setStream(stream);
    auto filter = windowFilter(9, "Other", {640, 480});

    manager->updateSelection(filter, stream);
    EXPECT_TRUE(fakes[0]->selectionChanges.empty());
    ASSERT_EQ(fakes[1]->selectionChanges.size(), 1u);
    EXPECT_EQ(fakes[1]->selectionChanges[0].filter, filter);
    EXPECT_EQ(fakes[1]->selectionChanges[0].stream, stream);
    EXPECT_EQ(sessions[1]->source()->displayName, "Pin") << "the source changes only through the engine's event";
    EXPECT_TRUE(issues.empty());

    auto stranger = kit::Stream::create(windowFilter(), kit::StreamConfiguration{}, {});
    manager->updateSelection(filter, stranger);
    EXPECT_EQ(issues, std::vector<ScreenCaptureIssue>{ScreenCaptureIssue::unexpected(
                          "ScreenCaptureKit returned a selection update for an unknown pin.")});
}

TEST_F(PinManagerEventTest, PerformanceFollowsTheNumberOfPinsThatStillCapture) {
    makeFakeSessions(3);
    for (const auto& fake : fakes) {
        EXPECT_EQ(fake->profiles, std::vector<PerformanceProfile>{PerformanceProfile::activePinCount(3)});
        fake->profiles.clear();
    }

    // The pin stays listed but no longer counts as capturing, so the other two engines go from a
    // count of 3 to 2.
    fakes[1]->emit(Event::failed(ScreenCaptureIssue::permissionDenied()));
    EXPECT_EQ(fakes[0]->profiles, std::vector<PerformanceProfile>{PerformanceProfile::activePinCount(2)});
    EXPECT_EQ(fakes[2]->profiles, std::vector<PerformanceProfile>{PerformanceProfile::activePinCount(2)});
    EXPECT_TRUE(fakes[1]->profiles.empty()) << "a pin without screen access gets nothing";
    EXPECT_TRUE(manager->hasActiveCapture());

    manager->closeSession(listed(0)->id());
    // Two pins are still listed here, but one has no screen access, leaving a count of 1. back()
    // is needed because the profile for 2 is still recorded.
    EXPECT_EQ(fakes[2]->profiles.back(), PerformanceProfile::activePinCount(1));
    EXPECT_TRUE(fakes[1]->profiles.empty());
}

TEST_F(PinManagerEventTest, ClosingAllPinsChoosesThePerformanceOnceAtTheEnd) {
    auto sessions = makeFakeSessions(3);
    for (const auto& fake : fakes) fake->profiles.clear();
    manager->closeAllSessions();
    // Closing one by one with rebalancing would have sent counts of 2 and 1 to the engines still
    // waiting their turn.
    for (const auto& fake : fakes) EXPECT_TRUE(fake->profiles.empty()) << "no rebalancing between the closes";
    EXPECT_TRUE(manager->activeSessions()->empty());
    EXPECT_FALSE(manager->isClosingAllSessions());
    // The list is already empty and the closing-all flag is down, yet the three closes remain
    // pending because nothing has been settled.
    EXPECT_EQ(manager->closingSessionIDs().size(), 3u);
    for (const auto& fake : fakes) EXPECT_EQ(fake->detachCount, 1u);
}

} // namespace
} // namespace kestrow::testing
