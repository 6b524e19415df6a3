/*
 * Renders the pin shelf, its single buttons and its opacity popover, then reads back labels,
 * colours, tooltips and reported values through an inspector. ShelfTest builds a shelf whose
 * handlers append to vectors in the fixture, so a test shows the view, taps it and compares those
 * vectors. PopoverTest adds helpers for showing the popover on its own. The last shelf test
 * creates its own hosting view instead, because it has to replace the root from inside a handler.
 */
#include "WindowViewFixture.hpp"

#include "Models/PinSession.hpp"
#include "Windows/OpacityControlPopover.hpp"
#include "Windows/PinControlButton.hpp"
#include "Windows/PinControlShelfView.hpp"

#include <string>

namespace kestrow::testing {
namespace {

using kit::Color;
using kit::ui::AnyView;
using kit::ui::ShapeStyle;
namespace colors = kit::ui::colors;
using Kind = CaptureSourceMetadata::Kind;

const Color kPrimary = colors::label;
// Expected both for a disabled button's icon and for the percentage in the popover's header.
const Color kSecondary = colors::label.multipliedAlpha(0.55);

// The handlers built here capture this, so a shelf must not be used after its fixture. Each test
// gets a new fixture, so the recorded vectors start empty.
class ShelfTest : public WindowViewTest {
protected:
    // The support flags of the view keep their defaults, which is why the label test finds just
    // the crop, opacity and close buttons. Each call makes a new zoom state, so two shelves from
    // here never share one.
    PinControlShelfView shelf(Kind kind = Kind::window, double opacity = 1, CropState crop = CropState::full()) {
        PinControlShelfView v;
        v.sourceKind = kind;
        v.opacity = opacity;
        v.cropState = crop;
        v.zoomState = std::make_shared<LiveZoomState>();
        v.onBeginCrop = [this] { log.push_back("crop"); };
        v.onClose = [this] { log.push_back("close"); };
        v.onOpacityChange = [this](double o) { opacities.push_back(o); };
        v.onKeepsVisibleChange = [this](bool k) { keeps.push_back(k); };
        return v;
    }
    kit::ui::Inspector showShelf(PinControlShelfView v) { return show(AnyView(v), {380, 300}); }
    std::vector<std::string> log;
    std::vector<double> opacities;
    std::vector<bool> keeps;
};

// The labels are compared as an ordered list, so a moved or additional labelled node fails too.
// Crop is first in the window list and is erased for url, file and camera, leaving Opacity and
// Close Pin.
TEST_F(ShelfTest, ButtonsForEachSourceKind) {
    for (Kind kind : {Kind::window, Kind::url, Kind::file, Kind::camera}) {
        auto in = showShelf(shelf(kind));
        std::vector<std::string> labels;
        for (auto& n : in.findAll([](const kit::ui::Node& n) { return n.accessibility() && n.accessibility()->label; }))
            labels.push_back(*n->accessibility()->label);
        std::vector<std::string> expected = {"Crop", "Opacity", "Close Pin"};
        if (kind != Kind::window) expected.erase(expected.begin());
        EXPECT_EQ(labels, expected) << static_cast<int>(kind);
    }
}

// A half-width crop such as (0, 0, 0.5, 1) differs from the full state, so the title becomes Edit
// Crop, the icon takes the accent colour and a disc appears.
TEST_F(ShelfTest, CropButtonShowsWhetherACropIsSet) {
    struct Case {
        CropState crop;
        const char* title;
        Color color;
        bool disc;
    } cases[] = {
        {CropState::full(), "Crop", kPrimary, false},
        {CropState(0, 0, 0.5, 1), "Edit Crop", colors::accent, true},
    };
    for (auto& c : cases) {
        auto in = showShelf(shelf(Kind::window, 1, c.crop));
        auto button = in.findLabel(c.title);
        ASSERT_TRUE(button) << c.title;
        EXPECT_EQ(in.tooltip(button), std::optional<std::string>(c.title));
        EXPECT_EQ(*in.findSymbol("crop")->drawnColor(), c.color) << c.title;
        // The disc has no label to search for, so its shape kind and exact tint identify it. A
        // different alpha in the view would make this return null and fail the second case.
        auto disc = in.find([](const kit::ui::Node& n) {
            return n.kind() == "Shape" && n.drawnColor() == colors::accent.multipliedAlpha(0.24);
        });
        EXPECT_EQ(disc != nullptr, c.disc) << c.title;
        if (disc) {
            EXPECT_EQ(disc->frame.size, (kit::Size{28, 28}));
        }
        // Both titles lead to the same handler, hence two equal entries in the log after the loop.
        in.tap(in.findSymbol("crop"));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"crop", "crop"}));
}

// The icon is still primary at 0.99 and accented at 0.98, so the cut-off lies between them. The
// percentage is cut down, not rounded: 0.29 times 100 is slightly below 29 in double arithmetic,
// so tooltip and value both say 28.
TEST_F(ShelfTest, OpacityButtonColourTooltipAndValue) {
    struct Case {
        double opacity;
        Color color;
        const char* tooltip;
        const char* value;
    } cases[] = {
        {1.0, kPrimary, "Opacity · 100%", "100 percent"},
        {0.99, kPrimary, "Opacity · 99%", "99 percent"},
        {0.98, colors::accent, "Opacity · 98%", "98 percent"},
        {0.75, colors::accent, "Opacity · 75%", "75 percent"},
        {0.29, colors::accent, "Opacity · 28%", "28 percent"},
    };
    for (auto& c : cases) {
        auto in = showShelf(shelf(Kind::window, c.opacity));
        auto icon = in.findSymbol("circle.lefthalf.filled");
        EXPECT_EQ(*icon->drawnColor(), c.color) << c.opacity;
        EXPECT_EQ(in.tooltip(icon), std::optional<std::string>(c.tooltip)) << c.opacity;
        EXPECT_EQ(in.findLabel("Opacity")->accessibility()->value, std::optional<std::string>(c.value)) << c.opacity;
    }
}

TEST_F(ShelfTest, CloseIsRedAndCloses) {
    auto in = showShelf(shelf());
    auto icon = in.findSymbol("xmark.circle.fill");
    EXPECT_EQ(*icon->drawnColor(), colors::red);
    EXPECT_EQ(in.tooltip(icon), std::optional<std::string>("Close Pin"));
    in.tap(icon);
    EXPECT_EQ(log, (std::vector<std::string>{"close"}));
}

// The rows fix the precedence: the destructive role wins over being disabled, and being disabled
// wins over being active. Colour does not decide whether a press counts; the enabled flag alone
// does.
TEST_F(ShelfTest, ButtonColourRules) {
    struct Case {
        const char* name;
        bool active, enabled;
        std::optional<kit::ui::ButtonRole> role;
        Color color;
    } cases[] = {
        {"plain", false, true, std::nullopt, kPrimary},
        {"active", true, true, std::nullopt, colors::accent},
        {"disabled even when active", true, false, std::nullopt, kSecondary},
        {"destructive stays red when disabled", false, false, kit::ui::ButtonRole::destructive, colors::red},
    };
    for (auto& c : cases) {
        int presses = 0;
        auto in = show(AnyView(PinControlButton{"T", "crop", c.active, c.enabled, c.role, std::nullopt, [&] { ++presses; }}), {60, 60});
        EXPECT_EQ(*in.findSymbol("crop")->drawnColor(), c.color) << c.name;
        EXPECT_EQ(in.findLabel("T")->accessibility()->hint, std::optional<std::string>("")) << c.name;
        // The centre of the 60 by 60 host, so the tap lands on the button whether or not it is
        // enabled.
        in.tap({30, 30});
        EXPECT_EQ(presses, c.enabled ? 1 : 0) << c.name;
    }
}

// The keep-visible handler must hear true once on opening and false once on closing. The popover
// copies the opacity when it opens, so a later shelf value matters only at the next opening.
TEST_F(ShelfTest, PopoverOpensReportsKeepVisibleAndClosesOnAnOutsideClick) {
    auto v = shelf(Kind::window, 0.5);
    auto in = showShelf(v);
    in.tap(in.findSymbol("circle.lefthalf.filled"));
    ASSERT_TRUE(in.findLabel("Continuous opacity")) << in.dump();
    EXPECT_EQ(keeps, (std::vector<bool>{true}));
    // Rebuilding the shelf with another opacity leaves the open popover's value alone.
    v.opacity = 1.0;
    replace(AnyView(v));
    EXPECT_TRUE(in.hasText("50%"));
    // A corner of the 380 by 300 host, away from the popover.
    in.tap({2, 298});
    EXPECT_FALSE(in.findLabel("Continuous opacity"));
    EXPECT_EQ(keeps, (std::vector<bool>{true, false}));
    // Opening again starts from the shelf's opacity.
    in.tap(in.findSymbol("circle.lefthalf.filled"));
    EXPECT_EQ(in.findLabel("Continuous opacity")->accessibility()->value, std::optional<std::string>("100 percent"));
}

class PopoverTest : public ShelfTest {
protected:
    kit::ui::Inspector showPopover(double initial) {
        return show(AnyView(OpacityControlPopover(initial, [this](double o) { opacities.push_back(o); })), {300, 200});
    }
    // The presets drawn in the accent colour.
    std::vector<std::string> highlighted(kit::ui::Inspector& in) {
        std::vector<std::string> out;
        for (const char* t : {"25%", "50%", "75%", "100%"}) {
            // The popover's header can show the same text as a preset, so a match counts only
            // inside a button. Results follow the order of the list above, and expected vectors
            // must do the same.
            auto candidates = in.findAll([t](const kit::ui::Node& n) { return n.kind() == "Text" && n.text() == t; });
            for (auto& n : candidates)
                if (in.enclosingButton(n) && n->drawnColor() == colors::accent) out.push_back(t);
        }
        return out;
    }
};

// A preset matches within a small tolerance: 0.503 still lights 50%, while 0.506 lights nothing.
// Values out of range are clamped first, so 0.1 lights 25% and 1.3 lights 100%.
TEST_F(PopoverTest, PresetHighlightFollowsTheOpacity) {
    struct Case {
        double opacity;
        std::vector<std::string> highlighted;
    } cases[] = {
        {0.5, {"50%"}}, {0.503, {"50%"}}, {0.506, {}}, {1.0, {"100%"}}, {0.1, {"25%"}}, {1.3, {"100%"}},
    };
    for (auto& c : cases) {
        auto in = showPopover(c.opacity);
        EXPECT_EQ(highlighted(in), c.highlighted) << c.opacity;
    }
}

// Header and slider value convert differently. For 0.29 the header rounds to 29%, while the
// accessibility value cuts the product just below 29 down to 28.
TEST_F(PopoverTest, StartsClampedAndShowsTheRoundedPercent) {
    struct Case {
        double initial;
        const char* header;
        const char* value;
    } cases[] = {{0.1, "25%", "25 percent"}, {1.3, "100%", "100 percent"}, {0.29, "29%", "28 percent"}};
    for (auto& c : cases) {
        auto in = showPopover(c.initial);
        auto header = in.find([&](const kit::ui::Node& n) { return n.kind() == "Text" && n.text() == c.header && n.drawnColor() == kSecondary; });
        EXPECT_TRUE(header) << c.initial << "\n" << in.dump();
        EXPECT_EQ(in.findLabel("Continuous opacity")->accessibility()->value, std::optional<std::string>(c.value));
    }
}

TEST_F(PopoverTest, PresetsAndSliderReportEveryChange) {
    auto in = showPopover(1.0);
    // Starting at 1.0 makes the header read 100%, so the only 75% text is the preset.
    auto preset = in.enclosingButton(in.find([](const kit::ui::Node& n) { return n.kind() == "Text" && n.text() == "75%"; }));
    in.tap(preset);
    EXPECT_EQ(opacities, (std::vector<double>{0.75}));
    EXPECT_EQ(highlighted(in), (std::vector<std::string>{"75%"}));
    // Drops the preset's report so that the count below covers the drag alone.
    opacities.clear();
    auto slider = in.findLabel("Continuous opacity");
    kit::Rect f = slider->frame;
    // Four steps are expected to give five reports. The drag ends 50 points past the slider's
    // right edge, so the last value shows the clamp to 1.0.
    in.drag({f.minX() + 8, f.midY()}, {f.maxX() + 50, f.midY()}, 4);
    ASSERT_EQ(opacities.size(), 5u);
    EXPECT_DOUBLE_EQ(opacities.front(), 0.25);
    EXPECT_DOUBLE_EQ(opacities.back(), 1.0);
    for (double o : opacities) {
        EXPECT_GE(o, 0.25);
        EXPECT_LE(o, 1.0);
    }
}

TEST(PinSessionOpacityTest, PresetsAndClamp) {
    EXPECT_EQ(PinSession::opacityPresets, (std::array<double, 4>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(PinSession::clampedOpacity(0.1), 0.25);
    EXPECT_EQ(PinSession::clampedOpacity(1.3), 1.0);
    EXPECT_EQ(PinSession::clampedOpacity(0.6), 0.6);
}

} // namespace
} // namespace kestrow::testing

#include "kit/ui/HostingView.hpp"

namespace kestrow::testing {
namespace {

// Opening the popover calls the handler, which lays out, measures and replaces the root while the
// tap is still being handled. One recorded true shows that swapping the root does not report
// again.
TEST_F(ShelfTest, KeepVisibleReportMayLayOutTheHostAgainAtOnce) {
    auto v = shelf();
    // Declared before the handler, which captures it by reference, and assigned only once the view
    // carrying that handler exists. The handler must not run before then.
    std::shared_ptr<kit::ui::HostingView> host;
    std::vector<kit::Size> fitted;
    v.onKeepsVisibleChange = [&](bool shown) {
        keeps.push_back(shown);
        // What the shelf's controller does: re-decide the shelf, measuring it right away.
        host->layoutSubtreeIfNeeded();
        fitted.push_back(host->fittingSize());
        // The new shelf has the fixture's plain handler, so a later report would be recorded
        // without replacing the root again.
        host->setRootView(AnyView(shelf()));
        fitted.push_back(host->fittingSize());
    };
    host = std::make_shared<kit::ui::HostingView>(AnyView(v), kit::Rect(0, 0, 380, 300));
    host->layoutSubtreeIfNeeded();
    kit::ui::Inspector in(host->graphPtr());
    kit::Size size = host->fittingSize();
    in.tap(in.findSymbol("circle.lefthalf.filled"));
    ASSERT_EQ(keeps, (std::vector<bool>{true}));
    // The size was taken before the tap, so an open popover must not change what the shelf
    // measures, with either root.
    EXPECT_EQ(fitted, (std::vector<kit::Size>{size, size}));
    // The new root kept the shelf's state: the popover is still open.
    EXPECT_TRUE(in.findLabel("Continuous opacity"));
}

} // namespace
} // namespace kestrow::testing
