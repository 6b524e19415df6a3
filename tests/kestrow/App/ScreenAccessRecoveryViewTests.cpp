/*
 * Takes the screen access card through the permission states and checks what each one offers:
 * icon, texts, buttons, and what Return and Escape do. The view gets callbacks that append a name
 * to calls, so the log tells which action a press led to. States change through publish(), and a
 * flush has to follow before the tree is read.
 */
#include "App/ScreenAccessRecoveryView.hpp"

#include "OnboardingFixture.hpp"

#include "kit/foundation/FileManager.hpp"

namespace {

using namespace onboarding_test;
using kestrow::ScreenAccessRecoveryView;
using kit::ui::Inspector;

class ScreenAccessRecoveryTest : public OnboardingTest {
protected:
    void SetUp() override {
        OnboardingTest::SetUp();
        // Outside every Applications folder, so the guide offers its drop area.
        kit::FileManager::defaultManager().setHomeDirectoryForTesting("/home/tester");
    }
    void TearDown() override {
        kit::FileManager::defaultManager().setHomeDirectoryForTesting(std::nullopt);
        OnboardingTest::TearDown();
    }

    std::shared_ptr<kit::ui::ViewGraph> view() {
        // The callbacks are told apart by position alone, so each name in the log must match the
        // constructor's order of parameters.
        return host(kit::ui::AnyView(ScreenAccessRecoveryView(manager(), "⌥⇧P", record("request"), record("settings"), record("reveal"),
                                                              record("folder"), record("restart"), record("pin"), record("cancel"))),
                    {580, 560});
    }
};

TEST_F(ScreenAccessRecoveryTest, EachStateShowsItsCardButtonsAndKeys) {
    struct Case {
        State state;
        const char* icon;
        const char* title;
        const char* message;
        std::vector<std::string> buttons;
        // The name logged by Return, which in each row belongs to the last button. Escape logs
        // "cancel" in each row, even where the first button reads "Close" or "Not Now".
        const char* onReturn;
        bool showsGuide;
    } cases[] = {
        {State::notDetermined, "rectangle.on.rectangle", "Kestrow needs Screen Access",
         "Kestrow needs Screen Recording access so macOS can display the window you choose.", {"Cancel", "Enable Screen Access"},
         "request", false},
        {State::enabled, "checkmark.circle.fill", "You’re ready", "Press ⌥⇧P at any time to pin a window.", {"Close", "Pin a Window"},
         "pin", false},
        {State::disabled, "rectangle.on.rectangle.slash", "Kestrow needs Screen Access",
         "Let macOS add Kestrow to Screen & System Audio Recording, then turn it on. Kestrow checks automatically when you return.",
         {"Cancel", "Add Kestrow to System Settings"}, "request", true},
        {State::restartRequired, "arrow.clockwise.circle.fill", "One quick restart",
         "Kestrow still can’t use screen access in this process. If you enabled it, macOS just needs Kestrow to restart.",
         {"Not Now", "Open System Settings", "Restart Kestrow"}, "restart", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kestrow::statusName(c.state));
        kit::MainLoop::main().reset();
        // Rows share the log and the manager, so the presses of the row before must be cleared.
        calls->clear();
        access->granted = false;
        auto g = view();
        // A new manager starts in notDetermined and publish() rejects that state, so its row must
        // stay first. The view is built before the state changes, so the later rows also check
        // that it follows the manager.
        if (c.state != State::notDetermined) publish(c.state);
        Inspector in(g);
        in.flush();
        EXPECT_TRUE(in.findSymbol(c.icon)) << in.dump();
        EXPECT_TRUE(in.hasText(c.title));
        EXPECT_TRUE(in.hasText(c.message));
        auto titles = buttonTitles(in);
        // The guide's Help menu comes after the card's row when it is shown.
        titles.erase(std::remove(titles.begin(), titles.end(), "Help"), titles.end());
        // The comparison covers the order from left to right as well as the titles.
        EXPECT_EQ(titles, c.buttons);
        EXPECT_EQ(in.hasText("Can’t see Kestrow in the list?"), c.showsGuide);

        EXPECT_TRUE(in.pressEscape());
        EXPECT_TRUE(in.pressReturn());
        // Escape was pressed first and the log keeps that order: the restart row gives "cancel",
        // then "restart". The exact match also shows that neither key set off a second action.
        EXPECT_EQ(*calls, (std::vector<std::string>{"cancel", c.onReturn}));
        // Buttons leave the card as it was.
        EXPECT_TRUE(in.hasText(c.title));
    }
}

TEST_F(ScreenAccessRecoveryTest, RestartCardsMiddleButtonOpensSettingsOnlyWhenClicked) {
    auto g = view();
    publish(State::restartRequired);
    Inspector in(g);
    in.flush();
    // This button is reached by neither Return nor Escape, so it has to be tapped. The search
    // finds its text, and enclosingButton goes from there to the button around it.
    in.tap(in.enclosingButton(in.findText("Open System Settings")));
    EXPECT_EQ(*calls, std::vector<std::string>{"settings"});
}

TEST_F(ScreenAccessRecoveryTest, CardFollowsPublishedStateWithoutAPress) {
    auto g = view();
    Inspector in(g);
    // One view and one inspector stay in use for both changes, so the card must replace its
    // content and not just start out right.
    publish(State::disabled);
    in.flush();
    ASSERT_TRUE(in.hasText("Add Kestrow to System Settings"));
    publish(State::enabled);
    in.flush();
    EXPECT_TRUE(in.hasText("You’re ready"));
    EXPECT_FALSE(in.hasText("Can’t see Kestrow in the list?"));
    // The states came from the manager and not from a press, so no callback may have run.
    EXPECT_TRUE(calls->empty());
}

TEST_F(ScreenAccessRecoveryTest, DisabledCardCarriesTheGuidesBadgeAndDropArea) {
    auto g = view();
    publish(State::disabled);
    Inspector in(g);
    in.flush();
    // Both labels come from the guide inside the card. The drop area also depends on the home
    // folder set in SetUp, since an installed copy would show its status instead.
    EXPECT_TRUE(in.findLabel("Applications installation drop area"));
    EXPECT_TRUE(in.findLabel("Draggable Kestrow application"));
}

} // namespace
