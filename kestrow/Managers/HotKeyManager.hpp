#pragma once
// The application's one system-wide shortcut, the one that asks for a new pin. It registers
// the combination the preferences choose, turns each press into onPinRequested, follows
// changes of the preference and publishes whether the registration succeeded. Main thread
// only.

#include "Managers/HotKeyResources.hpp"
#include "Managers/HotKeyShortcut.hpp"

#include "kit/hotkey/HotKeyService.hpp"
#include "kit/observe/Published.hpp"
#include "kit/observe/Subscription.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kestrow {

class SettingsStore;

class HotKeyManager final : public kit::ObservableObject, public std::enable_shared_from_this<HotKeyManager> {
public:
    using Shortcut = HotKeyShortcut;

    static constexpr kit::HotKeyEventType kHandledEventType{kit::kKeyboardEventClass, kit::kHotKeyPressedEventKind};
    static constexpr kit::FourCC kHotKeySignature = kit::fourCC("KSTR");
    static constexpr std::uint32_t kPinHotKeyID = 1;
    static constexpr kit::EventStatus kEventNotHandled = -9874;
    static constexpr kit::EventStatus kHandled = 0;

    // Without a store the shortcut is the default one and never changes. With
    // `registersGlobalShortcuts` false the manager never touches the system.
    static std::shared_ptr<HotKeyManager> make(SettingsStore* settingsStore, bool registersGlobalShortcuts);
    ~HotKeyManager() override;
    HotKeyManager(const HotKeyManager&) = delete;
    HotKeyManager& operator=(const HotKeyManager&) = delete;

    // Installs the event handler and registers the shortcut, once.
    void start();
    // Asks for a pin as a press of the shortcut does.
    void performPinShortcut();

    const kit::Published<Shortcut>& pinShortcut() const { return pinShortcut_; }
    const kit::Published<bool>& isRegistered() const { return isRegistered_; }

    // The handler installed with the manager as user data: 0 when the event was the pin
    // shortcut's, −9874 for anything else.
    static kit::EventStatus handleHotKeyEvent(const kit::HotKeyEvent* event, void* userData);

private:
    struct Token {};

public:
    HotKeyManager(Token, SettingsStore* settingsStore, bool registersGlobalShortcuts);

private:
    void installGlobalShortcuts();
    void registerPinShortcut();
    void applyPinShortcut(GlobalShortcutPreference preference);

    kit::Published<Shortcut> pinShortcut_;

public:
    std::function<void()> onPinRequested;

private:
    kit::Published<bool> isRegistered_;
    HotKeyResources resources_;
    bool registersGlobalShortcuts_;
    std::optional<kit::Subscription> shortcutPreferenceSubscription_;
};

} // namespace kestrow
