/*
 * Drives a real controller on the simulated desktop and checks what its two view trees, the mirror
 * and the shelf, show and send back. Tests change state through the controller or tap a button
 * found by an inspector, then read the controller, its panels and the fixture's recorded
 * callbacks. To tell whether a change gave a tree a new root, a test calls settle() first, makes
 * the change, then asks rebuilt(). The recorded callbacks only note what was requested, so a
 * request such as ending keyboard control takes effect only when the test carries it out.
 */
#include "PinnedWindowControllerFixture.hpp"

#include "kit/ui/Inspection.hpp"

namespace {

using namespace kestrow;
using kestrow::testing::PinnedWindowControllerTest;
using Kind = CaptureSourceMetadata::Kind;
using kit::Rect;
using kit::Size;

class PinnedWindowContentTest : public PinnedWindowControllerTest {
protected:
    // Built anew on each call from the current controller, so it works after a test replaces the
    // controller. The controller must exist.
    kit::ui::Inspector mirror() { return kit::ui::Inspector(controller->hostingView()->graphPtr()); }
    kit::ui::Inspector shelfContent() { return kit::ui::Inspector(controller->shelfHostingView()->graphPtr()); }
    // Brings both trees up to date, then says whether either was given a new root since.
    void settle() {
        // Flushing clears the pending-update marks that rebuilt() reads. Without it, marks left by
        // earlier changes would count as a rebuild.
        mirror().flush();
        shelfContent().flush();
    }
    bool rebuilt() {
        return controller->hostingView()->graph().needsUpdate() || controller->shelfHostingView()->graph().needsUpdate();
    }
};

// Repeating all three values must leave both trees alone. The second case then differs from the
// first only in the recovery flag, which shows that one flag is enough to cause a rebuild.
TEST_F(PinnedWindowContentTest, StatusChangesRebuildOnlyWhenSomethingDiffers) {
    makeShown();
    EXPECT_TRUE(mirror().hasText("Starting live mirror…"));
    EXPECT_TRUE(mirror().hasText("Notes — Groceries"));
    settle();
    controller->setStatusText("Starting live mirror…", true, false);
    EXPECT_FALSE(rebuilt());
    struct Case {
        const char* text;
        bool placeholder;
        bool recovery;
    } cases[] = {{"Source window unavailable", true, false}, {"Source window unavailable", true, true}, {"Live", false, false}};
    for (const auto& c : cases) {
        settle();
        controller->setStatusText(c.text, c.placeholder, c.recovery);
        EXPECT_TRUE(rebuilt()) << c.text;
        EXPECT_EQ(controller->statusText(), c.text);
        EXPECT_EQ(controller->showsPlaceholder(), c.placeholder);
        EXPECT_EQ(controller->showsScreenAccessRecovery(), c.recovery);
    }
    EXPECT_FALSE(mirror().hasText("Starting live mirror…"));
}

// The recovery flag picks the placeholder's buttons: without it the replacement button is offered,
// with it the settings button. The fixture's close callback only counts, so the controller stays
// usable after Close Pin.
TEST_F(PinnedWindowContentTest, PlaceholderButtonsReachTheirCallbacks) {
    int settings = 0, replacements = 0;
    auto cb = callbacks();
    cb.onOpenSystemSettings = [&] { ++settings; };
    cb.onChooseReplacement = [&] { ++replacements; };
    controller = PinnedWindowController::make(configuration(), cb);
    controller->show();
    controller->setStatusText("Source window unavailable", true, false);
    mirror().tap(mirror().findText("Choose Replacement Window"));
    EXPECT_EQ(replacements, 1);
    controller->setStatusText("Screen access removed", true, true);
    mirror().tap(mirror().findText("Open System Settings"));
    mirror().tap(mirror().findText("Close Pin"));
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(closes, 1);
}

// Requests are clamped to 0.25 through 1, then dropped if they barely differ from the stored
// value. From 0.25, 0.2505 changes nothing, and from 0.5 neither does 0.5009, so neither rebuilds.
// The panel's own alpha stays 1 throughout.
TEST_F(PinnedWindowContentTest, OpacityIsClampedAndNeverAppliedToThePanel) {
    makeShown();
    struct Case {
        double requested;
        double stored;
        bool rebuilds;
    } cases[] = {{0.1, 0.25, true}, {0.2505, 0.25, false}, {0.5, 0.5, true}, {0.5009, 0.5, false}, {3, 1, true}};
    for (const auto& c : cases) {
        settle();
        controller->setOpacity(c.requested);
        EXPECT_EQ(controller->opacity(), c.stored) << c.requested;
        EXPECT_EQ(rebuilt(), c.rebuilds) << c.requested;
        EXPECT_EQ(panel().alphaValue(), 1) << c.requested;
    }
}

TEST_F(PinnedWindowContentTest, ShelfButtonsReachTheStoredCallbacks) {
    makeShown();
    shelfContent().tap(shelfContent().findLabel("Crop"));
    EXPECT_EQ(beginCrops, 1);
    shelfContent().tap(shelfContent().findLabel("Close Pin"));
    EXPECT_EQ(closes, 1);
}

// For these kinds the call must be ignored as a whole: no editing state, and no switch of the
// renderer to the full source.
TEST_F(PinnedWindowContentTest, CropEditingOnlyForWindowSources) {
    for (Kind kind : {Kind::url, Kind::file, Kind::camera}) {
        make(kind);
        controller->show();
        controller->beginCropEditing();
        EXPECT_FALSE(controller->isEditingCrop()) << rawValue(kind);
        EXPECT_FALSE(controller->videoRenderer()->showsFullSource()) << rawValue(kind);
        // Closed before the pointer is dropped, so each kind starts without the previous pin on
        // the desktop.
        controller->close();
        controller.reset();
    }
}

// Crop editing takes away both ways of changing the frame, background dragging and the resizable
// style bit, and makes the renderer show the whole source so the crop can be chosen from it.
TEST_F(PinnedWindowContentTest, WhileCroppingThePanelNeitherMovesNorResizes) {
    makeShown();
    Rect before = panel().frame();
    controller->beginCropEditing();
    EXPECT_TRUE(controller->isEditingCrop());
    EXPECT_FALSE(panel().isMovableByWindowBackground());
    EXPECT_EQ(panel().styleMask() & kit::style_mask::resizable, 0u);
    EXPECT_EQ(panel().frame(), before);
    EXPECT_TRUE(controller->hostingView()->isEditingCrop());
    EXPECT_TRUE(controller->videoRenderer()->showsFullSource());
    EXPECT_TRUE(mirror().findLabel("Crop editor"));
    // Dragging the edge or the background leaves the frame.
    desktop->dragResize(panel(), kit::Cursor::FramePosition::right, 60, 0);
    EXPECT_EQ(panel().frame(), before);
    // A second call changes nothing.
    controller->beginCropEditing();
    EXPECT_TRUE(controller->isEditingCrop());
}

// Done reports the crop even when it is unchanged, so exactly one full crop is expected.
// Everything that beginning the edit switched off must be back.
TEST_F(PinnedWindowContentTest, CommittingAnUnchangedCropRestoresMovingAndResizing) {
    makeShown();
    Rect before = panel().frame();
    controller->beginCropEditing();
    mirror().tap(mirror().findText("Done"));
    EXPECT_FALSE(controller->isEditingCrop());
    EXPECT_TRUE(panel().isMovableByWindowBackground());
    EXPECT_NE(panel().styleMask() & kit::style_mask::resizable, 0u);
    EXPECT_EQ(panel().frame(), before);
    EXPECT_FALSE(controller->videoRenderer()->showsFullSource());
    EXPECT_FALSE(controller->hostingView()->isEditingCrop());
    ASSERT_EQ(cropChanges.size(), 1u);
    EXPECT_EQ(cropChanges[0], CropState::full());
    EXPECT_EQ(controller->cropState(), CropState::full());
}

// The crop is set with false as second argument and must not be reported, and neither must the
// cancel. The empty list covers both.
TEST_F(PinnedWindowContentTest, CancellingKeepsTheCommittedCrop) {
    makeShown();
    controller->setCropState(CropState(0.1, 0.1, 0.5, 0.5), false);
    controller->beginCropEditing();
    mirror().tap(mirror().findText("Cancel"));
    EXPECT_FALSE(controller->isEditingCrop());
    EXPECT_TRUE(cropChanges.empty());
    EXPECT_EQ(controller->cropState(), CropState(0.1, 0.1, 0.5, 0.5));
}

// The viewport crop is held apart from the committed crop. The renderer takes it directly, so
// neither view tree needs a new root.
TEST_F(PinnedWindowContentTest, ViewportCropOnlyReachesTheRenderer) {
    makeShown();
    settle();
    controller->setViewportCrop(CropState(0.2, 0, 0.5, 1));
    EXPECT_EQ(controller->viewportCropState(), CropState(0.2, 0, 0.5, 1));
    EXPECT_EQ(controller->cropState(), CropState::full());
    EXPECT_EQ(controller->videoRenderer()->cropState(), CropState(0.2, 0, 0.5, 1));
    EXPECT_FALSE(rebuilt());
}

// The title is taken in every case, but the size only if width and height are both above zero, so
// {-5, 100} leaves 1000 by 500 and its 2:1 ratio. A new ratio, as for 800 by 800, does not resize
// the panel at once.
TEST_F(PinnedWindowContentTest, UpdateSourceKeepsTheSizeUnlessBothSidesArePositive) {
    makeShown();
    struct Case {
        const char* title;
        Size size;
        Size stored;
        Size ratio;
    } cases[] = {
        {"Zero", {0, 0}, {1000, 500}, {2, 1}},
        {"Negative", {-5, 100}, {1000, 500}, {2, 1}},
        {"Square", {800, 800}, {800, 800}, {1, 1}},
    };
    for (const auto& c : cases) {
        Rect before = panel().frame();
        controller->updateSource(c.title, c.size);
        EXPECT_EQ(controller->sourceTitle(), c.title);
        EXPECT_EQ(controller->titlebarAccessory()->sourceTitle(), c.title);
        EXPECT_EQ(controller->sourceContentSize(), c.stored) << c.title;
        EXPECT_EQ(panel().contentAspectRatio(), c.ratio) << c.title;
        EXPECT_EQ(panel().frame(), before) << c.title;
        EXPECT_TRUE(mirror().hasText(c.title));
    }
}

TEST_F(PinnedWindowContentTest, AVisibleShelfFollowsItsRebuiltContent) {
    makeShown();
    desktop->hover(pinCentre());
    advance(0.2);
    Rect fitting = shelf().frame();
    // A deliberately wrong frame. The status change below must measure the shelf again and bring
    // back the frame noted before.
    shelf().setFrame({0, 0, 380, 48});
    controller->setStatusText("Live", false, false);
    EXPECT_EQ(shelf().frame(), controller->controlShelfFrame().frame);
    EXPECT_EQ(shelf().frame(), fitting);
}

// The completion must run even though the toggle is refused, or a caller would wait for good. The
// optional tells an answer of false from no answer, and the bar keeps its visible state.
TEST_F(PinnedWindowContentTest, AddressBarToggleWithoutSupportAnswersFalse) {
    makeShown();
    std::optional<bool> answer;
    controller->toggleAddressBar([&](bool v) { answer = v; });
    EXPECT_EQ(answer, false);
    EXPECT_EQ(addressBarToggles, 0);
    EXPECT_TRUE(controller->isAddressBarVisible());
}

// The stored state is the answer itself, not a flip of the old value: false hides the bar and true
// shows it. The fixture answers within the call, so the results can be read straight away.
TEST_F(PinnedWindowContentTest, AddressBarToggleStoresTheAnswer) {
    auto config = configuration(Kind::url);
    config.nativeSupportsAddressBar = true;
    controller = PinnedWindowController::make(config, callbacks());
    addressBarAnswer = false;
    std::optional<bool> answer;
    controller->hoverRelay()->toggleAddressBar([&](bool v) { answer = v; });
    EXPECT_EQ(addressBarToggles, 1);
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(controller->isAddressBarVisible());
    EXPECT_FALSE(controller->titlebarAccessory()->isAddressBarVisible());
    // The strip's own button goes the same way.
    addressBarAnswer = true;
    controller->titlebarAccessory()->stripContainer().strip().addressBarButton->performClick();
    EXPECT_EQ(addressBarToggles, 2);
    EXPECT_TRUE(controller->isAddressBarVisible());
}

// Losing key status and starting a crop each ask for keyboard control to end, but the controller
// does not end it by itself. The fixture only records the request, so control is still on at the
// second trigger and two entries appear.
TEST_F(PinnedWindowContentTest, KeyboardControlEndsWhenCroppingBeginsOrThePanelResignsKey) {
    makeShown();
    controller->setKeyboardControlEnabled(true);
    EXPECT_TRUE(controller->isKeyboardControlEnabled());
    EXPECT_TRUE(controller->titlebarAccessory()->isKeyboardControlEnabled());
    EXPECT_EQ(panel().styleMask() & kit::style_mask::nonactivatingPanel, 0u);
    controller->windowDidResignKey(panel());
    controller->beginCropEditing();
    EXPECT_EQ(keyboardRequests, (std::vector<bool>{false, false}));
    controller->cancelCropEditing();
    controller->setKeyboardControlEnabled(false);
    EXPECT_NE(panel().styleMask() & kit::style_mask::nonactivatingPanel, 0u);
    EXPECT_TRUE(panel().becomesKeyOnlyIfNeeded());
    // Control is off by now, so resigning key again must not add a third request.
    controller->windowDidResignKey(panel());
    EXPECT_EQ(keyboardRequests.size(), 2u);
}

// The copied views outlive the controller, and their handlers must cope with that. Committing a
// crop or toggling keyboard control would otherwise leave an entry in the vectors checked below.
TEST_F(PinnedWindowContentTest, ViewHandlersDoNothingOnceTheControllerIsGone) {
    makeShown();
    auto mirrorView = controller->makeMirrorView();
    auto shelfView = controller->makeControlShelfView();
    controller->close();
    controller.reset();
    mirrorView.onCancelCrop();
    mirrorView.onCommitCrop(CropState::full());
    mirrorView.onHoverChange(true);
    mirrorView.onToggleKeyboardControl();
    shelfView.onKeepsVisibleChange(true);
    shelfView.onToggleAddressBar();
    EXPECT_TRUE(cropChanges.empty());
    EXPECT_TRUE(keyboardRequests.empty());
}

// A window source gets video focus, playback and zoom without any native flags. A file source gets
// zoom here because the configuration sets its flag, and still lacks the other two.
TEST_F(PinnedWindowContentTest, ShelfInputsFollowTheSourceKind) {
    make(Kind::window);
    auto v = controller->makeControlShelfView();
    EXPECT_TRUE(v.supportsVideoFocus && v.supportsPlayback && v.supportsZoom);
    EXPECT_FALSE(v.supportsAddressBar);
    controller->close();
    auto config = configuration(Kind::file);
    config.nativeSupportsZoom = true;
    controller = PinnedWindowController::make(config, callbacks());
    v = controller->makeControlShelfView();
    EXPECT_FALSE(v.supportsVideoFocus);
    EXPECT_FALSE(v.supportsPlayback);
    EXPECT_TRUE(v.supportsZoom);
    // The same object, not an equal one, so the shelf sees zoom changes made by the controller.
    EXPECT_EQ(v.zoomState, controller->zoomState());
    EXPECT_EQ(controller->makeMirrorView().videoRenderer, controller->videoRenderer());
}

} // namespace
