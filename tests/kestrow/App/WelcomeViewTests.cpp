/*
 * Drives the onboarding view page by page through the keyboard, published permission states and
 * the results of access requests. The callbacks only record their names, so a test can read from
 * the log which action a button or key leads to without leaving the page. Two paths choose a page:
 * the result of a request made on the privacy page, and later state changes, which the first two
 * pages ignore. A camera manager adds a camera step in place of the ready page.
 */
#include "App/WelcomeView.hpp"

#include "OnboardingFixture.hpp"

#include "kit/foundation/FileManager.hpp"

namespace {

using namespace onboarding_test;
using kestrow::WelcomeView;
using Page = WelcomeView::Page;
using kit::ui::Inspector;

class WelcomeViewTest : public OnboardingTest {
protected:
    void SetUp() override {
        OnboardingTest::SetUp();
        // The default file manager is shared by the process, so a fixed home directory keeps the
        // tests independent of the account that runs them.
        kit::FileManager::defaultManager().setHomeDirectoryForTesting("/home/tester");
    }
    void TearDown() override {
        // Removes the override, as it would otherwise stay in force for later tests in the same
        // process.
        kit::FileManager::defaultManager().setHomeDirectoryForTesting(std::nullopt);
        OnboardingTest::TearDown();
    }

    // By default there is no camera manager and the view starts on the welcome page. Each callback
    // records a different name, so that settings and cameraSettings, for example, can be told
    // apart.
    WelcomeView make(std::shared_ptr<kestrow::CameraPermissionManager> camera = nullptr, bool startsAtCamera = false) {
        return WelcomeView(manager(), "⌃⌥P", record("complete"), record("pin"), record("settings"), record("restart"), camera,
                           startsAtCamera, record("cameraDone"), record("cameraSettings"));
    }
    std::shared_ptr<kit::ui::ViewGraph> show(WelcomeView v) { return host(kit::ui::AnyView(v), {560, 540}); }

    // Continue, then the privacy page's primary button.
    void toPrivacy(Inspector& in) {
        // A failed assertion leaves only this helper, so the calling test carries on and may
        // report further failures.
        ASSERT_TRUE(in.pressReturn());
        // Lets the slide to the next page run out before the text is looked for.
        kit::MainLoop::main().advance(0.5);
        in.flush();
        ASSERT_TRUE(in.hasText("Your screen stays on your Mac")) << in.dump();
    }
};

TEST_F(WelcomeViewTest, OpensOnWelcomeAndContinuesToPrivacy) {
    auto g = show(make());
    Inspector in(g);
    EXPECT_TRUE(in.hasText("Picture-in-Picture for any Mac window."));
    EXPECT_TRUE(in.hasText("Continue"));
    toPrivacy(in);
    EXPECT_TRUE(in.hasText("Kestrow does not:"));
    EXPECT_TRUE(in.hasText("Enable Screen Access"));
    // Escape ends onboarding from the privacy page without any access request.
    EXPECT_TRUE(in.pressEscape());
    EXPECT_EQ(*calls, std::vector<std::string>{"complete"});
}

TEST_F(WelcomeViewTest, FirstTwoPagesIgnoreThePermissionState) {
    auto g = show(make());
    Inspector in(g);
    publish(State::enabled);
    in.flush();
    EXPECT_TRUE(in.hasText("Picture-in-Picture for any Mac window."));
    toPrivacy(in);
    // From a later page this state would lead to the restart page.
    publish(State::restartRequired);
    in.flush();
    EXPECT_TRUE(in.hasText("Your screen stays on your Mac"));
}

TEST_F(WelcomeViewTest, EnableAccessChoosesThePageFromTheRequestsResult) {
    // The page depends on two things: whether the request is answered with yes, and whether access
    // works at once. A yes without working access leads to the restart page, as in the last case.
    struct Case {
        const char* name;
        bool grantOnRequest;
        bool answerYes;
        const char* shows;
        int requests;
    } cases[] = {
        {"refused", false, false, "Kestrow needs Screen Access", 1},
        {"granted", true, true, "You’re ready", 1},
        {"granted later", false, true, "One quick restart", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::MainLoop::main().reset();
        freshStart();
        access->grantOnRequest = c.grantOnRequest;
        access->answerYes = c.answerYes;
        auto g = show(make());
        Inspector in(g);
        toPrivacy(in);
        ASSERT_TRUE(in.pressReturn());
        // No slide: the new page is there at once.
        EXPECT_TRUE(in.hasText(c.shows)) << in.dump();
        EXPECT_FALSE(in.hasText("Your screen stays on your Mac"));
        // One press makes exactly one request, whatever its result.
        EXPECT_EQ(access->requests, c.requests);
        EXPECT_TRUE(calls->empty());
    }
}

TEST_F(WelcomeViewTest, RetryFromDisabledOpensSettingsUnlessAccessIsNowEnabled) {
    for (bool grants : {false, true}) {
        SCOPED_TRACE(grants);
        kit::MainLoop::main().reset();
        freshStart();
        calls->clear();
        auto g = show(make());
        Inspector in(g);
        // Published while the welcome page is up, where a state does not move the view, so the
        // helper still reaches the privacy page.
        publish(State::disabled);
        toPrivacy(in);
        ASSERT_TRUE(in.hasText("Add Kestrow to System Settings"));
        // Set only now, so that the request made by the next key press is the one that meets the
        // new answer.
        access->grantOnRequest = grants;
        ASSERT_TRUE(in.pressReturn());
        // Checked before any flush: the press itself decides whether System Settings must open.
        // With access just granted there is nothing left to do there.
        EXPECT_EQ(*calls, grants ? std::vector<std::string>{} : std::vector<std::string>{"settings"});
        in.flush();
        kit::MainLoop::main().advance(0.5);
        in.flush();
        // A grant then moves on to ready through the state change.
        EXPECT_TRUE(in.hasText(grants ? "You’re ready" : "Can’t see Kestrow in the list?")) << in.dump();
    }
}

TEST_F(WelcomeViewTest, LaterPagesFollowStateChanges) {
    // A refused request is the way past the privacy page here, since the first two pages would not
    // react to the states published below.
    access->grantOnRequest = false;
    auto g = show(make());
    Inspector in(g);
    toPrivacy(in);
    ASSERT_TRUE(in.pressReturn());
    ASSERT_TRUE(in.hasText("Kestrow needs Screen Access"));
    struct Step {
        State state;
        const char* shows;
    } steps[] = {{State::restartRequired, "One quick restart"},
                 {State::enabled, "Press ⌃⌥P at any time to pin a window."},
                 {State::disabled, "Kestrow needs Screen Access"}};
    // The steps end by going back from enabled to disabled, which shows that the pages follow the
    // state in both directions.
    for (const auto& s : steps) {
        publish(s.state);
        in.flush();
        // A page reached through a state change is looked for after this wait, while one chosen by
        // the request's result is checked without it.
        kit::MainLoop::main().advance(0.5);
        in.flush();
        EXPECT_TRUE(in.hasText(s.shows)) << kestrow::statusName(s.state) << in.dump();
    }
}

TEST_F(WelcomeViewTest, RestartPageButtonsAndKeys) {
    auto g = show(make());
    Inspector in(g);
    toPrivacy(in);
    // A yes without working access brings up the restart page, as in the case named granted later.
    access->answerYes = true;
    ASSERT_TRUE(in.pressReturn());
    ASSERT_TRUE(in.hasText("One quick restart"));
    EXPECT_EQ(buttonTitles(in), (std::vector<std::string>{"Not Now", "Open System Settings", "Restart Kestrow"}));
    // The callbacks only record, so the page stays up and all three actions can be tried in turn.
    // The order in the log then ties each action to its callback.
    in.pressReturn();
    in.pressEscape();
    in.tap(in.enclosingButton(in.findText("Open System Settings")));
    EXPECT_EQ(*calls, (std::vector<std::string>{"restart", "complete", "settings"}));
}

TEST_F(WelcomeViewTest, ReadyPagePinsTheFirstWindow) {
    auto g = show(make());
    Inspector in(g);
    toPrivacy(in);
    access->grantOnRequest = true;
    ASSERT_TRUE(in.pressReturn());
    EXPECT_TRUE(in.hasText("Press ⌃⌥P at any time to pin a window."));
    ASSERT_TRUE(in.pressReturn());
    // The log holds pin alone, so pinning does not also call the complete callback.
    EXPECT_EQ(*calls, std::vector<std::string>{"pin"});
}

// A camera whose status never changes and whose requests are refused at once, for tests that need
// a camera manager but not a dialogue with the system.
class FixedCamera : public kestrow::CameraPermissionProviding {
public:
    kit::CameraAuthorizationStatus authorizationStatus() override { return status; }
    kit::Async<bool> requestAccess() override { co_return false; }
    kit::CameraAuthorizationStatus status = kit::CameraAuthorizationStatus::notDetermined;
};

TEST_F(WelcomeViewTest, CameraPageOnlyThroughACameraManager) {
    auto camera = std::make_shared<kestrow::CameraPermissionManager>(std::make_shared<FixedCamera>());
    // The choice can be asked of a view that is not shown, as it needs only the state and the
    // presence of a camera manager.
    EXPECT_EQ(make(camera).pageForStateChange(State::enabled), Page::camera);
    EXPECT_EQ(make().pageForStateChange(State::enabled), Page::ready);
    EXPECT_EQ(make().initialPage(), Page::welcome);

    auto g = show(make(camera, true));
    Inspector in(g);
    EXPECT_TRUE(in.hasText("Add your camera — if you want")) << in.dump();
    // Without a manager the camera page is the ready page.
    auto plain = show(make(nullptr, true));
    EXPECT_TRUE(Inspector(plain).hasText("Pin My First Window"));
}

// The request's own result gives ready; the state change it published then applies too.
TEST_F(WelcomeViewTest, GrantFromPrivacyEndsOnTheCameraStepWhenOneIsGiven) {
    auto camera = std::make_shared<kestrow::CameraPermissionManager>(std::make_shared<FixedCamera>());
    access->grantOnRequest = true;
    auto g = show(make(camera));
    Inspector in(g);
    toPrivacy(in);
    ASSERT_TRUE(in.pressReturn());
    // Right after the key press the ready page is due, so the published state change needs this
    // time to bring up the camera step.
    kit::MainLoop::main().advance(0.5);
    in.flush();
    EXPECT_TRUE(in.hasText("Add your camera — if you want")) << in.dump();
}

} // namespace
