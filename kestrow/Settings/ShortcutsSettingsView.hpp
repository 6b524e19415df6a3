#pragma once
// The Shortcuts tab: the choice of the global shortcut and whether the system accepted its
// registration. Choosing only stores the preference; the hot-key manager follows it.

#include "Managers/HotKeyManager.hpp"
#include "Managers/SettingsStore.hpp"

#include "kit/ui/View.hpp"

#include <memory>

namespace kestrow {

struct ShortcutsSettingsView {
    std::shared_ptr<SettingsStore> settingsStore;
    std::shared_ptr<HotKeyManager> hotKeyManager;

    kit::ui::AnyView body(kit::ui::Scope& scope) const;
};

} // namespace kestrow
