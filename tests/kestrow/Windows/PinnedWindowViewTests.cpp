/*
 * Renders a pin's view and checks what it draws, which points can be hit, how changes animate and
 * which callbacks fire. pin() builds a live view wired to a Calls record; a test changes fields,
 * mounts the view with show(), and later passes an edited copy to replace() to see how the mounted
 * tree reacts. Animated cases step the main loop's clock by hand, so the values at mid-course do
 * not depend on real time. One test hosts the view itself in order to look at native subviews.
 */
#include "WindowViewFixture.hpp"

#include "Windows/PinnedWindowView.hpp"
#include "kit/ui/HostingView.hpp"

#include <set>

namespace kestrow::testing {
namespace {

using kit::Color;
using kit::ui::AnyView;
using Kind = CaptureSourceMetadata::Kind;

// Record of the callbacks a view has made. Hovers and commits are kept as lists because their
// order and values are checked, the rest as counts.
struct Calls {
    int close = 0, settings = 0, replacement = 0, cancel = 0;
    std::vector<CropState> commits;
    std::vector<bool> hovers;
};

// The lambdas hold a reference to calls, so the record must outlive the view and every copy of it
// that is mounted. Tests therefore declare it before the view.
PinnedWindowView pin(Calls& calls) {
    PinnedWindowView v;
    v.sourceTitle = "Notes — Shopping";
    v.statusText = "Live";
    v.sourceContentSize = {1600, 900};
    v.zoomState = std::make_shared<LiveZoomState>();
    v.onClose = [&calls] { ++calls.close; };
    v.onOpenSystemSettings = [&calls] { ++calls.settings; };
    v.onChooseReplacement = [&calls] { ++calls.replacement; };
    v.onCancelCrop = [&calls] { ++calls.cancel; };
    v.onCommitCrop = [&calls](CropState c) { calls.commits.push_back(c); };
    v.onHoverChange = [&calls](bool h) { calls.hovers.push_back(h); };
    return v;
}

// The labels of all the placeholder's buttons. Texts on screen also include the title and the
// status, so the tests keep only those found in this set.
const std::set<std::string> kRecoveryButtons{"Close Pin", "Open System Settings", "Choose Replacement Window"};

// The choice follows a fixed order: no placeholder means no buttons, then recovery, then the
// status text. The status is compared exactly, so a lower case first letter or a trailing space
// loses the replacement button. Changing that wording where it is produced means changing it in
// the view as well.
TEST_F(WindowViewTest, PlaceholderShowsTheButtonsOfItsState) {
    struct Case {
        const char* name;
        bool showsPlaceholder;
        bool recovery;
        const char* status;
        std::set<std::string> buttons;
        bool showsIcon;
    } cases[] = {
        {"no placeholder even when unavailable", false, false, "Source window unavailable", {}, false},
        {"unavailable offers a replacement", true, false, "Source window unavailable", {"Choose Replacement Window"}, true},
        {"recovery wins over unavailable", true, true, "Source window unavailable", {"Close Pin", "Open System Settings"}, true},
        {"starting has no buttons", true, false, "Starting live mirror…", {}, true},
        {"access removed without recovery", true, false, "Screen access was removed", {}, true},
        {"other case is no match", true, false, "source window unavailable", {}, true},
        {"other spacing is no match", true, false, "Source window unavailable ", {}, true},
    };
    for (auto& c : cases) {
        Calls calls;
        auto v = pin(calls);
        v.showsPlaceholder = c.showsPlaceholder;
        v.showsScreenAccessRecovery = c.recovery;
        v.statusText = c.status;
        auto in = show(AnyView(v), {320, 200});
        std::set<std::string> shown;
        for (auto& t : in.texts())
            if (kRecoveryButtons.count(t)) shown.insert(t);
        EXPECT_EQ(shown, c.buttons) << c.name;
        // Icon, title and status appear and vanish together with the placeholder, so one flag in
        // the table stands for the three checks.
        EXPECT_EQ(in.findSymbol("rectangle.on.rectangle.slash") != nullptr, c.showsIcon) << c.name;
        EXPECT_EQ(in.hasText("Notes — Shopping"), c.showsIcon) << c.name;
        EXPECT_EQ(in.hasText(c.status), c.showsIcon) << c.name;
    }
}

// Recovery and replacement buttons never share a screen, so the view is first tapped in recovery
// and then replaced by one with recovery off and the exact status text. Counts of one also show
// that no tap reached a second callback of those three.
TEST_F(WindowViewTest, PlaceholderButtonsCallTheirCallbacks) {
    Calls calls;
    auto v = pin(calls);
    v.showsPlaceholder = true;
    v.showsScreenAccessRecovery = true;
    auto in = show(AnyView(v), {320, 200});
    in.tap(in.findText("Close Pin"));
    in.tap(in.findText("Open System Settings"));
    v.showsScreenAccessRecovery = false;
    v.statusText = "Source window unavailable";
    replace(AnyView(v));
    in.tap(in.findText("Choose Replacement Window"));
    EXPECT_EQ(calls.close, 1);
    EXPECT_EQ(calls.settings, 1);
    EXPECT_EQ(calls.replacement, 1);
}

// The status is told from the title by alpha alone, 0.55 against 1; both are pure white, whatever
// the system appearance would suggest.
TEST_F(WindowViewTest, PlaceholderTextsAreWhiteAndTheStatusSecondary) {
    Calls calls;
    auto v = pin(calls);
    v.showsPlaceholder = true;
    auto in = show(AnyView(v), {320, 200});
    EXPECT_TRUE(near(*in.findText("Notes — Shopping")->drawnColor(), Color::white(1)));
    EXPECT_TRUE(near(*in.findText("Live")->drawnColor(), Color::white(1, 0.55)));
}

// Keyboard control decides first, then the camera kind, then the border preference. The keyboard
// and camera rows have the preference off, which shows that they do not depend on it. With
// everything off the border still has width 1 and is merely transparent, so the result always
// describes a line. border() is called directly, without mounting the view.
TEST_F(WindowViewTest, BorderFollowsTheTable) {
    struct Case {
        const char* name;
        Kind kind;
        bool keyboard;
        bool border;
        PinnedWindowView::Border expected;
    } cases[] = {
        {"keyboard control", Kind::window, true, false, {kit::ui::colors::accent, 2}},
        {"camera always shows", Kind::camera, false, false, {Color::white(1, 0.28), 1}},
        {"border preference on", Kind::window, false, true, {Color::white(1, 0.2), 1}},
        {"border preference off", Kind::window, false, false, {Color::white(1, 0), 1}},
    };
    for (auto& c : cases) {
        Calls calls;
        auto v = pin(calls);
        v.sourceKind = c.kind;
        v.isKeyboardControlEnabled = c.keyboard;
        v.showsPinBorder = c.border;
        EXPECT_EQ(v.border(), c.expected) << c.name;
    }
}

// Setting isEditingCrop is not enough: for a url, file or camera source the flag is ignored and no
// editor is built.
TEST_F(WindowViewTest, CropEditorOnlyForWindowSources) {
    for (Kind kind : {Kind::window, Kind::url, Kind::file, Kind::camera}) {
        Calls calls;
        auto v = pin(calls);
        v.sourceKind = kind;
        v.isEditingCrop = true;
        auto in = show(AnyView(v), {320, 200});
        EXPECT_EQ(in.findLabel("Crop editor") != nullptr, kind == Kind::window) << static_cast<int>(kind);
    }
}

// Here y grows downwards, so row 119 is the bottom one. Drawing and hit testing are checked apart
// because clipping the picture alone would leave invisible corners that still take clicks.
TEST_F(WindowViewTest, BottomCornersAreClippedAwayFromDrawingAndHits) {
    Calls calls;
    auto v = pin(calls);
    auto in = show(AnyView(v), {200, 120});
    auto image = in.render();
    // Top corners square and opaque, bottom corners rounded and transparent.
    EXPECT_NEAR(kit::ui::Inspector::pixel(image.get(), 0, 0).alpha, 1, 0.01);
    EXPECT_NEAR(kit::ui::Inspector::pixel(image.get(), 199, 0).alpha, 1, 0.01);
    EXPECT_EQ(kit::ui::Inspector::pixel(image.get(), 0, 119).alpha, 0);
    EXPECT_EQ(kit::ui::Inspector::pixel(image.get(), 199, 119).alpha, 0);
    // The middle of the bottom row is still opaque, so just the corners are cut and not the whole
    // edge.
    EXPECT_NEAR(kit::ui::Inspector::pixel(image.get(), 100, 119).alpha, 1, 0.01);
    EXPECT_EQ(graph->hitTest({1, 119}), nullptr);
    EXPECT_EQ(graph->hitTest({199, 119}), nullptr);
    EXPECT_NE(graph->hitTest({1, 1}), nullptr);
    EXPECT_NE(graph->hitTest({100, 60}), nullptr);
}

// The border is off and the sampled pixel is in the centre, so the backdrop is what gets measured:
// black whose alpha equals the opacity.
TEST_F(WindowViewTest, BackdropAlphaFollowsTheOpacity) {
    for (double opacity : {0.25, 0.5, 1.0}) {
        Calls calls;
        auto v = pin(calls);
        v.opacity = opacity;
        v.showsPinBorder = false;
        auto in = show(AnyView(v), {200, 120});
        auto image = in.render();
        EXPECT_TRUE(near(kit::ui::Inspector::pixel(image.get(), 100, 60), Color::white(0, opacity))) << opacity;
    }
}

TEST_F(WindowViewTest, OpacityChangesAnimateUnlessReduceMotionIsOn) {
    for (bool reduce : {false, true}) {
        Calls calls;
        auto v = pin(calls);
        v.showsPinBorder = false;
        auto in = show(AnyView(v), {100, 60});
        // The setting is applied and flushed before the opacity changes, so that the change is
        // already made under it.
        graph->setReduceMotion(reduce);
        in.flush();
        v.opacity = 0.25;
        replace(AnyView(v));
        // The start time is read after the change. At 0.09 seconds an animated pin must still be
        // clearly above its target of 0.25, hence the bound of 0.3, while with reduced motion it
        // is already there. By 0.2 seconds both have arrived.
        double start = kit::MainLoop::main().now();
        advanceTo(start + 0.09);
        double mid = kit::ui::Inspector::pixel(in.render().get(), 50, 30).alpha;
        if (reduce) EXPECT_NEAR(mid, 0.25, 0.01);
        else EXPECT_GT(mid, 0.3);
        advanceTo(start + 0.2);
        EXPECT_NEAR(kit::ui::Inspector::pixel(in.render().get(), 50, 30).alpha, 0.25, 0.01) << reduce;
    }
}

// The handles are counted by their Position nodes: eight for a hovered camera pin, which matches
// four corners and four edges, and none for a window. Hover itself is reported for both kinds.
TEST_F(WindowViewTest, HoverReportsAndShowsCameraHandlesOnlyForCameras) {
    auto positions = [](kit::ui::Inspector& in) {
        return in.findAll([](const kit::ui::Node& n) { return n.kind() == "Position"; }).size();
    };
    for (Kind kind : {Kind::window, Kind::camera}) {
        Calls calls;
        auto v = pin(calls);
        v.sourceKind = kind;
        auto in = show(AnyView(v), {200, 200});
        in.hover({100, 100});
        EXPECT_EQ(positions(in), kind == Kind::camera ? 8u : 0u);
        // A corner outside the pin's outline is not the pin.
        in.hover({2, 198});
        EXPECT_EQ(positions(in), 0u);
        EXPECT_EQ(calls.hovers, (std::vector<bool>{true, false})) << static_cast<int>(kind);
    }
}

TEST_F(WindowViewTest, CameraHandlesFadeUnlessReduceMotionIsOn) {
    for (bool reduce : {false, true}) {
        Calls calls;
        auto v = pin(calls);
        v.sourceKind = Kind::camera;
        auto in = show(AnyView(v), {200, 200});
        graph->setReduceMotion(reduce);
        in.flush();
        double start = kit::MainLoop::main().now();
        in.hover({100, 100});
        // The node is looked up while the pointer is over the pin, since the handles are not in
        // the tree before that. The ASSERT guards the opacity reads that follow.
        auto handle = in.find([](const kit::ui::Node& n) { return n.kind() == "Position"; });
        ASSERT_TRUE(handle);
        advanceTo(start + 0.06);
        double early = in.opacity(handle);
        if (reduce) EXPECT_EQ(early, 1);
        else {
            // At 0.06 seconds the fade must be under way, so both ends are excluded; a jump to 1
            // or a late start would fail.
            EXPECT_GT(early, 0);
            EXPECT_LT(early, 1);
        }
        advanceTo(start + 0.2);
        EXPECT_EQ(in.opacity(handle), 1) << reduce;
    }
}

TEST_F(WindowViewTest, NativeContentCarriesItsTooltip) {
    // std::pair deduces const char* from both literals although they differ in length, so the two
    // entries have one type and the list can be formed.
    for (auto [kind, text] : {std::pair{Kind::url, "Pinned website"}, std::pair{Kind::file, "Pinned file"}}) {
        Calls calls;
        auto v = pin(calls);
        v.sourceKind = kind;
        v.nativeContentView = std::make_shared<kit::View>();
        show(AnyView(v), {200, 120});
        EXPECT_EQ(graph->tooltipAt({100, 60}), std::optional<std::string>(text));
    }
    // The same view without native content has no tooltip, so the text belongs to that content and
    // not to the pin as a whole.
    Calls calls;
    show(AnyView(pin(calls)), {200, 120});
    EXPECT_EQ(graph->tooltipAt({100, 60}), std::nullopt);
}

// The renderer is a native view shared with its owner, so a rebuild has to reuse the same object
// rather than make a new one. The handler set here is gone after the first layout: mounting the
// view clears it.
TEST_F(WindowViewTest, RebuildsKeepTheRendererViewAndLeaveItsClickHandlerEmpty) {
    Calls calls;
    auto v = pin(calls);
    v.videoRenderer = std::make_shared<VideoRenderer>();
    v.videoRenderer->setOnSourceClick([](kit::Point, kit::Size, int) {});
    auto host = std::make_shared<kit::ui::HostingView>(AnyView(v), kit::Rect(0, 0, 300, 200));
    host->layoutSubtreeIfNeeded();
    ASSERT_EQ(host->subviews().size(), 1u);
    EXPECT_EQ(host->subviews()[0], v.videoRenderer);
    EXPECT_EQ(v.videoRenderer->frame(), kit::Rect(0, 0, 300, 200));
    EXPECT_FALSE(v.videoRenderer->onSourceClick());
    v.opacity = 0.5;
    v.showsPlaceholder = true;
    host->setRootView(AnyView(v));
    // Subviews are brought up to date by layout, not by setRootView, so each check comes after a
    // layout pass. The placeholder is on at this point and the renderer is still mounted.
    host->layoutSubtreeIfNeeded();
    ASSERT_EQ(host->subviews().size(), 1u);
    EXPECT_EQ(host->subviews()[0], v.videoRenderer);
    // Native content replaces the renderer, which is let go but not destroyed.
    v.nativeContentView = std::make_shared<kit::View>();
    host->setRootView(AnyView(v));
    host->layoutSubtreeIfNeeded();
    // The renderer has no parent any more but can still be read, because v holds a reference to
    // it.
    EXPECT_EQ(v.videoRenderer->superview(), nullptr);
    EXPECT_EQ(host->subviews()[0], v.nativeContentView);
}

// Reset alters just the editor's draft and Cancel reports without committing. The view does not
// leave editing by itself; the owner has to turn isEditingCrop off. Turning it on again must build
// a fresh draft, so Return commits the original 0.1, 0.1, 0.5, 0.5 and not the draft that was
// reset.
TEST_F(WindowViewTest, CropEditorStartsFromTheCommittedCropEachTime) {
    Calls calls;
    auto v = pin(calls);
    v.cropState = CropState(0.1, 0.1, 0.5, 0.5);
    v.isEditingCrop = true;
    auto in = show(AnyView(v), {320, 180});
    in.tap(in.findText("Reset"));
    in.tap(in.findText("Cancel"));
    EXPECT_EQ(calls.cancel, 1);
    EXPECT_TRUE(calls.commits.empty());
    v.isEditingCrop = false;
    replace(AnyView(v));
    v.isEditingCrop = true;
    replace(AnyView(v));
    EXPECT_TRUE(in.pressReturn());
    ASSERT_EQ(calls.commits.size(), 1u);
    EXPECT_EQ(calls.commits[0], CropState(0.1, 0.1, 0.5, 0.5));
}

} // namespace
} // namespace kestrow::testing
