/*
 * Checks the two controllers that put views into a pin's title bar: a strip on the left with live
 * dot, badge, title and optional address bar button, and a close button on the right. The strip
 * builds its view from its title and flags and builds a new one when they change, so tests fetch
 * the view and its parts again after each update. User actions leave through callbacks, which the
 * fixture counts. The address bar callback also carries a completion, and the answer given to it
 * sets the new state.
 */
#include "Windows/CaptureCloseTitlebarAccessoryController.hpp"
#include "Windows/CaptureTitlebarAccessoryController.hpp"

#include "kit/app/Panel.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace kestrow;

// Both controllers are tested against one shared main loop. It is reset before and after each test
// so that work queued by one cannot run in the next.
class TitlebarAccessoryTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }

    // The callbacks capture the fixture, which outlives the strip made in a test. addressBar
    // decides whether the button exists, not whether the bar is visible; a new strip counts the
    // bar as visible.
    std::shared_ptr<CaptureTitlebarAccessoryController> makeStrip(std::string title, bool addressBar = false) {
        return CaptureTitlebarAccessoryController::make(
            std::move(title), true, addressBar, [this] { ++showSource; }, [this] { ++park; },
            [this](std::function<void(bool)> completion) {
                // The completion is stored rather than called, so a test decides when the answer
                // comes and what it is, even after the strip has gone.
                ++addressBarToggles;
                pendingAddressBar = std::move(completion);
            });
    }

    int showSource = 0;
    int park = 0;
    int addressBarToggles = 0;
    std::function<void(bool)> pendingAddressBar;
};

// Follows the tree from the container to the strip and its arranged subviews, whose order is the
// order on screen from left to right. Without an address bar the button is null, not hidden, so
// there are four views and not five.
TEST_F(TitlebarAccessoryTest, StripShowsDotBadgeAndTitleWithItsTexts) {
    auto strip = makeStrip("Safari — Apple");
    EXPECT_EQ(strip->layoutAttribute(), kit::TitlebarLayoutAttribute::left);
    auto& container = strip->stripContainer();
    EXPECT_EQ(container.frame(), (kit::Rect{0, 0, 400, 28}));
    EXPECT_EQ(container.material(), kit::Material::headerView);
    EXPECT_EQ(container.blendingMode(), kit::BlendingMode::withinWindow);
    EXPECT_EQ(container.state(), kit::VisualEffectState::active);
    EXPECT_TRUE(container.isEmphasized());

    auto& s = container.strip();
    ASSERT_EQ(s.arrangedSubviews().size(), 4u);
    EXPECT_EQ(s.arrangedSubviews()[0], s.liveDot);
    EXPECT_EQ(s.arrangedSubviews()[1], s.badge);
    EXPECT_EQ(s.arrangedSubviews()[2], s.titleLabel);
    EXPECT_EQ(s.arrangedSubviews()[3], s.spacer);
    EXPECT_FALSE(s.addressBarButton);
    EXPECT_EQ(s.spacing(), 6);
    EXPECT_EQ(s.edgeInsets(), (kit::EdgeInsets{0, 8, 0, 8}));

    EXPECT_EQ(s.liveDot->fittingSize(), (kit::Size{8, 8}));
    EXPECT_EQ(s.liveDot->accessibilityLabel(), "Live capture active");
    EXPECT_EQ(s.liveDot->layer()->backgroundColor(), titlebar_color::systemRed);
    // Half of the 8 point side, which makes the dot a circle.
    EXPECT_EQ(s.liveDot->layer()->cornerRadius(), 4);

    EXPECT_EQ(s.badge->fittingSize().width, 62);
    EXPECT_EQ(s.badge->toolTip(), "This Kestrow stays above other windows");
    EXPECT_EQ(s.badge->accessibilityLabel(), "Always on top");
    ASSERT_EQ(s.badge->arrangedSubviews().size(), 2u);
    auto* pin = dynamic_cast<kit::ImageView*>(s.badge->arrangedSubviews()[0].get());
    auto* onTop = dynamic_cast<kit::Label*>(s.badge->arrangedSubviews()[1].get());
    // A cast to the wrong view type gives null. Stopping here keeps the lines below from
    // dereferencing it.
    ASSERT_TRUE(pin && onTop);
    EXPECT_EQ(pin->symbolName(), "pin.fill");
    EXPECT_TRUE(pin->hasImage());
    EXPECT_EQ(onTop->stringValue(), "On Top");
    EXPECT_EQ(onTop->font(), kit::Font::system(10, kit::FontWeight::semibold));

    EXPECT_EQ(s.titleLabel->stringValue(), "Safari — Apple");
    EXPECT_EQ(s.titleLabel->lineBreakMode(), kit::LineBreakMode::byTruncatingMiddle);
    EXPECT_EQ(s.titleLabel->toolTip(), "Safari — Apple");
    // No quotation marks are added around the title.
    EXPECT_EQ(s.toolTip(), "Kestrow is actively mirroring Safari — Apple and stays on top");
    EXPECT_EQ(s.accessibilityLabel(), "Kestrow active, always on top");
    EXPECT_EQ(s.accessibilityHelp(), "Mirroring Safari — Apple in the background");
}

// Lower and upper bound are equal in both rows, so each checks an exact width: "A" is widened to
// 72 and 200 letters are cut to 250. The limit affects only the label's width.
TEST_F(TitlebarAccessoryTest, TitleWidthStaysBetween72And250Points) {
    struct Case {
        const char* name;
        std::string title;
        double minWidth;
        double maxWidth;
    } cases[] = {
        {"short title", "A", 72, 72},
        {"long title", std::string(200, 'W'), 250, 250},
    };
    for (const auto& c : cases) {
        auto strip = makeStrip(c.title);
        double width = strip->stripContainer().strip().titleLabel->fittingSize().width;
        EXPECT_GE(width, c.minWidth) << c.name;
        EXPECT_LE(width, c.maxWidth) << c.name;
        // The tooltip keeps the whole title.
        EXPECT_EQ(strip->stripContainer().strip().titleLabel->toolTip(), c.title) << c.name;
    }
}

// The panel must follow each rebuild by swapping the old view for the new one in the same slot, so
// the count stays at one. If the old view were left in place, the list would grow with each title
// change.
TEST_F(TitlebarAccessoryTest, RebuildsReplaceTheViewInTheTitleBar) {
    kit::sim::SimDesktop desktop;
    auto panel = kit::Panel::make({100, 100, 400, 300}, kit::style_mask::titled);
    auto strip = makeStrip("One");
    strip->addTo(*panel);
    ASSERT_EQ(panel->leftTitlebarAccessories().size(), 1u);
    // Kept so that later views can be compared with the one that was first installed.
    auto first = strip->view();
    EXPECT_EQ(panel->leftTitlebarAccessories()[0], first);

    // The same title still rebuilds.
    strip->updateSourceTitle("One");
    EXPECT_NE(strip->view(), first);
    ASSERT_EQ(panel->leftTitlebarAccessories().size(), 1u);
    EXPECT_EQ(panel->leftTitlebarAccessories()[0], strip->view());

    strip->updateSourceTitle("Two");
    EXPECT_EQ(strip->stripContainer().strip().titleLabel->stringValue(), "Two");

    // Unchanged flags do not rebuild; changed ones do.
    auto current = strip->view();
    // Both setters receive the value the strip already has, so the view must remain the same
    // object.
    strip->setAddressBarVisible(true);
    strip->setKeyboardControlEnabled(false);
    EXPECT_EQ(strip->view(), current);
    strip->setKeyboardControlEnabled(true);
    EXPECT_NE(strip->view(), current);
    // The strip is read again because the rebuild made a new one. The help text names "Two", so
    // the rebuild kept the latest title as well as the flag.
    auto& s = strip->stripContainer().strip();
    EXPECT_EQ(s.accessibilityLabel(), "Kestrow active, always on top, keyboard control on");
    EXPECT_EQ(s.accessibilityHelp(), "Typing into Two. Press Escape to stop keyboard control.");
}

TEST_F(TitlebarAccessoryTest, AddressBarButtonTogglesThroughItsCallback) {
    auto strip = makeStrip("Page", true);
    auto button = strip->stripContainer().strip().addressBarButton;
    ASSERT_TRUE(button);
    EXPECT_EQ(strip->stripContainer().strip().arrangedSubviews().back(), button);
    EXPECT_EQ(button->toolTip(), "Hide Address Bar");
    EXPECT_EQ(button->symbolName(), "rectangle.topthird.inset.filled");
    EXPECT_EQ(button->contentTintColor(), kit::system_color::accent);
    // The click alone changes nothing in the strip; it only hands over a completion. The bool
    // passed to that is the resulting visibility, so false means the bar is now hidden.
    button->performClick();
    EXPECT_EQ(addressBarToggles, 1);
    ASSERT_TRUE(pendingAddressBar);
    pendingAddressBar(false);
    EXPECT_FALSE(strip->isAddressBarVisible());
    // Changing the visibility rebuilds the strip, so the button is fetched again; the earlier
    // pointer belongs to the replaced view and keeps its old texts.
    auto hidden = strip->stripContainer().strip().addressBarButton;
    EXPECT_EQ(hidden->toolTip(), "Show Address Bar");
    EXPECT_EQ(hidden->accessibilityLabel(), "Show Address Bar");
    EXPECT_EQ(hidden->symbolName(), "rectangle.topthird.inset");
    EXPECT_EQ(hidden->contentTintColor(), kit::system_color::secondaryLabel);

    // An answer after the accessory is gone changes nothing and does not fail.
    hidden->performClick();
    // The completion is moved out of the fixture, the last reference to the strip is dropped, and
    // only then does the answer arrive. The completion must therefore neither keep the controller
    // alive nor use it unchecked.
    auto late = std::move(pendingAddressBar);
    strip.reset();
    late(true);
}

// The strip passes both actions on and keeps no state of its own from them: after toggleParkSource
// the callback has run once, yet isSourceParked is still false.
TEST_F(TitlebarAccessoryTest, SourceWindowAndParkActionsCallTheirCallbacks) {
    auto strip = makeStrip("X");
    strip->showSourceWindow();
    strip->toggleParkSource();
    EXPECT_EQ(showSource, 1);
    EXPECT_EQ(park, 1);
    EXPECT_TRUE(strip->showsSourceWindowActions());
    EXPECT_FALSE(strip->isSourceParked());
}

// Tests the button with a real click through the desktop, so its position, its hit area and the
// wiring to onClose are covered together.
TEST_F(TitlebarAccessoryTest, CloseAccessoryCallsOnCloseFromTheRightOfTheTitleBar) {
    kit::sim::SimDesktop desktop;
    int closes = 0;
    auto close = std::make_shared<CaptureCloseTitlebarAccessoryController>([&] { ++closes; });
    EXPECT_EQ(close->layoutAttribute(), kit::TitlebarLayoutAttribute::right);
    EXPECT_EQ(close->view()->frame().size, (kit::Size{36, 28}));
    auto& button = close->closeButton();
    EXPECT_EQ(button.toolTip(), "Close Pin");
    EXPECT_EQ(button.accessibilityLabel(), "Close Pin");
    EXPECT_EQ(button.imageAccessibilityDescription(), "Close Pin");
    EXPECT_EQ(button.contentTintColor(), titlebar_color::systemRed);
    EXPECT_FALSE(button.isBordered());

    auto panel = kit::Panel::make({100, 100, 400, 300}, kit::style_mask::titled);
    panel->setStandardButtonsHidden(true);
    close->addTo(*panel);
    panel->orderFront();
    // The button has no final frame until layout has run. Its right edge at 28 in a view 36 wide
    // leaves 8 points to the end of the title bar.
    close->view()->layoutSubtreeIfNeeded();
    EXPECT_EQ(button.frame().maxX(), 28);
    // Clicks are given in screen coordinates, so the centre is converted from the button's own. It
    // is stored as a plain point and can be used again once the controller is gone.
    kit::Point centre = button.convertToScreen({button.bounds().midX(), button.bounds().midY()});
    desktop.click(centre);
    EXPECT_EQ(closes, 1);

    // The title bar may outlive the controller; a click then does nothing.
    auto keep = close->view();
    // The view is still held here and by the panel, so the second click lands on a live button.
    // closes staying at 1 shows that the button's action does not keep the controller or its
    // callback in use.
    close.reset();
    desktop.click(centre);
    EXPECT_EQ(closes, 1);
}

} // namespace
