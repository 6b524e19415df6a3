#pragma once
// The global shortcut's keys on a small plate, with a mark that tells whether the system
// accepted its registration.

#include "Managers/HotKeyManager.hpp"

#include "kit/ui/View.hpp"

namespace kestrow {

struct ShortcutBadge {
    HotKeyManager::Shortcut shortcut;
    bool isRegistered = false;

    kit::ui::AnyView body() const;
};

} // namespace kestrow
