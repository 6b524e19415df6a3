/*
 * Checks the Privacy settings tab in each permission state: its badge, button and guidance, and
 * what a click does. A test first calls reach, which prepares the scripted access and the store,
 * builds the managers and confirms the state; the view is opened after that because it is given
 * the permission manager. Clicks are judged by the number of access requests and by two counters,
 * raised by the callbacks for opening System Settings and for showing the welcome window. Tests
 * that run through a table of cases rebuild the fixture's objects for each row.
 */
#include "SettingsFixture.hpp"

#include "Settings/PermissionStatusBadge.hpp"
#include "Settings/PrivacySettingsView.hpp"

#include <string>
#include <vector>

namespace kestrow::testing {
namespace {

using kit::Color;
using kit::ui::Inspector;
using kit::ui::Node;
namespace colors = kit::ui::colors;
using State = ScreenCapturePermissionState;

// The tests look for these texts when they should be absent as well as present. They must match
// the view's wording, or the checks for absence would pass without proving anything.
const char* const kGuidance = "In System Settings, choose Privacy & Security → Screen & System Audio Recording.";
const char* const kEnable = "Enable Screen Access";
const char* const kAdd = "Add Kestrow to System Settings";

class PrivacySettingsTest : public SettingsTest {
protected:
    // Brings the permission manager into `state` through the access it observes.
    void reach(State state) {
        switch (state) {
        case State::notDetermined: break;
        case State::enabled: access->granted = true; break;
        case State::disabled: store->markScreenCaptureAccessRequested(); break;
        // Starts just like disabled: access was requested and is still not granted. The two part
        // only after the managers exist, when resolving the return from System Settings without
        // access turns the state into restartRequired.
        case State::restartRequired: store->markScreenCaptureAccessRequested(); break;
        }
        // Must follow the switch, because the manager takes its first state from the access and
        // the store as they stand now.
        makeManagers();
        if (state == State::restartRequired) {
            ASSERT_EQ(permissionManager->resolveAfterReturningFromSystemSettings(), State::restartRequired);
        }
        ASSERT_EQ(permissionManager->state().get(), state);
    }
    Inspector openPrivacy() {
        // Needs the manager that reach builds, so reach has to run first. The callbacks only
        // count, so a click leaves a number the test can compare.
        return open(kit::ui::AnyView(PrivacySettingsView{permissionManager, interaction, nullptr,
                                                         [this] { ++systemSettingsOpened; },
                                                         [this] { ++welcomeShown; }, SettingsView::privacyPromises()}));
    }
};

TEST_F(PrivacySettingsTest, EachStateShowsItsBadgeActionAndGuidance) {
    struct Case {
        State state;
        const char* status;
        const char* symbol;
        Color color;
        const char* button;  // none: no button
    } cases[] = {
        {State::notDetermined, "Disabled", "xmark.circle.fill", colors::red, kEnable},
        {State::enabled, "Enabled", "checkmark.circle.fill", colors::green, nullptr},
        {State::disabled, "Disabled", "xmark.circle.fill", colors::red, kAdd},
        {State::restartRequired, "Restart Required", "arrow.clockwise.circle.fill", colors::orange, kAdd},
    };
    for (const auto& c : cases) {
        // Two rows share the status "Disabled", so the state's number is added to tell them apart
        // in a failure message.
        SCOPED_TRACE(c.status + std::string(" ") + std::to_string(static_cast<int>(c.state)));
        PermissionStatusBadge badge{c.state};
        EXPECT_EQ(badge.systemImage(), c.symbol);
        EXPECT_EQ(badge.color(), c.color);

        // The framework runs these two only once for the whole test, so each row calls them itself
        // to get a new store, access and desktop. The memory defaults are not renewed, and what
        // one row leaves there can reach the next; the notDetermined row comes before those that
        // mark a request.
        TearDown();
        SetUp();
        reach(c.state);
        auto in = openPrivacy();
        auto text = in.findText(c.status);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->drawnColor(), c.color);
        EXPECT_EQ(in.findSymbol(c.symbol)->drawnColor(), c.color);
        EXPECT_EQ(in.accessibility(text)->label, "Screen Access " + std::string(c.status));
        // With no button the text is empty and equals neither title, so the two checks below
        // demand that both are absent. For the other rows they also prove that the wrong button
        // isn't shown.
        std::string button = c.button ? c.button : "";
        EXPECT_EQ(in.hasText(kEnable), button == kEnable);
        EXPECT_EQ(in.hasText(kAdd), button == kAdd);
        if (c.button) {
            EXPECT_TRUE(in.enclosingButton(in.findText(c.button)));
        }
        EXPECT_EQ(in.hasText(kGuidance), c.state != State::enabled);
    }
}

TEST_F(PrivacySettingsTest, EnableScreenAccessAsksTheSystem) {
    reach(State::notDetermined);
    access->requestAnswer = true;
    // With both flags set, the request itself turns granted on, so the manager finds access
    // enabled without a restart or a visit to System Settings.
    access->requestTakesEffectAtOnce = true;
    auto in = openPrivacy();
    click(in.findText(kEnable));
    EXPECT_EQ(access->requests, 1);
    EXPECT_EQ(systemSettingsOpened, 0);
    EXPECT_EQ(permissionManager->state().get(), State::enabled);
    EXPECT_TRUE(in.hasText("Enabled"));
    EXPECT_FALSE(in.hasText(kGuidance));
}

TEST_F(PrivacySettingsTest, AddToSystemSettingsOpensSystemSettingsUnlessAccessIsNowEnabled) {
    // In the disabled state a click asks again and opens System Settings only if refused: one
    // request and one opening, or one request and none. In restartRequired it makes no request and
    // opens System Settings unless access has meanwhile become effective.
    struct Case {
        const char* name;
        State state;
        bool answer;            // of a new request
        bool effectiveMeanwhile;  // granted in System Settings before the click
        int requests;
        int opens;
    } cases[] = {
        {"refused again", State::disabled, false, false, 1, 1},
        {"granted by the new request", State::disabled, true, false, 1, 0},
        {"restart required makes no request", State::restartRequired, true, false, 0, 1},
        {"restart required, now effective", State::restartRequired, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // SetUp makes a new ScriptedAccess with its counts at zero, but this counter belongs to
        // the fixture and would carry over from the row before.
        systemSettingsOpened = 0;
        reach(c.state);
        access->requestAnswer = c.answer;
        access->requestTakesEffectAtOnce = true;
        auto in = openPrivacy();
        // Set only after the tab is open, because showing the tab refreshes the state and would
        // already have replaced the button. The click itself has to notice the change.
        access->granted = c.effectiveMeanwhile;
        click(in.findText(kAdd));
        EXPECT_EQ(access->requests, c.requests);
        EXPECT_EQ(systemSettingsOpened, c.opens);
    }
}

TEST_F(PrivacySettingsTest, ShowingTheTabRefreshesTheState) {
    reach(State::disabled);
    auto in = openSettings();
    // Access granted in System Settings while another tab was shown.
    access->granted = true;
    int preflights = access->preflights;
    // The manager doesn't notice the grant by itself, so the change seen below must come from
    // showing the tab.
    EXPECT_EQ(permissionManager->state().get(), State::disabled);
    selectTab("Privacy");
    EXPECT_GT(access->preflights, preflights);
    EXPECT_TRUE(in.hasText("Enabled"));
    EXPECT_FALSE(in.hasText(kAdd));

    // Every showing, not only the first.
    selectTab("General");
    // Access is off only while the failure is noted and is back before the tab returns, so a state
    // taken out of enabled here needs a refresh on this second showing to recover.
    access->granted = false;
    permissionManager->notePermissionFailure();
    access->granted = true;
    selectTab("Privacy");
    EXPECT_TRUE(in.hasText("Enabled"));
}

TEST_F(PrivacySettingsTest, ThePromisesAndTheWayBackToTheWelcomeWindow) {
    reach(State::enabled);
    auto in = openPrivacy();
    auto heading = in.findText("Your screen stays on your Mac");
    ASSERT_TRUE(heading);
    // The symbol is decoration and is kept from assistive technology, while the heading beside it
    // must stay readable.
    EXPECT_TRUE(in.isAccessibilityHidden(in.findSymbol("hand.raised.fill")));
    EXPECT_FALSE(in.isAccessibilityHidden(heading));
    EXPECT_TRUE(in.hasText("Kestrow uses Apple's ScreenCaptureKit to display the window you choose."));
    EXPECT_TRUE(in.hasText("Screen access is used only while you have an active Kestrow."));

    auto intro = in.findText("Kestrow does not:");
    ASSERT_TRUE(intro);
    double y = intro->frame.maxY();
    for (const auto& promise : SettingsView::privacyPromises()) {
        auto row = in.findText(promise);
        ASSERT_TRUE(row) << promise;
        // Each row must start lower than the one before it, the first below the introduction, so
        // the promises appear in list order.
        EXPECT_GT(row->frame.minY(), y) << promise;
        y = row->frame.minY();
    }
    EXPECT_EQ(in.findAll([](const Node& n) { return n.symbolName() == "minus"; }).size(),
              SettingsView::privacyPromises().size());

    auto& graph = host->graph();
    // The click below goes through the window, so the button must first be scrolled into it. This
    // scroll goes straight to the view's graph in view coordinates, and flush then brings the
    // nodes up to date.
    graph.scrollWheel({SettingsView::kWidth / 2, SettingsView::kHeight / 2}, 0, -2000);
    in.flush();
    click(in.findText("Show Welcome Again"));
    EXPECT_EQ(welcomeShown, 1);
    EXPECT_EQ(systemSettingsOpened, 0);
}

TEST_F(PrivacySettingsTest, TheSettingsWindowListsItsOwnPromisesInOrder) {
    // The list is spelled out because the test above compares the view only with this same
    // function and would accept any change to it.
    EXPECT_EQ(SettingsView::privacyPromises(),
              (std::vector<std::string>{"record your screen", "save captured frames", "upload your screen",
                                        "analyse your window contents", "send captured content anywhere"}));
}

} // namespace
} // namespace kestrow::testing
