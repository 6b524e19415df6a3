/*
 * Runs the application's state object against simulated desktop, capture and workspace services,
 * from launch to quitting. A test first prepares defaults and permission, then calls make(), sends
 * the event it is about, and looks at windows, alerts, picker presentations or sessions.
 * Asynchronous work moves only when the test lets it: settle() empties the queues, and advance()
 * on the main loop lets time pass. The services, application and loop are shared by the process,
 * so the fixture puts them back after each test.
 */
#include "App/AppState.hpp"
#include "App/KestrowApplicationDelegate.hpp"
#include "App/KestrowMenuContent.hpp"
#include "App/ScreenAccessWindowController.hpp"
#include "App/WelcomeWindowController.hpp"
#include "Capture/ScreenCapturePermissionManager.hpp"
#include "Capture/ScreenCapturePermissionProviding.hpp"
#include "Managers/HotKeyManager.hpp"
#include "Managers/PinManager.hpp"
#include "Managers/SettingsStore.hpp"

#include "kit/app/Application.hpp"
#include "kit/app/Event.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/UserDefaults.hpp"
#include "kit/sim/SimCaptureService.hpp"
#include "kit/sim/SimDesktop.hpp"
#include "kit/sim/SimWorkspace.hpp"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

// Answers both questions from one flag that tests flip while the application state is alive, to
// act out access being given or taken away.
class ScriptedPermission final : public ScreenCapturePermissionProviding {
public:
    bool granted = true;
    int requests = 0;
    bool preflightAccess() override { return granted; }
    bool requestAccess() override {
        ++requests;
        return granted;
    }
};

class AppStateTest : public ::testing::Test {
protected:
    // The loop is reset before the services are installed, so nothing from an earlier test runs
    // against them. AppState is not made here, because tests must be able to fill the defaults
    // first.
    void SetUp() override {
        kit::MainLoop::main().reset();
        service = kit::sim::SimCaptureService::install();
        service->setAutoComplete(true);
        workspace = kit::sim::SimWorkspace::install();
    }
    // The order matters: pending work is finished while the state still exists, then the state is
    // dropped, and what that sets off is finished while the services are still installed. Only
    // then are the shared objects removed and reset.
    void TearDown() override {
        settle();
        state.reset();
        settle();
        kit::sim::SimWorkspace::uninstall();
        kit::sim::SimCaptureService::uninstall();
        kit::Application::shared().reset();
        kit::MainLoop::main().reset();
    }
    void make() { state = AppState::make(defaults, false, permission); }
    // Capture callbacks can post to the main loop and main loop work can start new captures, so
    // one pass over both is not enough; four rounds cover the chains in these tests. Delays are
    // not waited for here, which is what advance() is for.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            if (service) service->drainFrameworkQueue();
            kit::MainLoop::main().runUntilIdle();
        }
    }
    // The windows differ only in their id, so that is what makes two pins distinct.
    static kit::ContentFilterRef windowFilter(std::uint32_t id) {
        return kit::ContentFilter::forWindow(
            kit::ShareableWindow{id, "Notes", kit::Rect{100, 100, 800, 500}, std::nullopt, true}, 2);
    }
    // A failed assertion leaves only this helper, not the calling test, which goes on with a
    // recorded failure.
    void pin(std::uint32_t id) {
        ASSERT_TRUE(state->pinManager()->createSession(windowFilter(id)));
        settle();
    }

    kit::sim::SimDesktop desktop;
    std::shared_ptr<kit::sim::SimCaptureService> service;
    std::shared_ptr<kit::sim::SimWorkspace> workspace;
    kit::MemoryDefaults defaults;
    std::shared_ptr<ScriptedPermission> permission = std::make_shared<ScriptedPermission>();
    std::shared_ptr<AppState> state;
};

// Without finished onboarding the welcome page comes up whatever the permission is. After it, only
// enabled access opens nothing; the other three states lead to the screen-access page. The
// decision is a static function, so no fixture is needed.
TEST(AppStateLaunchDecision, FollowsOnboardingAndPermission) {
    using P = AppState::InitialPermissionPresentation;
    using S = ScreenCapturePermissionState;
    struct Case {
        bool onboarded;
        S state;
        P expected;
    } cases[] = {{false, S::enabled, P::welcome},         {false, S::disabled, P::welcome},
                 {true, S::enabled, P::none},             {true, S::notDetermined, P::screenAccess},
                 {true, S::disabled, P::screenAccess},    {true, S::restartRequired, P::screenAccess}};
    for (const auto& c : cases) EXPECT_EQ(AppState::initialPermissionPresentation(c.state, c.onboarded), c.expected);
}

TEST_F(AppStateTest, FirstLaunchShowsWelcomeAndThePostLaunchCheckLeavesItAlone) {
    permission->granted = false;
    make();
    state->applicationDidFinishLaunching();
    EXPECT_TRUE(state->welcomeWindowController());
    // Goes just past the delay so that the check has surely run; it must not put a second window
    // on top of the welcome page.
    kit::MainLoop::main().advance(AppState::kPostLaunchPermissionCheckDelay + 0.01);
    settle();
    EXPECT_FALSE(state->screenAccessWindowController());
    // A second call changes nothing.
    state->applicationDidFinishLaunching();
    EXPECT_FALSE(state->screenAccessWindowController());
}

TEST_F(AppStateTest, OnboardedLaunchOpensScreenAccessOnlyWithoutAccess) {
    // Written through a temporary store. The flag lands in the shared defaults, where the AppState
    // made afterwards finds it, so this must come before make().
    SettingsStore(defaults).markOnboardingCompleted();
    permission->granted = true;
    make();
    state->applicationDidFinishLaunching();
    EXPECT_FALSE(state->welcomeWindowController());
    EXPECT_FALSE(state->screenAccessWindowController());

    // The first state is dropped before the second is made on the same defaults, so this acts like
    // a second launch of an onboarded application.
    state.reset();
    permission->granted = false;
    make();
    state->applicationDidFinishLaunching();
    auto controller = state->screenAccessWindowController();
    ASSERT_TRUE(controller);
    kit::MainLoop::main().advance(1);
    // The same controller, not just some controller: a later check must not replace the window
    // that is already open.
    EXPECT_EQ(state->screenAccessWindowController(), controller);
}

TEST_F(AppStateTest, PendingRestartIsConsumedAndMarksOnboardingOnlyWithAccess) {
    for (bool granted : {true, false}) {
        // Each pass needs unused defaults, because the first launch consumes the pending flag and
        // may mark onboarding as done.
        kit::MemoryDefaults fresh;
        SettingsStore(fresh).markScreenCaptureRestartPending();
        permission->granted = granted;
        state = AppState::make(fresh, false, permission);
        state->applicationDidFinishLaunching();
        EXPECT_TRUE(state->screenAccessWindowController()) << granted;
        // The screen-access window opens in both passes, but onboarding counts as finished only if
        // access really works after the restart.
        EXPECT_EQ(state->settingsStore()->hasCompletedOnboarding().get(), granted);
        // Consuming returns the flag and clears it, so false here shows that the launch has
        // already used it up.
        EXPECT_FALSE(SettingsStore(fresh).consumeScreenCaptureRestartPending());
        // The state was made on defaults that end with this pass, so it has to go before they do.
        state.reset();
        settle();
    }
}

TEST_F(AppStateTest, AccessRevokedWhileInactiveOpensScreenAccessOnActivation) {
    SettingsStore(defaults).markOnboardingCompleted();
    make();
    state->applicationDidFinishLaunching();
    // Changed after launch, so the launch decision has seen access and only the activation can
    // notice the loss.
    permission->granted = false;
    state->applicationDidBecomeActive();
    EXPECT_TRUE(state->screenAccessWindowController());
}

TEST_F(AppStateTest, PinRequestWithoutAccessOpensScreenAccessAndNoPicker) {
    SettingsStore(defaults).markOnboardingCompleted();
    make();
    state->applicationDidFinishLaunching();
    // Access is lost without an activation in between, so the request itself has to check it. The
    // user is sent to the screen-access page, with no alert on top.
    permission->granted = false;
    state->requestWindowSelection();
    settle();
    EXPECT_TRUE(state->screenAccessWindowController());
    EXPECT_TRUE(desktop.pickerPresentations().empty());
    EXPECT_TRUE(desktop.alerts().alerts().empty());
}

TEST_F(AppStateTest, TwoPinRequestsPresentThePickerOnce) {
    SettingsStore(defaults).markOnboardingCompleted();
    make();
    state->applicationDidFinishLaunching();
    state->requestWindowSelection();
    // Made before anything has settled, so it arrives while the first request is still under way
    // and must join it or be dropped.
    state->requestWindowSelection();
    settle();
    // The picker client waits for the application to come to the front first.
    kit::MainLoop::main().advance(1);
    settle();
    EXPECT_EQ(desktop.pickerPresentations().size(), 1u);
    // The finished task is cleared; if it stayed, later requests would look like repeats of a
    // running one.
    EXPECT_FALSE(state->pickerPresentationTask());
}

TEST_F(AppStateTest, FifthPinIsRefusedWithTheLimitAlert) {
    SettingsStore(defaults).markOnboardingCompleted();
    make();
    state->applicationDidFinishLaunching();
    // Four pins are the limit, so these are all accepted and the request below is the fifth.
    for (std::uint32_t id = 1; id <= 4; ++id) pin(id);
    // The answer is queued before the request, because the alert is modal and needs it as soon as
    // it is shown.
    desktop.alerts().answer(kit::modal_response::alertFirstButtonReturn);
    state->requestWindowSelection();
    settle();
    ASSERT_EQ(desktop.alerts().alerts().size(), 1u);
    EXPECT_EQ(desktop.alerts().alerts()[0].messageText, "Kestrow limit reached.");
    EXPECT_TRUE(desktop.pickerPresentations().empty());
}

TEST_F(AppStateTest, SystemSettingsMissingShowsTheFailureAndDoesNotWait) {
    // No settings application is registered in the simulated workspace, so the lookup fails at
    // once. The alert is there without settle(), and the state never starts to wait for a return.
    make();
    desktop.alerts().answer(kit::modal_response::alertFirstButtonReturn);
    state->openSystemSettings();
    ASSERT_EQ(desktop.alerts().alerts().size(), 1u);
    EXPECT_EQ(desktop.alerts().alerts()[0].messageText, "Couldn’t open System Settings");
    EXPECT_FALSE(state->isWaitingForScreenSettingsReturn());
}

TEST_F(AppStateTest, SystemSettingsOpenFailureClearsTheWait) {
    // With the application registered the lookup succeeds, and the failure can come only from
    // opening it.
    workspace->registerApplication(AppState::kSystemSettingsBundleIdentifier, "/usr/share/applications/settings.desktop");
    make();
    state->openSystemSettings();
    ASSERT_EQ(workspace->openRequests().size(), 1u);
    EXPECT_TRUE(workspace->openRequests()[0].configuration.activates);
    // The wait begins with the request, before its outcome is known. A failure therefore has to
    // end it, or the state would keep waiting for a return that cannot happen.
    EXPECT_TRUE(state->isWaitingForScreenSettingsReturn());
    desktop.alerts().answer(kit::modal_response::alertFirstButtonReturn);
    // The request is already recorded but not completed, so it can still be made to fail; settle()
    // then delivers the failure, which shows the alert answered above.
    workspace->failNextOpen();
    settle();
    EXPECT_FALSE(state->isWaitingForScreenSettingsReturn());
    EXPECT_EQ(desktop.alerts().alerts().size(), 1u);
}

TEST_F(AppStateTest, QuittingWaitsForRunningPinsToStop) {
    SettingsStore(defaults).markOnboardingCompleted();
    make();
    auto delegate = std::make_shared<KestrowApplicationDelegate>();
    delegate->appState = state;
    delegate->pinManager = state->pinManager();
    kit::Application::shared().setDelegate(delegate);
    // With no pins there is nothing to wait for, so the answer is immediate. This asks the
    // delegate directly and does not end the application.
    EXPECT_EQ(delegate->applicationShouldTerminate(kit::Application::shared()), kit::TerminateReply::terminateNow);
    pin(7);
    kit::Application::shared().terminate();
    // A second quit while the first awaits its reply must neither end the application early nor
    // start another stop.
    kit::Application::shared().terminate();
    EXPECT_TRUE(kit::Application::shared().isAwaitingTerminationReply());
    settle();
    // Stopping the pin is asynchronous; once settle() has finished it, the reply is given and no
    // session is left.
    EXPECT_TRUE(kit::Application::shared().hasTerminated());
    EXPECT_TRUE(state->pinManager()->activeSessions()->empty());
}

TEST_F(AppStateTest, MenuReflectsPinsAndShortcut) {
    make();
    state->settingsStore()->setGlobalShortcut(GlobalShortcutPreference::controlOptionP);
    settle();
    KestrowMenuContent menu{nullptr, state, state->pinManager(), state->hotKeyManager(), state->settingsStore()};
    // Items are checked by position: 0 is the status, 2 the pin command, 3 the submenu of pins and
    // 6 the About item. Adding an item before one of these shifts the numbers used here.
    auto items = menu.body();
    EXPECT_EQ(items[0].title, "Nothing pinned");
    // The hint and the key equivalent below both follow the chosen shortcut, so they must be
    // changed together.
    EXPECT_EQ(items[0].secondaryText, "Press ⌃⌥P to pin any Mac window.");
    ASSERT_TRUE(items[2].keyEquivalent);
    EXPECT_EQ(items[2].keyEquivalent->key, "p");
    EXPECT_EQ(items[2].keyEquivalent->modifiers, kit::modifier_flags::control | kit::modifier_flags::option);
    ASSERT_EQ(items[3].children.size(), 1u);
    EXPECT_EQ(items[3].children[0].title, "Nothing pinned");
    EXPECT_EQ(items[6].title, "About Kestrow");

    pin(3);
    // Close to 1 but not equal to it. The menu must still tick 100%, so the current value is
    // compared with the presets within a tolerance and not exactly.
    state->pinManager()->setOpacity(0.995, state->pinManager()->activeSessions()->front()->id());
    // The body is a snapshot, so it has to be built again to show the new pin.
    items = menu.body();
    EXPECT_EQ(items[0].title, "1 pin active");
    // This and the opacity pointer below refer into items, so items must not be assigned again
    // while they are in use.
    const auto& pinItem = items[3].children[0];
    EXPECT_EQ(pinItem.systemImage, "macwindow");
    const kit::StatusMenuItem* opacity = nullptr;
    for (const auto& child : pinItem.children) {
        if (child.title == "Opacity") opacity = &child;
    }
    ASSERT_TRUE(opacity);
    ASSERT_EQ(opacity->children.size(), 4u);
    EXPECT_EQ(opacity->children[3].title, "100%");
    EXPECT_EQ(opacity->children[3].systemImage, "checkmark");
    // Only the preset that matches carries the checkmark; the one before it has no image at all.
    EXPECT_FALSE(opacity->children[2].systemImage);
    // The last entry of the submenu is the destructive one, after the entries of the pins.
    EXPECT_TRUE(items[3].children.back().isDestructive);
}

} // namespace
} // namespace kestrow
