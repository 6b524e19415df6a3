/*
 * Opens a status item's menu, chooses entries by path or by key, and checks what ran and when. A
 * choice is accepted or refused at once through the returned bool, but an accepted command waits
 * for a later turn of the main loop. Tests therefore drain the loop before they check what ran.
 * The menu's closures write their results into the fixture.
 */
#include "kit/app/StatusItem.hpp"

#include "kit/app/Alert.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

namespace kit {
namespace {

class StatusItemTest : public ::testing::Test {
protected:
    void SetUp() override { MainLoop::main().reset(); }
    // The item goes first, since its closures capture the fixture and read item; the loop is then
    // reset to drop work still queued.
    void TearDown() override {
        item.reset();
        MainLoop::main().reset();
    }
    void make() {
        item = StatusItem::make([] { return ui::Text("Label"); },
                                [this] {
                                    // Path steps match a title or an ID: "Pins" is found by title,
                                    // and the entry titled "Pin" by its ID "uuid-1". The disabled
                                    // command would record true, so any wrong run of it would show
                                    // up.
                                    return StatusMenu{
                                        StatusMenuItem::text("Header"),
                                        StatusMenuItem::submenu(
                                            "Pins", std::nullopt,
                                            {StatusMenuItem::submenu("Pin", std::nullopt,
                                                                     {StatusMenuItem::command("Deep", std::nullopt,
                                                                                              [this] {
                                                                                                  // Records whether the menu is still open at the
                                                                                                  // moment the command runs, not when it was chosen.
                                                                                                  ranWhileOpen.push_back(item->isMenuOpen());
                                                                                              })})
                                                 .withID("uuid-1")}),
                                        StatusMenuItem::command("Off", std::nullopt, [this] { ranWhileOpen.push_back(true); })
                                            .disabled(),
                                        StatusMenuItem::command("Quit", std::nullopt, [this] { ++quits; })
                                            .withKeyEquivalent("q", modifier_flags::command)};
                                });
    }

    sim::SimDesktop desktop;
    std::shared_ptr<StatusItem> item;
    std::vector<bool> ranWhileOpen;
    int quits = 0;
};

TEST_F(StatusItemTest, ACommandRunsOnALaterTurnAfterTheMenuClosed) {
    make();
    item->openMenu();
    ASSERT_TRUE(item->click({"Pins", "uuid-1", "Deep"}));
    EXPECT_FALSE(item->isMenuOpen());
    EXPECT_TRUE(ranWhileOpen.empty());
    MainLoop::main().runUntilIdle();
    // A single false means the command ran once, with the menu already closed.
    EXPECT_EQ(ranWhileOpen, std::vector<bool>{false});
}

TEST_F(StatusItemTest, TextsDisabledItemsAndAClosedMenuChooseNothing) {
    make();
    // "Quit" is an enabled command, so only the closed menu can be the reason for refusing it.
    EXPECT_FALSE(item->click({"Quit"}));
    item->openMenu();
    EXPECT_FALSE(item->click({"Header"}));
    EXPECT_FALSE(item->click({"Off"}));
    EXPECT_FALSE(item->click({"Pins"}));
    EXPECT_FALSE(item->click({"Missing"}));
    // Commands are deferred, so an empty record proves something only after the loop has run dry.
    MainLoop::main().runUntilIdle();
    EXPECT_TRUE(ranWhileOpen.empty());
    EXPECT_TRUE(item->isMenuOpen());
}

TEST_F(StatusItemTest, KeyEquivalentsWorkWhileTheMenuIsOpen) {
    make();
    EXPECT_FALSE(item->pressKey("q", modifier_flags::command));
    item->openMenu();
    EXPECT_FALSE(item->pressKey("q", 0));
    // The capital letter still matches the item's "q", while the same key without its modifier was
    // refused just above.
    EXPECT_TRUE(item->pressKey("Q", modifier_flags::command));
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(quits, 1);
}

TEST(MenuKeyEquivalentText, ModifiersInOrderThenTheKey) {
    // The flags are combined option first, yet control is printed first: the order is fixed by the
    // text, not by the caller. The key is shown in upper case.
    EXPECT_EQ((MenuKeyEquivalent{"p", modifier_flags::option | modifier_flags::control}.displayText()), "⌃⌥P");
    EXPECT_EQ((MenuKeyEquivalent{"q", modifier_flags::command}.displayText()), "⌘Q");
}

} // namespace
} // namespace kit
