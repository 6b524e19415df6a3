/*
 * Checks the welcome and screen access windows through their controllers: the panel's settings,
 * presenting and closing. A panel exists as soon as its controller is made and stays hidden until
 * present() is called. The controllers share the fixture's permission manager and get null
 * callbacks, as no button is pressed here.
 */
#include "App/ScreenAccessWindowController.hpp"
#include "App/WelcomeWindowController.hpp"

#include "OnboardingFixture.hpp"

#include "kit/app/Application.hpp"
#include "kit/sim/SimDesktop.hpp"

namespace {

using namespace onboarding_test;
using kestrow::PermissionGuidancePanel;

class OnboardingWindowTest : public OnboardingTest {
protected:
    // Belongs to the fixture, so it is there before a test makes a window and is still there when
    // the test's local controllers are destroyed.
    kit::sim::SimDesktop desktop;

    std::shared_ptr<kestrow::WelcomeWindowController> welcome() {
        return kestrow::WelcomeWindowController::make(manager(), "⌥P", nullptr, nullptr, nullptr, nullptr);
    }
    std::shared_ptr<kestrow::ScreenAccessWindowController> screenAccess() {
        return kestrow::ScreenAccessWindowController::make(manager(), "⌥P", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                            nullptr);
    }
};

TEST_F(OnboardingWindowTest, PanelsAreFixedModalLevelAndHidden) {
    struct Case {
        // Held by shared_ptr because the controllers in the rows are temporaries, released once
        // the array is built.
        std::shared_ptr<PermissionGuidancePanel> panel;
        const char* title;
        kit::Size size;
        kit::AnimationBehavior animation;
    } cases[] = {
        {welcome()->window(), "Welcome to Kestrow", {560, 540}, kit::AnimationBehavior::documentWindow},
        {screenAccess()->window(), "Screen Access", {580, 560}, kit::AnimationBehavior::utilityWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto& p = *c.panel;
        EXPECT_EQ(p.title(), c.title);
        EXPECT_EQ(p.titleVisibility(), kit::TitleVisibility::hidden);
        EXPECT_TRUE(p.titlebarAppearsTransparent());
        // The mask is compared as a whole, so an extra style bit fails just as a missing one does.
        EXPECT_EQ(p.styleMask(), 0x8083u);
        EXPECT_EQ(p.level(), kit::window_level::modalPanel);
        EXPECT_TRUE(p.isFloatingPanel());
        EXPECT_EQ(p.collectionBehavior(), kit::collection_behavior::moveToActiveSpace);
        EXPECT_FALSE(p.hidesOnDeactivate());
        EXPECT_FALSE(p.isReleasedWhenClosed());
        EXPECT_FALSE(p.isMovableByWindowBackground());
        EXPECT_TRUE(p.becomesKeyOnlyIfNeeded());
        EXPECT_FALSE(p.canBecomeMain());
        EXPECT_EQ(p.animationBehavior(), c.animation);
        // Equal minimum and maximum fix the size: the welcome panel can be nothing but 560 by 540.
        EXPECT_EQ(p.contentMinSize(), c.size);
        EXPECT_EQ(p.contentMaxSize(), c.size);
        // The size in the table is that of the content, so the frame is converted before the two
        // are compared.
        EXPECT_EQ(p.contentRectForFrameRect(p.frame()).size, c.size);
        EXPECT_FALSE(p.isVisible());
    }
}

TEST_F(OnboardingWindowTest, PresentCentresAgainAndShowsWithoutActivating) {
    auto controller = welcome();
    auto& panel = *controller->window();
    controller->present();
    ASSERT_TRUE(panel.isVisible());
    const kit::Rect centred = panel.frame();
    // Moves the panel without resizing it. Without this, the second present() would pass even if
    // it did nothing.
    panel.setFrame({10, 10, centred.size.width, centred.size.height});
    controller->present();
    EXPECT_EQ(panel.frame(), centred);
    // The panel is visible at this point, yet the application must not have become active.
    EXPECT_FALSE(kit::Application::shared().isActive());
}

TEST_F(OnboardingWindowTest, ClosingTellsTheOwnerWhenItListens) {
    auto controller = screenAccess();
    controller->present();
    controller->window()->close();  // no listener: nothing else happens
    EXPECT_FALSE(controller->window()->isVisible());

    auto listened = welcome();
    int closed = 0;
    listened->onWindowClosed = [&] { ++closed; };
    listened->present();
    listened->window()->close();
    EXPECT_EQ(closed, 1);
    // Closing leaves the listener in place, so the owner need not set it again before the next
    // present().
    EXPECT_TRUE(listened->onWindowClosed);
}

} // namespace
