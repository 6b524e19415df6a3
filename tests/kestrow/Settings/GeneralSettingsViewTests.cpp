/*
 * Drives the General settings tab on a simulated desktop and checks both directions between its
 * controls and the settings store. Controls are found in the view's node tree, then dragged,
 * clicked or tapped, and the outcome is read from the store, from the raw defaults beneath it and
 * from the text on show. The other way round, values set on the store before or after opening must
 * appear in the view. After a change made directly on the store, the main loop has to run before
 * the view is read.
 */
#include "SettingsFixture.hpp"

#include "Settings/GeneralSettingsView.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace kestrow::testing {
namespace {

using kit::ui::Inspector;
using kit::ui::Node;
using kit::ui::NodePtr;

class GeneralSettingsTest : public SettingsTest {
protected:
    // Hosts this tab alone, without the tab bar. The view takes only the store, so no permission
    // or hot-key manager has to be built first.
    Inspector openGeneral() { return open(kit::ui::AnyView(GeneralSettingsView{store})); }
    NodePtr slider(const Inspector& in) const {
        return in.find([](const Node& n) { return n.kind() == "Slider"; });
    }
    // Reads beneath the store, so a test can tell a value that was written from one merely held in
    // memory. A missing key gives an empty optional, which compares unequal to any expected value.
    std::optional<kit::DefaultsValue> stored(const std::string& key) const {
        auto all = defaults.snapshot();
        auto it = all.find(key);
        return it == all.end() ? std::nullopt : std::optional(it->second);
    }
    // Chooses an item of the pop-up picker that shows `current`.
    void choose(const Inspector& in, const std::string& current, const std::string& item) {
        // The item is looked up only after the tap that opens the pop-up. If it isn't found, the
        // assertion prints the node tree and leaves this helper, but the calling test goes on.
        in.tap(in.enclosingButton(in.findText(current)));
        auto node = in.findText(item);
        ASSERT_TRUE(node) << item << "\n" << in.dump();
        in.tap(node);
    }
};

TEST_F(GeneralSettingsTest, TheSliderEndsStoreTheLimitsAndShowThemAsPercents) {
    store->setDefaultOpacity(0.75);
    auto in = openGeneral();
    auto s = slider(in);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frame.width(), GeneralSettingsView::kSliderWidth);
    EXPECT_EQ(in.accessibility(s)->label, "Default opacity");
    EXPECT_EQ(in.accessibility(s)->value, "75%");
    auto percent = in.findText("75%");
    ASSERT_TRUE(percent);
    // The text is narrower than its column and pushed to the far edge, so the spare width adds to
    // the gap: a text 30 wide would start 12 + 42 - 30 = 24 after the slider.
    EXPECT_EQ(percent->frame.minX() - s->frame.maxX(), 12 + GeneralSettingsView::kPercentWidth - percent->frame.width())
        << "42 wide, text at the trailing edge, 12 after the slider";

    // Both targets lie far beyond the slider, so the drag must stop at its limits, 0.25 and 1.0.
    struct Case {
        const char* name;
        double toX;
        double stored;
        const char* shown;
    } cases[] = {
        {"left end", -100, 0.25, "25%"},
        {"right end", 10000, 1.0, "100%"},
    };
    for (const auto& c : cases) {
        s = slider(in);
        // The drag starts in the middle of the control and keeps its height, so only toX differs
        // between the cases.
        kit::Point from{s->frame.midX(), s->frame.midY()};
        desktop->drag(host->convertToScreen(from), host->convertToScreen({c.toX, from.y}));
        kit::MainLoop::main().runUntilIdle();
        EXPECT_DOUBLE_EQ(store->defaultOpacity().get(), c.stored) << c.name;
        EXPECT_EQ(stored("defaultOpacity"), std::optional<kit::DefaultsValue>(c.stored)) << c.name;
        EXPECT_TRUE(in.hasText(c.shown)) << c.name;
        EXPECT_EQ(in.accessibility(slider(in))->value, c.shown) << c.name;
    }
}

TEST_F(GeneralSettingsTest, PickersShowTheStoredCaseAndStoreAChoiceAtOnce) {
    store->setDefaultPinSize(PinSizePreference::large);
    store->setPreferredScreenCorner(PinnedWindowPlacement::bottomLeft);
    auto in = openGeneral();
    EXPECT_EQ(in.accessibility(in.findLabel("Default size"))->value, "Large");
    EXPECT_EQ(in.accessibility(in.findLabel("Preferred corner"))->value, "Bottom Left");

    in.tap(in.enclosingButton(in.findText("Large")));
    // Large is left out, since the picker itself already shows that word and finding it would not
    // prove that the pop-up opened.
    for (const char* title : {"Compact", "Standard"}) EXPECT_TRUE(in.hasText(title)) << title;
    in.tap(in.findText("Compact"));
    EXPECT_EQ(store->defaultPinSize().get(), PinSizePreference::compact);
    // The defaults hold the name of the case, "compact", not the title "Compact" shown to the
    // user.
    EXPECT_EQ(stored("defaultPinSize"), std::optional<kit::DefaultsValue>(std::string("compact")));
    EXPECT_TRUE(in.hasText("Compact"));
    EXPECT_FALSE(in.hasText("Large"));

    // With nothing stored the picker shows Top Right, as the next test relies on, so this also
    // checks that choosing the initial corner writes it out.
    choose(in, "Bottom Left", "Top Right");
    EXPECT_EQ(store->preferredScreenCorner().get(), PinnedWindowPlacement::topRight);
    EXPECT_EQ(stored("preferredScreenCorner"), std::optional<kit::DefaultsValue>(std::string("topRight")));
}

TEST_F(GeneralSettingsTest, TheCornerPickerOffersTheCornersInOrder) {
    auto in = openGeneral();
    in.tap(in.enclosingButton(in.findText("Top Right")));
    std::vector<double> rows;
    for (const char* title : {"Top Left", "Top Right", "Bottom Left", "Bottom Right"}) {
        // The current corner's title can appear both on the picker and in the open pop-up, so the
        // last match is taken as the row.
        auto all = in.findAll([&](const Node& n) { return n.kind() == "Text" && n.text() == title; });
        ASSERT_FALSE(all.empty()) << title;
        rows.push_back(all.back()->frame.minY());
    }
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
}

TEST_F(GeneralSettingsTest, TheBorderToggleStoresAtOnce) {
    auto in = openGeneral();
    // Nothing has been stored yet, so the border must start switched on; the two clicks below then
    // go off and on again.
    ASSERT_TRUE(store->showsPinBorder().get());
    auto toggle = in.find([](const Node& n) { return n.kind() == "Toggle"; });
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), "Show a subtle border");
    click(toggle);
    EXPECT_FALSE(store->showsPinBorder().get());
    EXPECT_EQ(stored("showsPinBorder"), std::optional<kit::DefaultsValue>(false));
    click(in.find([](const Node& n) { return n.kind() == "Toggle"; }));
    EXPECT_TRUE(store->showsPinBorder().get());
}

TEST_F(GeneralSettingsTest, ChangesMadeElsewhereShowOnTheNextTurn) {
    auto in = openGeneral();
    store->setDefaultOpacity(0.5);
    store->setDefaultPinSize(PinSizePreference::compact);
    // The view is already open, so the new values reach it only when the main loop runs its
    // pending updates.
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(in.hasText("50%"));
    EXPECT_TRUE(in.hasText("Compact"));
}

} // namespace
} // namespace kestrow::testing
