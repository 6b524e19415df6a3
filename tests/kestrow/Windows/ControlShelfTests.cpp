/*
 * Drives the pin and its control shelf with a simulated pointer and clock, covering when the shelf
 * appears, where it sits and what keeps it open. Hovering or scrolling over the pin shows it, a
 * repeating check hides it once the pointer is away, and a presented popover or a recent click
 * holds it. The controller's visible flag and the shelf window's own visibility are separate: the
 * flag drops when hiding starts, while the window stays until its fade has ended. Tests therefore
 * advance the clock between steps, and run the main loop where an animation has to finish.
 */
#include "PinnedWindowControllerFixture.hpp"

namespace {

using namespace kestrow;
using kestrow::testing::PinnedWindowControllerTest;
using kit::Point;
using kit::Rect;

class ControlShelfTest : public PinnedWindowControllerTest {
protected:
    // Shows the pin, hovers it and lets the show animation end.
    void hoverPin() {
        // The show animation is over within 0.18 s, so 0.2 s leaves the shelf at its final frame
        // and fully opaque.
        desktop->hover(pinCentre());
        advance(0.2);
    }
    // Only moves the pointer off both windows. The shelf stays up until the next check notices.
    void leaveBoth() { desktop->hover({100, 100}); }
    // Asks the controller for the frame that belongs to the pin's present position, so it can be
    // compared with where the shelf window really is.
    Rect finalShelfFrame() { return controller->controlShelfFrame().frame; }
};

TEST_F(ControlShelfTest, HoveringThePinSlidesTheShelfInBelowIt) {
    makeShown();
    desktop->hover(pinCentre());
    ASSERT_TRUE(controller->isControlShelfVisible());
    auto [target, below] = controller->controlShelfFrame();
    EXPECT_TRUE(below);
    // Screen y grows upwards, so the shelf's top edge lies 1 point inside the pin's bottom edge
    // and no gap shows between them.
    EXPECT_EQ(target.maxY(), panel().frame().minY() + 1);
    EXPECT_NEAR(target.midX(), panel().frame().midX(), 0.5);
    EXPECT_GE(target.width(), 180);
    EXPECT_GE(target.height(), 44);
    // Starts 7 points up, transparent, attached above the pin.
    EXPECT_EQ(shelf().frame(), target.offsetBy(0, 7));
    EXPECT_EQ(shelf().alphaValue(), 0);
    EXPECT_TRUE(shelf().isVisible());
    EXPECT_EQ(shelf().parentWindow(), &panel());
    // At 0.08 s the fade is still under way. The further 0.1 s below brings it to 0.18 s, when
    // frame and alpha must be final.
    advance(0.08);
    EXPECT_GT(shelf().alphaValue(), 0);
    EXPECT_LT(shelf().alphaValue(), 1);
    advance(0.1);
    EXPECT_EQ(shelf().frame(), target);
    EXPECT_EQ(shelf().alphaValue(), 1);
}

TEST_F(ControlShelfTest, LeavingPinAndShelfHidesAtTheNextCheck) {
    makeShown();
    hoverPin();
    leaveBoth();
    EXPECT_TRUE(controller->isControlShelfVisible());
    // The check falls between 1.1 s and 1.25 s after the pointer leaves: the flag is still set at
    // the first time and cleared at the second.
    advance(1.1);
    EXPECT_TRUE(controller->isControlShelfVisible());
    advance(0.15);
    EXPECT_FALSE(controller->isControlShelfVisible());
    // The flag is already false, but the window stays on screen while it fades out.
    EXPECT_TRUE(shelf().isVisible());
    advance(0.2);
    kit::MainLoop::main().runUntilIdle();
    EXPECT_NEAR(shelf().alphaValue(), 0, 1e-9);
    EXPECT_FALSE(shelf().isVisible());
    // The shelf slides in, it does not slide out.
    EXPECT_EQ(shelf().frame(), finalShelfFrame());
}

TEST_F(ControlShelfTest, PointerOverTheShelfKeepsItAcrossChecks) {
    makeShown();
    hoverPin();
    Rect s = shelf().frame();
    desktop->hover({s.midX(), s.midY()});
    EXPECT_TRUE(controller->isShelfHovering());
    // Five seconds span several checks, and each must find the pointer over the shelf and leave it
    // up.
    advance(5);
    EXPECT_TRUE(controller->isControlShelfVisible());
    // The check finds the pointer from its position, whatever the last hover event said.
    desktop->setMouseLocation({100, 100});
    advance(1.3);
    EXPECT_FALSE(controller->isControlShelfVisible());
    EXPECT_FALSE(controller->isShelfHovering());
}

TEST_F(ControlShelfTest, LowPinsShowTheShelfAboveOnTheirTopEdge) {
    makeShown();
    // With the pin's bottom edge at y 20, a shelf at least 44 points high would reach below the
    // screen: 20 + 1 - 44 = -23. It has to go above instead.
    panel().setFrameOrigin({600, 20});
    desktop->hover(pinCentre());
    auto [target, below] = controller->controlShelfFrame();
    EXPECT_FALSE(below);
    EXPECT_EQ(target.minY(), panel().frame().maxY() - 1);
    // It slides up into place.
    EXPECT_EQ(shelf().frame(), target.offsetBy(0, -7));
}

TEST_F(ControlShelfTest, ShelfStaysInsideTheMarginsHorizontally) {
    makeShown();
    // Centred under a pin this far left, the shelf would run off the screen, so its left edge
    // stops at the 14 point margin. The pin at x 1300 tests the right margin of the 1440 point
    // screen in the same way.
    panel().setFrameOrigin({-200, 400});
    auto placement = controller->controlShelfFrame();
    EXPECT_EQ(placement.frame.minX(), 14);
    panel().setFrameOrigin({1300, 400});
    placement = controller->controlShelfFrame();
    EXPECT_EQ(placement.frame.maxX(), 1440 - 14);
}

TEST_F(ControlShelfTest, ShelfIsNarrowedToTheVisibleFrameButNotBelow180) {
    makeShown();
    auto id = desktop->screens()[0].identifier;
    // A visible width of 300 less a 14 point margin on both sides leaves 272.
    desktop->moveScreen(id, {0, 0, 300, 900}, Rect{0, 0, 300, 875});
    EXPECT_LE(controller->controlShelfFrame().frame.width(), 272);
    // Here the margins would leave 150 - 28 = 122, but the minimum of 180 wins, even though the
    // shelf is then wider than the screen.
    desktop->moveScreen(id, {0, 0, 150, 900}, Rect{0, 0, 150, 875});
    panel().setFrameOrigin({0, 400});
    EXPECT_EQ(controller->controlShelfFrame().frame.width(), 180);
}

TEST_F(ControlShelfTest, WithoutPanelVisibleTheShelfDoesNotShow) {
    make();
    // Sets the hover state directly, because with no panel on screen there is nothing for the
    // pointer to enter.
    controller->setMirrorHovering(true);
    EXPECT_FALSE(controller->isControlShelfVisible());
    EXPECT_FALSE(shelf().isVisible());
}

TEST_F(ControlShelfTest, KeepVisibleHoldsTheShelfUntilItEnds) {
    makeShown();
    hoverPin();
    controller->setShelfPopoverPresented(true);
    leaveBoth();
    // Long enough for several checks, each of which would hide the shelf if the popover did not
    // hold it.
    advance(6);
    EXPECT_TRUE(controller->isControlShelfVisible());
    // Ending the popover only lifts the hold. The shelf goes at the next check, which 1.3 s is
    // enough to reach.
    controller->setShelfPopoverPresented(false);
    advance(1.3);
    EXPECT_FALSE(controller->isControlShelfVisible());
}

TEST_F(ControlShelfTest, AClickIntoTheShelfHoldsItForEightSeconds) {
    makeShown();
    hoverPin();
    Rect s = shelf().frame();
    // A spot of the shelf with no control under it.
    Point spot{s.minX() + 3, s.midY()};
    desktop->click(spot);
    EXPECT_TRUE(controller->isShelfPopoverPresented());
    EXPECT_TRUE(controller->shelfInteractionHoldTask());
    leaveBoth();
    // The first hold would end at 8 s. After 5 s the second click starts a new one, so 7.5 s
    // later, 12.5 s after the first click, the shelf must still be up. One more second passes the
    // new limit, and the check after that hides it.
    advance(5);
    // A second click restarts the 8 s.
    desktop->click(spot);
    leaveBoth();
    advance(7.5);
    EXPECT_TRUE(controller->isControlShelfVisible());
    advance(1);
    EXPECT_FALSE(controller->isShelfPopoverPresented());
    EXPECT_FALSE(controller->shelfInteractionHoldTask());
    advance(1.3);
    EXPECT_FALSE(controller->isControlShelfVisible());
}

TEST_F(ControlShelfTest, ScrollingOverThePinCountsAsHovering) {
    makeShown();
    // No hover comes first, so the scroll alone has to set the hover state and show the shelf.
    desktop->scroll(pinCentre(), 0, 4);
    EXPECT_TRUE(controller->isMirrorHovering());
    EXPECT_TRUE(controller->isControlShelfVisible());
}

TEST_F(ControlShelfTest, ShowingDuringTheFadeKeepsTheShelf) {
    makeShown();
    hoverPin();
    controller->hideControlShelf();
    // Shows the shelf again while the fade-out is still running. The 0.5 s that follow outlast
    // that fade, so if its completion still took effect, it would remove a shelf that is meant to
    // be visible.
    advance(0.05);
    controller->showControlShelf();
    advance(0.5);
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(controller->isControlShelfVisible());
    EXPECT_TRUE(shelf().isVisible());
}

TEST_F(ControlShelfTest, ShowAndHideAreInstantWithReduceMotion) {
    makeShown();
    desktop->setReduceMotion(true);
    desktop->hover(pinCentre());
    // The clock is not advanced here: without motion the final frame and alpha are set within the
    // hover itself, and hiding takes the window away within the call.
    EXPECT_EQ(shelf().frame(), finalShelfFrame());
    EXPECT_EQ(shelf().alphaValue(), 1);
    controller->hideControlShelf();
    EXPECT_EQ(shelf().alphaValue(), 0);
    EXPECT_FALSE(shelf().isVisible());
}

TEST_F(ControlShelfTest, TheShelfFollowsThePin) {
    makeShown();
    hoverPin();
    panel().setFrameOrigin({400, 400});
    EXPECT_EQ(shelf().frame(), finalShelfFrame());
    // A change of size moves the pin's bottom edge and its centre, so the shelf has to be placed
    // again just as after a move.
    panel().setFrame({400, 400, 520, 288});
    EXPECT_EQ(shelf().frame(), finalShelfFrame());
}

TEST_F(ControlShelfTest, CropEditingHidesTheShelfAndIgnoresHover) {
    makeShown();
    hoverPin();
    controller->beginCropEditing();
    EXPECT_FALSE(controller->isControlShelfVisible());
    advance(0.3);
    kit::MainLoop::main().runUntilIdle();
    EXPECT_FALSE(shelf().isVisible());
    // Clears the hover state first, so that the next hover counts as a new entry and would show
    // the shelf if crop editing did not block it.
    controller->setMirrorHovering(false);
    desktop->hover(pinCentre());
    desktop->scroll(pinCentre(), 0, 2);
    EXPECT_FALSE(controller->isControlShelfVisible());
    EXPECT_FALSE(shelf().isVisible());
}

TEST_F(ControlShelfTest, ManualResizeHidesAtOnceAndRestoresAfterwards) {
    makeShown(CaptureSourceMetadata::Kind::camera);
    hoverPin();
    ASSERT_TRUE(controller->isControlShelfVisible());
    Rect f = panel().frame();
    // Five points inside the bottom right corner, which starts a manual resize. The shelf must
    // vanish within the press, without a fade, and the controller remembers to bring it back.
    desktop->mouseDown({f.maxX() - 5, f.minY() + 5});
    EXPECT_TRUE(controller->restoreShelfAfterManualResize());
    EXPECT_FALSE(controller->isControlShelfVisible());
    EXPECT_FALSE(shelf().isVisible());
    EXPECT_EQ(shelf().alphaValue(), 0);
    desktop->dragTo({f.maxX() + 20, f.minY() - 20}, 2);
    EXPECT_FALSE(shelf().isVisible());
    // Dropping earlier reports lets the check below count just the one made when the button is
    // released.
    reports.clear();
    desktop->mouseUp({f.maxX() + 20, f.minY() - 20});
    EXPECT_EQ(reports.size(), 1u);
    // The shelf returns because it was visible when the resize began. The remembered flag is used
    // up, so a later resize starts afresh.
    EXPECT_TRUE(controller->isControlShelfVisible());
    EXPECT_FALSE(controller->restoreShelfAfterManualResize());
}

TEST_F(ControlShelfTest, ManualResizeWithoutShelfOrHoverLeavesItHidden) {
    makeShown(CaptureSourceMetadata::Kind::camera);
    // Calls the handler directly with no shelf showing, so there is nothing to remember. The end
    // of the resize is still reported once, though the shelf stays hidden.
    controller->manualResizeStateChanged(true);
    EXPECT_FALSE(controller->restoreShelfAfterManualResize());
    controller->manualResizeStateChanged(false);
    EXPECT_FALSE(controller->isControlShelfVisible());
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ControlShelfTest, TimersEndWithoutEffectOnceTheControllerIsGone) {
    makeShown();
    hoverPin();
    controller->holdShelfForInteraction();
    leaveBoth();
    // Keeps the panel reachable after the controller is destroyed, so its state can still be read.
    auto shelfPanel = controller->controlShelfPanel();
    controller->close();
    controller.reset();
    // Runs past the 8 s hold and several check intervals while both are pending, so a timer that
    // still used the controller would show up here.
    advance(10);
    kit::MainLoop::main().runUntilIdle();
    EXPECT_FALSE(shelfPanel->isVisible());
}

} // namespace
