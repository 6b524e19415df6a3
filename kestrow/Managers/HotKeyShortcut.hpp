#pragma once
// The global shortcut as registered and shown: the key and modifier symbols as displayed,
// and the key code and modifier mask the registration uses.

#include "Managers/GlobalShortcutPreference.hpp"

#include <cstdint>
#include <string>

namespace kestrow {

struct HotKeyShortcut {
    std::string key;
    std::string modifiers;
    std::uint32_t keyCode = 0;
    std::uint32_t carbonModifiers = 0;

    HotKeyShortcut() = default;
    explicit HotKeyShortcut(GlobalShortcutPreference preference);

    // The modifiers followed by the key in upper case, e.g. "⌥⇧P".
    std::string displayName() const;

    bool operator==(const HotKeyShortcut&) const = default;
};

} // namespace kestrow
