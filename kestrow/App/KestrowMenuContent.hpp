#pragma once
// The menu behind the menu-bar item: the pin count, the pin command with the global
// shortcut as its key equivalent, a submenu per running pin, Settings, About and Quit. It
// keeps no state; the status item builds it anew from the objects it observes.

#include "Managers/GlobalShortcutPreference.hpp"

#include "kit/app/StatusItem.hpp"

#include <functional>
#include <memory>

namespace kit {
class Bundle;
}

namespace kestrow {

class AppState;
class HotKeyManager;
class PinManager;
class PinSession;
class SettingsStore;

struct KestrowMenuContent {
    // Opens the Settings scene.
    std::function<void()> openSettings;
    std::shared_ptr<AppState> appState;
    std::shared_ptr<PinManager> pinManager;
    std::shared_ptr<HotKeyManager> hotKeyManager;
    std::shared_ptr<SettingsStore> settingsStore;

    kit::StatusMenu body() const;

    // The modifiers of the pin command's key equivalent (kit modifier flags).
    static std::uint32_t pinShortcutModifiers(GlobalShortcutPreference shortcut);
    // "25%" … "100%".
    static std::string opacityTitle(double preset);
    // "About " and the display name, else "About Kestrow".
    static std::string aboutTitle(const kit::Bundle& bundle);

private:
    kit::StatusMenuItem statusHeader() const;
    kit::StatusMenuItem activePinsMenu() const;
    kit::StatusMenuItem pinMenu(const std::shared_ptr<PinSession>& session) const;
};

} // namespace kestrow
