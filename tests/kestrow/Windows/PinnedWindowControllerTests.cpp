/*
 * Checks the controller's life from construction to teardown: panel and shelf settings, default
 * state, first placement, size limits, showing, the mouse monitor and closing. Most tests build a
 * controller with make() and read its panels without showing them, since construction alone must
 * set these up. The closing tests also run the clock on or call a surviving relay, to show that
 * nothing acts after the controller is finished.
 */
#include "PinnedWindowControllerFixture.hpp"

#include "kit/app/EventMonitor.hpp"

namespace {

using namespace kestrow;
using kestrow::testing::PinnedWindowControllerTest;
using Kind = CaptureSourceMetadata::Kind;
using kit::Rect;

// The upper part compares what varies by kind, the lower part what all four kinds share. The url
// style lacks the 0x80 bit that the others carry, and camera is the odd one out: no titlebar
// accessories, manual resizing and a picture that fills the panel.
TEST_F(PinnedWindowControllerTest, PanelSettingsDependOnTheSourceKind) {
    struct Case {
        Kind kind;
        kit::StyleMask style;
        const char* title;
        bool becomesKeyOnlyIfNeeded;
        std::size_t leftAccessories;
        std::size_t rightAccessories;
        bool preservesContent;
        bool manualResize;
        VideoRenderer::ContentMode contentMode;
    } cases[] = {
        {Kind::window, 0x89, "Kestrow", true, 1, 0, false, false, VideoRenderer::ContentMode::aspectFit},
        {Kind::file, 0x89, "Kestrow", true, 1, 1, false, false, VideoRenderer::ContentMode::aspectFit},
        {Kind::url, 0x09, "Kestrow", false, 1, 1, false, false, VideoRenderer::ContentMode::aspectFit},
        {Kind::camera, 0x80, "Camera Pin", true, 0, 0, true, true, VideoRenderer::ContentMode::aspectFill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.kind)));
        make(c.kind);
        auto& p = panel();
        EXPECT_EQ(p.styleMask(), c.style);
        EXPECT_EQ(p.title(), c.title);
        EXPECT_EQ(p.becomesKeyOnlyIfNeeded(), c.becomesKeyOnlyIfNeeded);
        EXPECT_EQ(p.leftTitlebarAccessories().size(), c.leftAccessories);
        EXPECT_EQ(p.rightTitlebarAccessories().size(), c.rightAccessories);
        // The close accessory exists exactly when there is a right accessory, which is for file
        // and url.
        EXPECT_EQ(bool(controller->closeTitlebarAccessory()), c.rightAccessories == 1);
        EXPECT_EQ(p.preservesContentDuringLiveResize(), c.preservesContent);
        EXPECT_EQ(controller->hostingView()->usesManualFrameResize(), c.manualResize);
        EXPECT_EQ(controller->videoRenderer()->contentMode(), c.contentMode);
        bool titled = c.kind != Kind::camera;
        EXPECT_EQ(p.titleVisibility() == kit::TitleVisibility::hidden, titled);
        EXPECT_EQ(p.standardButtonsHidden(), titled);
        EXPECT_EQ(p.titlebarSeparatorStyle() == kit::TitlebarSeparatorStyle::line, titled);
        // The camera panel has no left accessory, so index 0 may be read only for the other kinds.
        if (titled) {
            EXPECT_EQ(p.leftTitlebarAccessories()[0], controller->titlebarAccessory()->view());
        }

        EXPECT_EQ(p.level(), kit::window_level::floating);
        EXPECT_EQ(p.collectionBehavior(), 0x101u);
        EXPECT_TRUE(p.isFloatingPanel());
        EXPECT_TRUE(p.worksWhenModal());
        EXPECT_FALSE(p.hidesOnDeactivate());
        EXPECT_TRUE(p.isMovableByWindowBackground());
        EXPECT_FALSE(p.isOpaque());
        EXPECT_EQ(p.backgroundColor(), kit::Color::clear());
        EXPECT_TRUE(p.hasShadow());
        EXPECT_EQ(p.animationBehavior(), kit::AnimationBehavior::utilityWindow);
        EXPECT_TRUE(p.acceptsMouseMovedEvents());
        EXPECT_EQ(p.contentView(), controller->hostingView().get());
        EXPECT_EQ(p.delegate().get(), controller.get());
        // Building a controller must not put its panel on screen; that is left to show().
        EXPECT_FALSE(p.isVisible());
        controller->close();
        controller.reset();
    }
}

// The shelf panel exists from the start but is invisible, fully transparent and without a parent.
// It may become key but not main.
TEST_F(PinnedWindowControllerTest, ConstructionLeavesTheShelfHiddenAndDetached) {
    make();
    auto& s = shelf();
    EXPECT_EQ(s.styleMask(), 0x80u);
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(s.parentWindow(), nullptr);
    EXPECT_EQ(s.alphaValue(), 0);
    // The controller still holds the shelf after closing it, and the closing test reads it then.
    EXPECT_FALSE(s.isReleasedWhenClosed());
    EXPECT_EQ(s.level(), kit::window_level::floating);
    EXPECT_EQ(s.collectionBehavior(), 0x101u);
    EXPECT_FALSE(s.becomesKeyOnlyIfNeeded());
    EXPECT_FALSE(s.isMovable());
    EXPECT_FALSE(s.hasShadow());
    EXPECT_EQ(s.animationBehavior(), kit::AnimationBehavior::none);
    EXPECT_TRUE(s.canBecomeKey());
    EXPECT_FALSE(s.canBecomeMain());
    EXPECT_EQ(s.contentView(), controller->shelfHostingView().get());
    EXPECT_EQ(s.frame().size, PinnedControlShelfPanel::kDefaultSize);
}

// The address bar counts as visible from the start even for a window source, which has no support
// for toggling it.
TEST_F(PinnedWindowControllerTest, FieldsStartAtTheirDefaults) {
    make();
    auto& c = *controller;
    EXPECT_EQ(c.sourceTitle(), "Notes — Groceries");
    EXPECT_EQ(c.statusText(), "Starting live mirror…");
    EXPECT_TRUE(c.showsPlaceholder());
    EXPECT_FALSE(c.showsScreenAccessRecovery());
    EXPECT_EQ(c.opacity(), 1.0);
    EXPECT_EQ(c.cropState(), CropState::full());
    EXPECT_EQ(c.viewportCropState(), CropState::full());
    EXPECT_FALSE(c.isEditingCrop());
    EXPECT_FALSE(c.isKeyboardControlEnabled());
    EXPECT_TRUE(c.isAddressBarVisible());
    EXPECT_EQ(c.zoomScale(), 1.0);
    EXPECT_EQ(c.zoomState()->scale.get(), 1.0);
    EXPECT_FALSE(c.focusedNativeContentSize());
    EXPECT_FALSE(c.isControlShelfVisible());
    EXPECT_FALSE(c.shelfDismissTask());
    EXPECT_TRUE(c.mouseEventMonitor());
    EXPECT_EQ(c.sourceContentSize(), (kit::Size{1000, 500}));
    EXPECT_EQ(c.backingScaleFactor(), 2);
    EXPECT_EQ(c.renderSink(), c.videoRenderer()->renderSink());
    // The relay refers back through a weak pointer, so it does not keep the controller alive.
    EXPECT_EQ(c.hoverRelay()->controller.lock(), controller);
}

// The height is 210 of content plus 28 of title bar, 238 in all. With a margin of 14, top right
// gives x = 1440 - 420 - 14 = 1006 and y = 875 - 238 - 14 = 623. Each cascade step moves 24 inward
// on both axes: step 1 gives 982 and 599, and step 2 from the bottom left gives 14 + 48 = 62.
// Index 6 wraps round to the same place as 0.
TEST_F(PinnedWindowControllerTest, FirstFrameIsTheCascadedCornerIncludingTheTitleBar) {
    struct Case {
        int cascadeIndex;
        PinnedWindowPlacement placement;
        Rect expected;
    } cases[] = {
        {0, PinnedWindowPlacement::topRight, {1006, 623, 420, 238}},
        {6, PinnedWindowPlacement::topRight, {1006, 623, 420, 238}},
        {1, PinnedWindowPlacement::topRight, {982, 599, 420, 238}},
        {2, PinnedWindowPlacement::bottomLeft, {62, 62, 420, 238}},
    };
    for (const auto& c : cases) {
        auto config = configuration();
        config.cascadeIndex = c.cascadeIndex;
        config.initialPlacement = c.placement;
        controller = PinnedWindowController::make(config, callbacks());
        EXPECT_EQ(panel().frame(), c.expected) << c.cascadeIndex;
        controller->close();
        controller.reset();
    }
    // Neither construction nor closing may report a frame.
    EXPECT_TRUE(reports.empty());
}

// The fallback has the full height of 900 instead of the visible 875, so y is 900 - 238 - 14 =
// 648, while x stays 1006.
TEST_F(PinnedWindowControllerTest, WithoutAScreenThePlacementUsesTheDefaultFrame) {
    desktop->removeAllScreens();
    make();
    EXPECT_EQ(panel().frame(), (Rect{1006, 648, 420, 238}));
}

// The largest width is the visible 1440 less a margin of 14 on each side, 1412, and the 2:1 ratio
// makes the height 706. The smallest size keeps the same ratio.
TEST_F(PinnedWindowControllerTest, ConstructionSetsTheAspectRatioAndLimits) {
    make();
    EXPECT_EQ(panel().contentAspectRatio(), (kit::Size{2, 1}));
    EXPECT_EQ(panel().contentMinSize(), (kit::Size{180, 90}));
    EXPECT_EQ(panel().contentMaxSize(), (kit::Size{1412, 706}));
    controller->close();
    make(Kind::camera);
    // A camera pin is square although the configured source is 1000 by 500.
    EXPECT_EQ(panel().contentAspectRatio(), (kit::Size{1, 1}));
}

TEST_F(PinnedWindowControllerTest, ShowBringsThePanelForwardTakingMouseEvents) {
    make();
    // Set beforehand so that the check below proves show() clears it.
    panel().setIgnoresMouseEvents(true);
    controller->show();
    EXPECT_TRUE(panel().isVisible());
    EXPECT_FALSE(panel().ignoresMouseEvents());
    EXPECT_FALSE(shelf().isVisible());
}

// The controller only watches events. Returning nothing or an altered event from its monitor would
// take input away from the rest of the application.
TEST_F(PinnedWindowControllerTest, MonitorPassesEveryEventOnUnchanged) {
    makeShown();
    ASSERT_TRUE(controller->mouseEventMonitor());
    kit::Event e;
    e.type = kit::EventType::scrollWheel;
    e.window = &panel();
    e.locationInWindow = {10, 20};
    e.scrollingDeltaY = 3;
    auto passed = kit::EventMonitor::runLocalMonitors(e);
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->type, e.type);
    EXPECT_EQ(passed->locationInWindow, e.locationInWindow);
    EXPECT_EQ(passed->scrollingDeltaY, 3);
}

TEST_F(PinnedWindowControllerTest, CloseTearsDownOnceAndTwiceIsHarmless) {
    makeShown();
    // Counted while the controller's monitor is installed. Closing must remove exactly one, and
    // the second close must not remove another.
    std::size_t monitors = kit::EventMonitor::monitorCount();
    // Hovering shows the shelf, so the close has a visible, attached shelf to take down.
    controller->setMirrorHovering(true);
    ASSERT_TRUE(controller->isControlShelfVisible());
    controller->close();
    EXPECT_FALSE(controller->mouseEventMonitor());
    EXPECT_EQ(kit::EventMonitor::monitorCount(), monitors - 1);
    EXPECT_FALSE(controller->shelfDismissTask());
    EXPECT_FALSE(controller->shelfInteractionHoldTask());
    EXPECT_FALSE(controller->isControlShelfVisible());
    EXPECT_TRUE(shelf().isClosed());
    EXPECT_EQ(shelf().parentWindow(), nullptr);
    EXPECT_TRUE(panel().isClosed());
    EXPECT_FALSE(panel().isVisible());
    controller->close();
    EXPECT_EQ(kit::EventMonitor::monitorCount(), monitors - 1);
    // The check that was pending finds nothing to do.
    advance(2);
    EXPECT_FALSE(shelf().isVisible());
}

// A relay can outlive its controller. The hover and presentation calls are then ignored, but the
// address bar toggle still answers false so that its caller is not left waiting.
TEST_F(PinnedWindowControllerTest, RelayDoesNothingOnceTheControllerIsGone) {
    make();
    auto relay = controller->hoverRelay();
    controller->close();
    controller.reset();
    relay->mirrorHoverChanged(true);
    relay->shelfHoverChanged(true);
    relay->shelfPresentationChanged(true);
    std::optional<bool> answer;
    relay->toggleAddressBar([&](bool v) { answer = v; });
    EXPECT_EQ(answer, false);
    EXPECT_EQ(addressBarToggles, 0);
}

} // namespace
