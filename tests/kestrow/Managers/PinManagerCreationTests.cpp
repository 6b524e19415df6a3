/*
 * Takes pins from creation to their end with the real capture engine on a simulated stream
 * service. Creating a session lists the pin and shows its window at once, while the stream starts
 * on a later turn; switching off automatic completion holds starts and stops open so that a test
 * can act in between. Stream errors come back through the engine and decide whether the pin closes
 * or stays with a recovery message. Window callbacks and menu commands reach a pin through the
 * manager and have no effect once it is gone.
 */
#include "PinManagerFixture.hpp"

#include "Capture/CaptureEngine.hpp"
#include "kit/capture/StreamError.hpp"

namespace kestrow::testing {
namespace {

using Status = PinSession::Status;
using kit::sim::SimStreamOperation;
namespace code = kit::stream_error;

class PinManagerCreationTest : public PinManagerFixture {};

TEST_F(PinManagerCreationTest, APickedWindowBecomesAListedPinThatTurnsLiveWhenItsStreamStarts) {
    // The defaults are set first because the new pin takes them over when it is created. The held
    // start separates the starting state from the live one.
    settings->setDefaultOpacity(0.6);
    settings->setDefaultPinSize(PinSizePreference::large);
    service->setAutoComplete(false);
    auto filter = windowFilter(42, "Notes", {1000, 700});

    ASSERT_TRUE(manager->createSession(filter));
    ASSERT_EQ(manager->activeSessions()->size(), 1u);
    auto session = listed(0);
    auto controller = session->pinnedWindowController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(session->source().get(), CaptureSourceMetadata(*filter));
    EXPECT_EQ(session->status().get(), Status::starting);
    EXPECT_EQ(session->opacity().get(), 0.6);
    EXPECT_TRUE(session->cropState()->isFull());
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(controller->sourceTitle(), session->source()->displayName);
    EXPECT_EQ(controller->opacity(), 0.6);
    EXPECT_EQ(controller->statusText(), "Starting live mirror…");
    EXPECT_EQ(controller->window()->frame().size.width, 560) << "the large pin width";
    EXPECT_EQ(session->windowSize(), controller->window()->frame().size);
    EXPECT_EQ(activity, std::vector<bool>{true});
    EXPECT_EQ(service->streamCount(), 0u) << "capture starts in a task, on a later turn";

    settle();
    // The cast shows that the session runs the real engine and opens up what it was given: the
    // filter, the window's size and scale, and the profile for one pin.
    auto engine = std::dynamic_pointer_cast<CaptureEngine>(session->captureEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->contentFilter(), filter);
    EXPECT_EQ(engine->targetWindowSize(), session->windowSize());
    EXPECT_EQ(engine->targetBackingScaleFactor(), controller->backingScaleFactor());
    EXPECT_EQ(engine->performanceProfile(), PerformanceProfile::activePinCount(1));
    auto* sim = service->lastStream();
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->initialFilter(), filter);

    // Counting starts again here, so changes reported during the setup can't pass for the one that
    // comes with going live.
    changeCount = 0;
    sim->completeStart();
    settle();
    EXPECT_EQ(session->status().get(), Status::live);
    EXPECT_EQ(controller->statusText(), "Live");
    EXPECT_FALSE(controller->showsPlaceholder());
    EXPECT_GT(changeCount, 0);
    EXPECT_TRUE(issues.empty());
}

TEST_F(PinManagerCreationTest, PinsCascadeByTheNumberOfListedPins) {
    auto first = pin();
    auto second = pin();
    auto firstFrame = first->pinnedWindowController()->window()->frame();
    auto secondFrame = second->pinnedWindowController()->window()->frame();
    EXPECT_NE(firstFrame.origin, secondFrame.origin);

    // The first pin's stop is held open. One pin is then listed, as when the second was made, so
    // the third gets the second's place; counting the closing pin would move it one step further.
    service->setAutoComplete(false);
    manager->closeSession(first->id());
    ASSERT_EQ(manager->closingSessionIDs().size(), 1u) << "the first pin's stop still runs";
    auto third = pin();
    EXPECT_EQ(third->pinnedWindowController()->window()->frame(), secondFrame)
        << "a closing pin does not count towards the cascade";
}

TEST_F(PinManagerCreationTest, AFifthPinIsRefusedUntilOneCloses) {
    for (int i = 0; i < 4; ++i) pin();
    EXPECT_TRUE(manager->hasCapacityForNewPin() == false);
    auto streams = service->streamCount();
    activity.clear();

    EXPECT_FALSE(manager->createSession(windowFilter()));
    // Engines start on a later turn, so the stream count says something about the refused pin just
    // after the loop has run.
    settle();
    EXPECT_EQ(issues, std::vector<ScreenCaptureIssue>{ScreenCaptureIssue::pinLimitReached(4)});
    EXPECT_EQ(manager->activeSessions()->size(), 4u);
    EXPECT_EQ(service->streamCount(), streams) << "the refused engine never starts";
    EXPECT_TRUE(activity.empty());
    EXPECT_FALSE(manager->ensureCapacityForNewPin());
    EXPECT_EQ(issues.size(), 2u);

    // The place is free at once: no turn runs between the close and the check, so the closed pin's
    // stop does not count against the limit.
    manager->closeSession(listed(0)->id());
    issues.clear();
    EXPECT_TRUE(manager->ensureCapacityForNewPin());
    EXPECT_TRUE(manager->createSession(windowFilter()));
    EXPECT_TRUE(issues.empty());
}

TEST_F(PinManagerCreationTest, HowAFailedStartIsReported) {
    struct Case {
        const char* name;
        bool closeFirst;
        std::optional<long> startError;  // none: the start completes
        std::optional<ScreenCaptureIssue> reported;
    } cases[] = {
        {"a refused source closes the pin and is reported", false, code::kNoCaptureSource,
         ScreenCaptureIssue::sourceUnavailable()},
        {"a declined permission closes the pin and is reported", false, code::kUserDeclined,
         ScreenCaptureIssue::permissionDenied()},
        {"a failure after the close is not reported", true, code::kNoCaptureSource, std::nullopt},
        {"a start cancelled by the close is not reported", true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each row starts afresh, so earlier issues don't count. With completion off, the stream
        // is still starting when the pin appears, which lets the close come before the result.
        remake({});
        service->setAutoComplete(false);
        auto session = pin();
        auto* sim = service->lastStream();
        ASSERT_NE(sim, nullptr) << c.name;
        if (c.closeFirst) manager->closeSession(session->id());
        if (c.startError) {
            sim->failStart(*c.startError);
        } else {
            // Here the start succeeds although the pin is already closed, and the late success
            // must not make it live.
            sim->completeStart();
        }
        // Stops are held open as well, so pending ones are completed until there are none left.
        // Otherwise the check for live resources would find a stop that the test itself was
        // holding.
        settle();
        while (sim->completeStop()) settle();

        EXPECT_FALSE(isListed(session->id())) << c.name;
        if (c.reported) {
            EXPECT_EQ(issues, std::vector<ScreenCaptureIssue>{*c.reported}) << c.name;
        } else {
            EXPECT_TRUE(issues.empty()) << c.name;
        }
        EXPECT_NE(session->status().get(), Status::live) << c.name;
        EXPECT_FALSE(manager->hasLiveCaptureResources()) << c.name;
    }
}

TEST_F(PinManagerCreationTest, LosingScreenAccessWhileCapturingKeepsThePinWithItsRecoveryPlaceholder) {
    auto session = pin();
    auto* sim = service->lastStream();
    ASSERT_EQ(session->status().get(), Status::live);

    // The same error closes a pin that is still starting, but leaves a live one listed.
    sim->stopWithError(code::kUserDeclined);
    settle();
    EXPECT_EQ(issues, std::vector<ScreenCaptureIssue>{ScreenCaptureIssue::permissionDenied()});
    ASSERT_TRUE(isListed(session->id()));
    EXPECT_EQ(session->status().get(), Status::screenAccessRemoved);
    auto controller = session->pinnedWindowController();
    EXPECT_EQ(controller->statusText(), "Screen access was removed");
    EXPECT_TRUE(controller->showsScreenAccessRecovery());
    EXPECT_TRUE(session->hasStoppedCapture());
    EXPECT_TRUE(manager->permissionLossTasks().empty()) << "the stop finished";
    EXPECT_FALSE(manager->hasLiveCaptureResources());
    EXPECT_EQ(activity.back(), false);
}

TEST_F(PinManagerCreationTest, AStreamThatEndsClosesItsPin) {
    auto session = pin();
    // Unlike the permission error, this one takes the pin off the list and drops its window.
    service->lastStream()->stopWithError(code::kSystemStoppedStream);
    settle();
    EXPECT_FALSE(isListed(session->id()));
    EXPECT_EQ(session->pinnedWindowController(), nullptr);
    EXPECT_EQ(issues, std::vector<ScreenCaptureIssue>{ScreenCaptureIssue::captureEnded()});
}

TEST_F(PinManagerCreationTest, WindowCallbacksReachTheirPinThroughTheManager) {
    bool openedSettings = false;
    std::vector<std::pair<kit::Uuid, kit::StreamRef>> replacements;
    manager->onOpenSystemSettingsRequested = [&] { openedSettings = true; };
    manager->onChooseReplacementRequested = [&](const kit::Uuid& id, const kit::StreamRef& stream) {
        replacements.emplace_back(id, stream);
    };
    service->setAutoComplete(false);
    ASSERT_TRUE(manager->createSession(windowFilter()));
    auto session = listed(0);
    auto controller = session->pinnedWindowController();
    // The reference points into the controller. The local controller keeps it usable after the
    // session has let go of its own and after the manager is gone.
    const auto& callbacks = controller->callbacks();

    callbacks.onChooseReplacement();
    EXPECT_TRUE(replacements.empty()) << "no stream yet";
    // After this turn the stream exists, though its start has not completed, and that is enough
    // for a replacement request.
    settle();
    callbacks.onChooseReplacement();
    ASSERT_EQ(replacements.size(), 1u);
    EXPECT_EQ(replacements[0].first, session->id());
    EXPECT_EQ(replacements[0].second, session->captureEngine()->stream());

    callbacks.onOpacityChange(0.4);
    EXPECT_EQ(session->opacity().get(), 0.4);
    CropState crop(0, 0, 0.5, 0.5);
    callbacks.onCropChange(crop);
    EXPECT_EQ(session->cropState().get(), crop);
    callbacks.onOpenSystemSettings();
    EXPECT_TRUE(openedSettings);
    std::optional<bool> addressBar;
    callbacks.onToggleAddressBar([&](bool visible) { addressBar = visible; });
    // The answer arrives before the callback returns, so no turn of the loop is needed.
    EXPECT_EQ(addressBar, false);

    callbacks.onFrameChange(kit::Rect{10, 10, 500, 350}, 1.0);
    EXPECT_EQ(session->windowSize(), kit::Size(500, 350));
    EXPECT_EQ(session->lastBackingScaleFactor(), 1.0);

    callbacks.onClose();
    EXPECT_FALSE(isListed(session->id()));
    EXPECT_TRUE(controller->window()->isClosed());

    // Once the manager is gone, the window's callbacks do nothing.
    auto stillSession = session;
    manager.reset();
    // The session is still alive and could take 0.9, so the unchanged 0.4 shows that the callback
    // no longer gets through to it.
    callbacks.onOpacityChange(0.9);
    callbacks.onOpenSystemSettings();
    EXPECT_EQ(stillSession->opacity().get(), 0.4);
}

TEST_F(PinManagerCreationTest, MenuCommandsActOnListedPinsOnly) {
    auto session = pin();
    auto controller = session->pinnedWindowController();
    auto window = controller->window();
    auto before = window->frame();
    manager->moveSession(session->id(), PinnedWindowPlacement::bottomLeft);
    // The clock is moved on by a second before the position is read, so that a move spread over
    // time has ended.
    kit::MainLoop::main().advance(1);
    settle();
    EXPECT_NE(window->frame().origin, before.origin);
    EXPECT_LT(window->frame().origin.x, 100);

    window->orderOut();
    manager->showSession(session->id());
    EXPECT_TRUE(window->isVisible());

    changeCount = 0;
    // The value is held to the range's upper end, so 3 becomes 1, and the change is still
    // reported.
    manager->setOpacity(3, session->id());
    EXPECT_EQ(session->opacity().get(), 1.0);
    EXPECT_GT(changeCount, 0);

    // Unknown ids, and pins whose close has begun, are left alone.
    for (const auto& id : {kit::Uuid(), session->id()}) {
        if (id == session->id()) manager->closeSession(id);
        manager->setOpacity(0.3, id);
        manager->setCropState(CropState(0, 0, 0.5, 0.5), id);
        manager->beginCropEditing(id);
        manager->showSession(id);
        manager->moveSession(id, PinnedWindowPlacement::topRight);
    }
    EXPECT_EQ(session->opacity().get(), 1.0);
    EXPECT_TRUE(session->cropState()->isFull());
}

} // namespace
} // namespace kestrow::testing
