/*
 * Follows the pin shortcut from the stored preference to a system-wide key registration and back
 * to the callback that asks for a pin. A simulated key service records registrations and releases
 * in order, and most checks read that history. Creating a manager registers nothing; start
 * installs the handler and takes the current combination. Later preference changes arrive through
 * the main loop, so a test has to run it before it sees their effect.
 */
#include "Managers/HotKeyManager.hpp"
#include "Managers/SettingsStore.hpp"

#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/UserDefaults.hpp"
#include "kit/sim/SimDesktop.hpp"
#include "kit/sim/SimHotKeyService.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace kestrow;
using Combination = kit::sim::SimHotKeyService::Combination;
using History = std::vector<std::pair<bool, Combination>>;

// The first number is the key and the second the modifiers: both P combinations share 35, and both
// with Option and Shift share 0x0A00.
constexpr Combination kOptionShiftP{35, 0x0A00};
constexpr Combination kOptionShiftL{37, 0x0A00};
constexpr Combination kControlOptionP{35, 0x1800};
const kit::HotKeyID kPinID{kit::fourCC("KSTR"), 1};

class HotKeyManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::MainLoop::main().reset();
        desktop = std::make_unique<kit::sim::SimDesktop>();
        keys = kit::sim::SimHotKeyService::install();
        store = std::make_unique<SettingsStore>(defaults);
    }
    void TearDown() override {
        // The manager goes first, while the simulated service is still installed, so that its
        // unregistration reaches that service.
        manager.reset();
        kit::sim::SimHotKeyService::uninstall();
        desktop.reset();
        kit::MainLoop::main().reset();
    }

    HotKeyManager& make(bool registers = true, bool withStore = true) {
        manager = HotKeyManager::make(withStore ? store.get() : nullptr, registers);
        manager->onPinRequested = [this] { ++requests; };
        return *manager;
    }
    std::optional<kit::EventStatus> press(Combination c) { return keys->press(c.first, c.second); }
    // The manager takes up a new preference on a later turn, so the loop runs here before a test
    // looks at the result.
    void changePreference(GlobalShortcutPreference p) {
        store->setGlobalShortcut(p);
        kit::MainLoop::main().runUntilIdle();
    }

    std::unique_ptr<kit::sim::SimDesktop> desktop;
    std::shared_ptr<kit::sim::SimHotKeyService> keys;
    kit::MemoryDefaults defaults;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<HotKeyManager> manager;
    int requests = 0;
};

TEST_F(HotKeyManagerTest, StartRegistersTheDefaultShortcutAndAPressAsksForAPin) {
    HotKeyManager& m = make();
    EXPECT_FALSE(m.isRegistered().get());
    EXPECT_TRUE(kit::registeredHotKeys().empty()) << "nothing before start";
    EXPECT_EQ(m.pinShortcut()->displayName(), "\u2325\u21E7P");
    EXPECT_EQ(m.pinShortcut().get(), HotKeyManager::Shortcut(GlobalShortcutPreference::optionShiftP));

    m.start();
    EXPECT_TRUE(m.isRegistered().get());
    EXPECT_EQ(kit::registeredHotKeys(), (std::vector<kit::RegisteredHotKey>{{35, 0x0A00, kPinID}}));
    EXPECT_EQ(press(kOptionShiftP), HotKeyManager::kHandled);
    EXPECT_EQ(requests, 1);
}

TEST_F(HotKeyManagerTest, StartingTwiceInstallsOneHandler) {
    HotKeyManager& m = make();
    m.start();
    m.start();
    EXPECT_EQ(kit::installedEventHandlerCount(), 1u);
    // A single history entry means the second start neither released the combination nor took it
    // again.
    EXPECT_EQ(keys->history().size(), 1u);
    press(kOptionShiftP);
    EXPECT_EQ(requests, 1);
}

TEST_F(HotKeyManagerTest, APreferenceChangeMovesTheRegistrationOnALaterTurn) {
    HotKeyManager& m = make();
    m.start();
    std::vector<bool> registered;
    // The publisher begins with the current value, true, which is no change and is therefore
    // dropped.
    auto watch = m.isRegistered().publisher().dropFirst().sink([&](bool v) { registered.push_back(v); });

    store->setGlobalShortcut(GlobalShortcutPreference::optionShiftL);
    EXPECT_EQ(m.pinShortcut()->key, "P") << "not inside the preference's write";
    kit::MainLoop::main().runUntilIdle();

    // The old combination is given back before the new one is taken, so the two are not held
    // together. Watchers see the gap as false, then true.
    EXPECT_EQ(keys->history(), (History{{true, kOptionShiftP}, {false, kOptionShiftP}, {true, kOptionShiftL}}));
    EXPECT_EQ(registered, (std::vector<bool>{false, true}));
    EXPECT_EQ(m.pinShortcut()->displayName(), "\u2325\u21E7L");
    EXPECT_EQ(press(kOptionShiftP), std::nullopt);
    EXPECT_EQ(press(kOptionShiftL), HotKeyManager::kHandled);
    EXPECT_EQ(requests, 1);
}

TEST_F(HotKeyManagerTest, WritingTheCurrentShortcutAgainChangesNothing) {
    HotKeyManager& m = make();
    m.start();
    int told = 0;
    auto watch = m.objectWillChange.connect([&] { ++told; });
    changePreference(GlobalShortcutPreference::optionShiftP);
    EXPECT_EQ(keys->history().size(), 1u) << "no unregistration, no registration";
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(m.isRegistered().get());
}

TEST_F(HotKeyManagerTest, ACombinationTakenElsewhereShowsOnlyAsNotRegistered) {
    keys->markTaken(kControlOptionP.first, kControlOptionP.second);
    HotKeyManager& m = make();
    m.start();
    EXPECT_TRUE(m.isRegistered().get());

    // The move gives up the old combination before it finds the new one taken, and does not go
    // back to it. No shortcut is registered until another preference works.
    changePreference(GlobalShortcutPreference::controlOptionP);
    EXPECT_FALSE(m.isRegistered().get());
    EXPECT_EQ(m.pinShortcut()->displayName(), "\u2303\u2325P") << "the chosen shortcut is kept";
    EXPECT_TRUE(kit::registeredHotKeys().empty());

    changePreference(GlobalShortcutPreference::optionShiftL);
    EXPECT_TRUE(m.isRegistered().get()) << "a free one registers again";
    EXPECT_EQ(keys->grabbedCombinations(), (std::vector<Combination>{kOptionShiftL}));
}

TEST_F(HotKeyManagerTest, AFailedHandlerInstallationRegistersNothing) {
    // Just the next installation is set to fail, so a second try caused by the preference change
    // would succeed and leave a trace in the history.
    keys->failNextInstallation();
    HotKeyManager& m = make();
    m.start();
    EXPECT_FALSE(m.isRegistered().get());
    EXPECT_TRUE(keys->history().empty());
    changePreference(GlobalShortcutPreference::optionShiftL);
    EXPECT_TRUE(keys->history().empty()) << "a preference change never installs the handler";
    EXPECT_FALSE(m.isRegistered().get());
}

TEST_F(HotKeyManagerTest, WithoutGlobalShortcutsTheSystemIsNeverTouched) {
    HotKeyManager& m = make(false);
    m.start();
    changePreference(GlobalShortcutPreference::optionShiftL);
    EXPECT_EQ(keys->startCount(), 0);
    EXPECT_TRUE(keys->history().empty());
    EXPECT_FALSE(m.isRegistered().get());
    EXPECT_EQ(m.pinShortcut()->key, "L") << "the shortcut still follows the preference";
    // This call needs no key event and ends in the same callback, so it works while nothing is
    // registered.
    m.performPinShortcut();
    EXPECT_EQ(requests, 1) << "the menu's road still works";
}

TEST_F(HotKeyManagerTest, AChangeBeforeLaunchIsRegisteredByStart) {
    HotKeyManager& m = make();
    changePreference(GlobalShortcutPreference::controlOptionP);
    EXPECT_TRUE(keys->history().empty());
    EXPECT_FALSE(m.isRegistered().get());
    m.start();
    // The single entry shows that the default was not registered first and then replaced.
    EXPECT_EQ(keys->history(), (History{{true, kControlOptionP}}));
    EXPECT_TRUE(m.isRegistered().get());
}

TEST_F(HotKeyManagerTest, WithoutAStoreTheDefaultShortcutIsUsed) {
    HotKeyManager& m = make(true, false);
    m.start();
    // The write goes to the fixture's store, which this manager was not given, so its shortcut
    // stays where it was.
    changePreference(GlobalShortcutPreference::optionShiftL);
    EXPECT_EQ(keys->grabbedCombinations(), (std::vector<Combination>{kOptionShiftP}));
}

TEST_F(HotKeyManagerTest, EventsThatAreNotThePinShortcutAreNotHandled) {
    HotKeyManager& m = make();
    m.start();
    struct Case {
        const char* name;
        kit::HotKeyID id;
    };
    // Signature and number must both match. Each row gets one of them wrong, so a handler that
    // compared just one would fail.
    const Case cases[] = {
        {"foreign signature", {kit::fourCC("ABCD"), 1}},
        {"id 2", {kit::fourCC("KSTR"), 2}},
        {"id 0", {kit::fourCC("KSTR"), 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(keys->sendHotKeyEvent(c.id), HotKeyManager::kEventNotHandled) << c.name;
    EXPECT_EQ(keys->sendEventWithoutHotKeyID(), HotKeyManager::kEventNotHandled);

    auto event = kit::HotKeyEvent::pressed(kPinID);
    // The handler is static and gets the manager as a context pointer, so it has to turn down a
    // null event and a null manager before using them. The count is still 0 up to the matching
    // event, so the refused ones had no side effect.
    EXPECT_EQ(HotKeyManager::handleHotKeyEvent(nullptr, &m), HotKeyManager::kEventNotHandled);
    EXPECT_EQ(HotKeyManager::handleHotKeyEvent(&event, nullptr), HotKeyManager::kEventNotHandled);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(HotKeyManager::handleHotKeyEvent(&event, &m), HotKeyManager::kHandled);
    EXPECT_EQ(requests, 1);
}

TEST_F(HotKeyManagerTest, ReleasingTheManagerUnregistersAndRemovesTheHandler) {
    make().start();
    // The loop does not run between this write and the release, so the change is still waiting
    // when the manager goes. The history must not show L being registered.
    store->setGlobalShortcut(GlobalShortcutPreference::optionShiftL);
    manager.reset();
    EXPECT_TRUE(kit::registeredHotKeys().empty());
    EXPECT_EQ(kit::installedEventHandlerCount(), 0u);
    EXPECT_FALSE(keys->isReceiving());
    kit::MainLoop::main().runUntilIdle();
    EXPECT_EQ(keys->history(), (History{{true, kOptionShiftP}, {false, kOptionShiftP}}))
        << "the pending change finds the manager gone";
}

} // namespace
