/*
 * Checks how the Settings view treats the window that holds it: it tags the window with the
 * presenter's identifier, raises it once, titles it after the selected tab and scrolls tall
 * content inside a fixed size. Tagging and raising wait for a turn of the main loop after the view
 * has entered a window, so some tests look both before and after runUntilIdle. Later updates must
 * not raise a window that is already tagged. Most tests use the fixture's open helpers, while
 * those that need the moment before the first turn build the window by hand.
 */
#include "SettingsFixture.hpp"

#include "App/UserFacingWindowPresenter.hpp"

#include <vector>

namespace kestrow::testing {
namespace {

using kit::ui::Inspector;
namespace behavior = kit::collection_behavior;

class SettingsWindowTest : public SettingsTest {};

TEST_F(SettingsWindowTest, TheFirstShowingTagsTheWindowAndRaisesIt) {
    // Another window is put in front first, so that the stacking order at the end shows a real
    // raise.
    auto other = kit::Window::make({0, 0, 200, 200}, kit::style_mask::titled);
    other->orderFront();
    int activations = desktop->activationRequestCount();

    // Built by hand because the fixture's open runs the main loop until idle, which would hide the
    // untagged state checked below.
    window = kit::Window::make({100, 100, SettingsView::kWidth, SettingsView::kHeight},
                               kit::style_mask::titled | kit::style_mask::closable);
    window->setIdentifier(kFrameworkIdentifier);
    host = std::make_shared<kit::ui::HostingView>(kit::ui::AnyView(settingsView()));
    window->setContentView(host);
    // Forces the first update and layout without a turn of the main loop.
    host->layoutSubtreeIfNeeded();
    // Not inside the update nor the move into the window.
    EXPECT_EQ(window->identifier(), kFrameworkIdentifier);
    EXPECT_EQ(window->level(), kit::window_level::normal);

    kit::MainLoop::main().runUntilIdle();
    EXPECT_EQ(window->identifier(), UserFacingWindowPresenter::settingsWindowIdentifier());
    EXPECT_EQ(window->level(), kit::window_level::floating);
    EXPECT_TRUE(window->collectionBehavior() & behavior::moveToActiveSpace);
    EXPECT_FALSE(window->isRestorable());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(desktop->stackingOrder().front(), window.get());
    EXPECT_GT(desktop->activationRequestCount(), activations);
}

TEST_F(SettingsWindowTest, LaterUpdatesLeaveATaggedWindowWhereItIs) {
    auto in = openSettings();
    ASSERT_EQ(window->identifier(), UserFacingWindowPresenter::settingsWindowIdentifier());
    auto other = kit::Window::make({0, 0, 200, 200}, kit::style_mask::titled);
    // Takes the key status away from the Settings window, so any later raise would show as a
    // change here or in the activation count.
    other->makeKeyAndOrderFront();
    int activations = desktop->activationRequestCount();

    // Each change of an observed object updates the view and its registration view.
    store->setDefaultPinSize(PinSizePreference::large);
    kit::MainLoop::main().runUntilIdle();
    permissionManager->refresh();
    kit::MainLoop::main().runUntilIdle();
    // Without a click, which would bring the window forward by itself.
    in.tap(in.findText("Shortcuts"));
    // Proves that the tap did switch tabs, so the unchanged count below isn't due to an update
    // that never happened.
    ASSERT_EQ(window->title(), "Shortcuts");

    EXPECT_EQ(desktop->activationRequestCount(), activations);
    EXPECT_TRUE(other->isKeyWindow());
}

TEST_F(SettingsWindowTest, ARegistrationViewOutsideAWindowWaitsForOne) {
    auto registration = kit::ui::AnyView(SettingsView{settingsView()});
    // The host is given its frame directly, since no window exists yet to size it.
    host = std::make_shared<kit::ui::HostingView>(registration, kit::Rect(0, 0, SettingsView::kWidth, SettingsView::kHeight));
    host->layoutSubtreeIfNeeded();
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(host->subviews().size() >= 1);

    // This window never receives the framework's identifier, so the tagging can't depend on
    // finding it.
    window = kit::Window::make({100, 100, SettingsView::kWidth, SettingsView::kHeight}, kit::style_mask::titled);
    window->setContentView(host);
    // Entering the window isn't enough by itself; the tag arrives on the next turn of the main
    // loop.
    EXPECT_NE(window->identifier(), UserFacingWindowPresenter::settingsWindowIdentifier());
    kit::MainLoop::main().runUntilIdle();
    EXPECT_EQ(window->identifier(), UserFacingWindowPresenter::settingsWindowIdentifier());
}

TEST_F(SettingsWindowTest, TabsInOrderAtAFixedSizeTitleTheWindow) {
    auto in = openSettings();
    std::vector<std::pair<std::string, std::string>> tabs = {
        {"General", "gearshape"}, {"Privacy", "hand.raised"}, {"Shortcuts", "keyboard"}};
    // Starts left of the view's edge, so the first tab passes and each later one must lie further
    // right.
    double lastX = -1;
    for (const auto& [title, symbol] : tabs) {
        auto label = in.findText(title);
        auto image = in.findSymbol(symbol);
        ASSERT_TRUE(label && image) << title;
        EXPECT_GT(label->frame.midX(), lastX) << title << " follows the tab before it";
        lastX = label->frame.midX();
        // Title and symbol must share one button, so that a click on either selects the tab.
        EXPECT_EQ(in.enclosingButton(label), in.enclosingButton(image)) << title;
    }
    EXPECT_EQ(window->title(), "General");
    EXPECT_TRUE(in.hasText("New Pins"));

    for (const auto& [title, symbol] : tabs) {
        selectTab(title);
        EXPECT_EQ(window->title(), title);
        // The tall Privacy content must scroll and not make the view ask for more room, so the
        // size stays the same for each tab.
        EXPECT_EQ(host->fittingSize(), (kit::Size{SettingsView::kWidth, SettingsView::kHeight})) << title;
    }
    EXPECT_TRUE(in.hasText("Global Shortcuts"));
    // This heading was found while General was selected, so its absence shows that the content of
    // a tab left behind is gone from the tree.
    EXPECT_FALSE(in.hasText("New Pins"));
}

TEST_F(SettingsWindowTest, TheTallPrivacyTabScrollsToItsLastButton) {
    auto in = openSettings();
    selectTab("Privacy");
    auto button = in.findText("Show Welcome Again");
    ASSERT_TRUE(button);
    // Positions grow downwards, so a top edge beyond the window's height means the button starts
    // out of sight.
    EXPECT_GT(button->frame.minY(), SettingsView::kHeight) << "below the window's bottom";
    // A click where the button would be lands outside the window.
    kit::Point middle = host->convertToScreen({SettingsView::kWidth / 2, SettingsView::kHeight / 2});
    desktop->scroll(middle, 0, -2000);
    kit::MainLoop::main().runUntilIdle();
    // Found again after the scroll, because the click below needs the button's new position.
    button = in.findText("Show Welcome Again");
    EXPECT_LT(button->frame.maxY(), SettingsView::kHeight);
    // The tab bar stays in place above the scrolled content.
    EXPECT_GT(in.findText("Privacy")->frame.minY(), 0);
    click(button);
    EXPECT_EQ(welcomeShown, 1);

    // Scrolls back by more than the 2000 sent before, so the content must stop at its top, with
    // its heading below the tab bar and not pulled further down or left beneath it.
    desktop->scroll(middle, 0, 5000);
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(in.findText("Screen Access"));
    EXPECT_GT(in.findText("Screen Access")->frame.minY(), in.findText("Privacy")->frame.maxY());
}

} // namespace
} // namespace kestrow::testing
