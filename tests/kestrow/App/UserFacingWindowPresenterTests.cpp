/*
 * Checks how the presenter brings the settings and about windows forward when they exist already,
 * turn up late or never turn up. Each test hands the presenter an open action or panel options,
 * moves the main loop's clock by hand, and then reads the window's identifier, level, visibility
 * and key state. The main loop is shared by the whole process, so the fixture resets it around
 * every test. The timing checks rest on one schedule: an attempt at once, then retries 0.05
 * seconds apart.
 */
#include "App/UserFacingWindowPresenter.hpp"

#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using kestrow::UserFacingWindowPresenter;
using kit::MainLoop;
namespace behavior = kit::collection_behavior;

class PresenterTest : public ::testing::Test {
protected:
    // A retry timer left by an earlier test would spoil the checks that no timer is pending.
    void SetUp() override { MainLoop::main().reset(); }
    // Timers made through openAfter capture this fixture, so the loop is reset here, before the
    // members are destroyed.
    void TearDown() override { MainLoop::main().reset(); }

    // A window as the Settings scene makes it, tagged the way its registration view does.
    std::shared_ptr<kit::Window> makeSettingsWindow() {
        auto w = kit::Window::make({100, 100, 540, 430}, kit::style_mask::titled | kit::style_mask::closable);
        w->setIdentifier(UserFacingWindowPresenter::settingsWindowIdentifier());
        // The timer in openAfter drops the returned pointer, so this list is what gives a test
        // access to a late window.
        windows.push_back(w);
        return w;
    }
    // The open action of a Settings scene whose window appears `delay` seconds later.
    std::function<void()> openAfter(double delay) {
        return [this, delay] {
            ++opens;
            // The window comes from a timer and not from the action itself, so the presenter's
            // first attempt cannot find it.
            MainLoop::main().asyncAfter(delay, [this] { makeSettingsWindow(); });
        };
    }

    kit::sim::SimDesktop desktop;
    // Declared after the desktop, so these references are released before the simulated desktop is
    // destroyed.
    std::vector<std::shared_ptr<kit::Window>> windows;
    int opens = 0;
};

TEST_F(PresenterTest, TheIdentifiersNameTheApplicationAndTheRole) {
    EXPECT_EQ(UserFacingWindowPresenter::settingsWindowIdentifier(), "Kestrow.SettingsWindow");
    EXPECT_EQ(UserFacingWindowPresenter::aboutWindowIdentifier(), "Kestrow.AboutWindow");
}

TEST_F(PresenterTest, AnExistingSettingsWindowIsRaisedAtOnce) {
    // An untagged window made first shows that the presenter goes by identifier and does not take
    // the first window it meets.
    auto other = kit::Window::make({0, 0, 100, 100}, kit::style_mask::titled);
    auto settings = makeSettingsWindow();
    int before = desktop.activationRequestCount();
    UserFacingWindowPresenter::presentSettings([&] { ++opens; });
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(settings->isKeyWindow());
    EXPECT_FALSE(other->isVisible());
    EXPECT_GE(desktop.activationRequestCount(), before + 2) << "before opening and when raising";
    EXPECT_EQ(MainLoop::main().pendingTimerCount(), 0u) << "no retry";
}

TEST_F(PresenterTest, ALateSettingsWindowIsFoundByTheNextAttempt) {
    UserFacingWindowPresenter::presentSettings(openAfter(0.12));
    // The window appears at 0.12, after the attempt at 0.10 and before the one at 0.15, so at 0.14
    // it exists but is still hidden.
    MainLoop::main().advance(0.14);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_FALSE(windows[0]->isVisible()) << "attempts run at 0, 0.05 and 0.10";
    MainLoop::main().advance(0.01);
    EXPECT_TRUE(windows[0]->isVisible()) << "found at 0.15";
    EXPECT_TRUE(windows[0]->isKeyWindow());
    // Finding the window ends the chain, although attempts at 0.20 and 0.25 would still have been
    // allowed.
    EXPECT_EQ(MainLoop::main().pendingTimerCount(), 0u);
}

TEST_F(PresenterTest, AMissingSettingsWindowGetsSixAttemptsThenNothing) {
    // The action only counts its calls and makes no window, so every attempt fails.
    UserFacingWindowPresenter::presentSettings([&] { ++opens; });
    std::vector<double> retries;
    // The deadline is read before the timer fires, because firing it may schedule the next one.
    // The loop ends only when an attempt schedules nothing more.
    while (auto next = MainLoop::main().nextTimerDeadline()) {
        retries.push_back(*next);
        MainLoop::main().advanceToNextTimer();
    }
    ASSERT_EQ(retries.size(), 5u) << "the first attempt and five retries";
    // The expected deadlines are 0.05, 0.10, 0.15, 0.20 and 0.25. The tolerance absorbs rounding,
    // since these fractions have no exact binary form.
    for (std::size_t i = 0; i < retries.size(); ++i) EXPECT_NEAR(retries[i], 0.05 * double(i + 1), 1e-9);
    // Retries repeat the search for the window, not the open action.
    EXPECT_EQ(opens, 1);
}

TEST_F(PresenterTest, ConfiguringTheSettingsWindowTagsAndRaisesItOnce) {
    auto w = kit::Window::make({100, 100, 540, 430}, kit::style_mask::titled);
    // A flag set beforehand shows that configuring adds moveToActiveSpace to the behavior and does
    // not replace it.
    w->setCollectionBehavior(behavior::fullScreenAuxiliary);
    w->setIdentifier("framework-settings-1");
    UserFacingWindowPresenter::configureSettingsWindow(*w);
    EXPECT_EQ(w->identifier(), "Kestrow.SettingsWindow");
    EXPECT_FALSE(w->isRestorable());
    EXPECT_EQ(w->level(), kit::window_level::floating);
    EXPECT_EQ(w->collectionBehavior(), behavior::fullScreenAuxiliary | behavior::moveToActiveSpace);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isKeyWindow());

    // Undoes the level and visibility set by the first call, so that a second round of configuring
    // would show.
    w->setLevel(kit::window_level::normal);
    w->orderOut();
    int requests = desktop.activationRequestCount();
    UserFacingWindowPresenter::configureSettingsWindow(*w);
    EXPECT_EQ(w->level(), kit::window_level::normal) << "the second call changes nothing";
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(desktop.activationRequestCount(), requests) << "and does not activate";
}

TEST_F(PresenterTest, TheAboutPanelIsTaggedFloatingAndRaised) {
    kit::AboutPanelOptions options;
    options.applicationName = "Kestrow";
    UserFacingWindowPresenter::presentAbout(kit::Application::shared(), "Kestrow", options);
    auto panel = kit::AboutPanel::window();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->title(), "About Kestrow");
    EXPECT_EQ(panel->identifier(), "Kestrow.AboutWindow");
    EXPECT_EQ(panel->level(), kit::window_level::floating);
    EXPECT_TRUE(panel->collectionBehavior() & behavior::moveToActiveSpace);
    EXPECT_TRUE(panel->isKeyWindow());
    EXPECT_EQ(desktop.alerts().aboutPanelRequests(), (std::vector<kit::AboutPanelOptions>{options}));

    // Tagged once, it is found by its identifier whatever the title.
    panel->setLevel(kit::window_level::normal);
    UserFacingWindowPresenter::presentAbout(kit::Application::shared(), "Renamed", options);
    // Going from normal back to floating shows that the panel is configured again on each request,
    // unlike the settings window, whose second configuration changes nothing.
    EXPECT_EQ(panel->level(), kit::window_level::floating);
    EXPECT_EQ(MainLoop::main().pendingTimerCount(), 0u);
}

TEST_F(PresenterTest, ALateAboutPanelIsFoundByTitleOnARetry) {
    desktop.alerts().setAboutPanelDelay(0.12);
    kit::AboutPanelOptions options;
    options.applicationName = "Kestrow";
    UserFacingWindowPresenter::presentAbout(kit::Application::shared(), "Kestrow", options);
    MainLoop::main().advance(0.14);
    auto panel = kit::AboutPanel::window();
    ASSERT_NE(panel, nullptr);
    // The panel has existed since 0.12, but the last attempt ran at 0.10.
    EXPECT_NE(panel->identifier(), "Kestrow.AboutWindow") << "not yet looked for";
    MainLoop::main().advance(0.01);
    EXPECT_EQ(panel->identifier(), "Kestrow.AboutWindow");
    EXPECT_EQ(panel->level(), kit::window_level::floating);
}

} // namespace
