/*
 * Opens the shortcut settings and the small status badge in a simulated view graph and reads them
 * back through an Inspector. The manager's registration result decides which symbol, colour,
 * tooltip and spoken label the badge shows. A choice in the picker goes to the store first and
 * reaches the manager, and through it the badge, only once the main loop has run. One test builds
 * the badge by itself with plain values, to show that it needs neither store nor manager.
 */
#include "SettingsFixture.hpp"

#include "Settings/ShortcutBadge.hpp"
#include "Settings/ShortcutsSettingsView.hpp"

#include <string>

namespace kestrow::testing {
namespace {

using kit::Color;
using kit::ui::Inspector;
namespace colors = kit::ui::colors;

// Together with the modifiers below this must match what the manager registers for ⌥⇧P. With a
// different pair markTaken would leave the shortcut free, and the taken case would stop at its
// registration check.
constexpr std::uint32_t kKeyP = 35;
constexpr std::uint32_t kOptionShift = 0x0A00;

class ShortcutsSettingsTest : public SettingsTest {
protected:
    Inspector openShortcuts() {
        // Managers already made by a test are kept, so a test can prepare them before the view
        // opens.
        if (!hotKeyManager) makeManagers();
        return open(kit::ui::AnyView(ShortcutsSettingsView{store, hotKeyManager}));
    }
};

TEST_F(ShortcutsSettingsTest, TheBadgeTellsWhetherTheShortcutIsRegistered) {
    struct Case {
        bool taken;  // by another application
        const char* symbol;
        Color color;
        const char* help;
        const char* label;
    } cases[] = {
        {false, "checkmark.circle.fill", colors::green, "Shortcut is active", "⌥⇧P, active"},
        {true, "exclamationmark.triangle.fill", colors::orange, "Shortcut could not be registered", "⌥⇧P, unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.help);
        // Each case needs a fresh fixture: a key marked as taken, or a manager that has already
        // registered, would otherwise carry over into the next case.
        TearDown();
        SetUp();
        // The key has to be taken before openShortcuts may create the manager, so that the
        // registration attempt meets the conflict.
        if (c.taken) keys->markTaken(kKeyP, kOptionShift);
        auto in = openShortcuts();
        // Checks the premise first: if the manager's state were wrong, the badge checks below
        // would say nothing about the badge.
        ASSERT_EQ(hotKeyManager->isRegistered().get(), !c.taken);
        auto mark = in.findSymbol(c.symbol);
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->drawnColor(), c.color);
        EXPECT_EQ(in.tooltip(mark), std::optional<std::string>(c.help));
        auto badge = in.findLabel(c.label);
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->accessibility()->children, kit::ui::Accessibility::Children::combine);
        auto keysText = in.findAll([](const kit::ui::Node& n) { return n.kind() == "Text" && n.text() == "⌥⇧P"; });
        ASSERT_FALSE(keysText.empty());
        // The plate's text, not the picker's.
        EXPECT_TRUE(std::any_of(keysText.begin(), keysText.end(), [&](const kit::ui::NodePtr& n) {
            auto chain = in.ancestry(n);
            return std::find(chain.begin(), chain.end(), badge) != chain.end();
        }));
    }
}

TEST_F(ShortcutsSettingsTest, ChoosingAShortcutStoresItAndTheBadgeFollowsTheManager) {
    auto in = openShortcuts();
    auto picker = in.findLabel("Pin a Window");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->accessibility()->value, "⌥⇧P");
    EXPECT_EQ(in.accessibility(picker)->hint, "Choose the shortcut that opens Apple’s window picker");

    // "⌥⇧P" is the current choice, and its text is not itself the control, so the tap goes to the
    // button around it. The alternatives are looked for after that.
    in.tap(in.enclosingButton(in.findText("⌥⇧P")));
    for (const char* title : {"⌥⇧L", "⌃⌥P"}) EXPECT_TRUE(in.hasText(title)) << title;
    in.tap(in.findText("⌃⌥P"));
    // The store and the saved defaults have the new value straight after the tap, before the main
    // loop runs.
    EXPECT_EQ(store->globalShortcut().get(), GlobalShortcutPreference::controlOptionP);
    auto stored = defaults.snapshot().at("globalShortcut");
    EXPECT_EQ(stored, kit::DefaultsValue(std::string("controlOptionP")));

    // The manager applies the preference on a later turn; the badge then shows it.
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(in.findLabel("⌃⌥P, active"));
    EXPECT_EQ(hotKeyManager->pinShortcut()->displayName(), "⌃⌥P");
}

TEST_F(ShortcutsSettingsTest, TheGuidanceSaysNoOtherAccessIsNeeded) {
    auto in = openShortcuts();
    EXPECT_TRUE(in.hasText("Global Shortcuts"));
    EXPECT_TRUE(in.hasText("Registration status"));
    EXPECT_TRUE(
        in.hasText("Shortcuts work from any app. Kestrow does not need Accessibility or Input Monitoring access."));
}

TEST_F(ShortcutsSettingsTest, TheBadgeAloneReadsTheShortcutItIsGiven) {
    auto graph = kit::ui::ViewGraph::create();
    // The false flag alone gives "unavailable" here, since nothing has tried to register ⌥⇧L.
    graph->setRoot(kit::ui::AnyView(ShortcutBadge{HotKeyManager::Shortcut(GlobalShortcutPreference::optionShiftL), false}));
    graph->setSize({200, 40});
    Inspector in(graph);
    in.flush();
    EXPECT_TRUE(in.hasText("⌥⇧L"));
    EXPECT_TRUE(in.findLabel("⌥⇧L, unavailable"));
}

} // namespace
} // namespace kestrow::testing
