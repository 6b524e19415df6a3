/*
 * Checks that the shared application, the screens and the workspace follow the simulated desktop.
 * A test changes the desktop or asks the application for something, then reads the outcome through
 * the public calls or from the desktop's own record. Application and Workspace are shared by all
 * tests, so each test gets its own desktop, and the main loop is reset before and after it.
 */
#include "kit/app/Application.hpp"
#include "kit/app/Screen.hpp"
#include "kit/app/Window.hpp"
#include "kit/app/Workspace.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/ProcessInfo.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

namespace {

using kit::Application;
using kit::MainLoop;
using kit::sim::ActivationBehavior;

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { MainLoop::main().reset(); }
    void TearDown() override { MainLoop::main().reset(); }
    kit::sim::SimDesktop desktop;
    Application& app = Application::shared();
};

TEST_F(ApplicationTest, ActivationFollowsTheDesktopsAnswer) {
    struct Case {
        const char* name;
        ActivationBehavior behavior;
        int pollThatAnswersYes;  // -1: never
    } cases[] = {
        {"at once", ActivationBehavior::immediately(), 1},
        {"after three polls", ActivationBehavior::afterPolls(3), 3},
        {"never", ActivationBehavior::never(), -1},
    };
    for (const auto& c : cases) {
        // Puts another application, process 77, in front before each case, so that no case passes
        // just because the one before left this application active.
        desktop.deactivateApplication(77);
        desktop.setActivationBehavior(c.behavior);
        int becameActive = 0;
        auto sub = app.didBecomeActive.connect([&] { ++becameActive; });
        app.activate();
        int polls = 0;
        bool active = false;
        // Each isActive call is itself one poll: with afterPolls(3) the answers are no, no, yes,
        // and polls ends at 3. The cap of 10 ends the loop for the case that never says yes.
        while (!active && polls < 10) {
            ++polls;
            active = app.isActive();
        }
        // Runs the loop before counting, so that a notification still waiting there is included.
        MainLoop::main().runUntilIdle();
        if (c.pollThatAnswersYes < 0) {
            EXPECT_FALSE(app.isActive()) << c.name;
            EXPECT_EQ(becameActive, 0) << c.name;
            EXPECT_EQ(kit::Workspace::shared().frontmostApplication()->processID, 77) << c.name;
        } else {
            EXPECT_EQ(polls, c.pollThatAnswersYes) << c.name;
            EXPECT_EQ(becameActive, 1) << c.name;
            EXPECT_EQ(kit::Workspace::shared().frontmostApplication()->processID, kit::ProcessInfo::processIdentifier())
                << c.name;
        }
    }
}

TEST_F(ApplicationTest, PolicyIsKeptAndAppliedAndWindowsListInCreationOrder) {
    app.setActivationPolicy(kit::ActivationPolicy::accessory);
    EXPECT_EQ(app.activationPolicy(), kit::ActivationPolicy::accessory);
    app.setActivationPolicy(kit::ActivationPolicy::regular);
    // The desktop must have seen both changes in order, not just the final policy.
    EXPECT_EQ(desktop.activationPolicyChanges(),
              (std::vector<kit::ActivationPolicy>{kit::ActivationPolicy::accessory, kit::ActivationPolicy::regular}));

    auto a = kit::Window::make({0, 0, 10, 10}, kit::style_mask::titled);
    auto b = kit::Window::make({0, 0, 10, 10}, kit::style_mask::titled);
    // Shown in the opposite order to their creation, so a list kept in order of showing would put
    // b first.
    b->orderFront();
    a->orderFront();
    auto windows = app.windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0], a);
    EXPECT_EQ(windows[1], b);
    // This vector holds its windows strongly. Unless it is emptied first, b's window would survive
    // the reset below and the application would still list two.
    windows.clear();
    b.reset();
    EXPECT_EQ(app.windows().size(), 1u) << "the list holds its windows weakly";
}

TEST_F(ApplicationTest, MainScreenIsTheKeyWindowsElseTheFirst) {
    // The new screen covers x from 1440 to 2240, so the window at 1500 lies on it. Adding the
    // screen doesn't change the main one; making that window key does.
    auto second = desktop.addScreen({1440, 0, 800, 600});
    EXPECT_EQ(kit::Screen::main()->identifier, kit::Screen::screens().front().identifier);
    auto w = kit::Window::make({1500, 100, 100, 100}, kit::style_mask::titled);
    w->makeKeyAndOrderFront();
    EXPECT_EQ(kit::Screen::main()->identifier, second);
    desktop.setMouseLocation({1600, 300});
    EXPECT_EQ(kit::mouseLocation(), (kit::Point{1600, 300}));
}

TEST_F(ApplicationTest, ReduceMotionSwitchTellsObservers) {
    int changes = 0;
    auto sub = kit::Workspace::shared().accessibilityDisplayOptionsDidChange.connect([&] { ++changes; });
    EXPECT_FALSE(kit::Workspace::accessibilityDisplayShouldReduceMotion());
    desktop.setReduceMotion(true);
    EXPECT_TRUE(kit::Workspace::accessibilityDisplayShouldReduceMotion());
    // The loop hasn't run since the switch, so observers must be told within setReduceMotion
    // itself.
    EXPECT_EQ(changes, 1);
}

TEST_F(ApplicationTest, HidesOnDeactivateWindowsLeaveWhenAnotherAppComesForward) {
    // The application has to be active first, so that bringing process 5 forward really takes that
    // away. The two windows differ only in the hide setting.
    desktop.activateApplication();
    auto hides = kit::Window::make({0, 0, 10, 10}, kit::style_mask::titled);
    hides->setHidesOnDeactivate(true);
    auto stays = kit::Window::make({0, 0, 10, 10}, kit::style_mask::titled);
    hides->orderFront();
    stays->orderFront();
    desktop.deactivateApplication(5);
    EXPECT_FALSE(hides->isVisible());
    EXPECT_TRUE(stays->isVisible());
}

} // namespace
