#include "Managers/HotKeyShortcut.hpp"

namespace kestrow {

HotKeyShortcut::HotKeyShortcut(GlobalShortcutPreference preference)
    : key(kestrow::key(preference)),
      modifiers(modifierSymbols(preference)),
      keyCode(kestrow::keyCode(preference)),
      carbonModifiers(kestrow::carbonModifiers(preference)) {}

std::string HotKeyShortcut::displayName() const {
    // Keys are ASCII letters; anything else is shown as it is.
    std::string upper = key;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return modifiers + upper;
}

} // namespace kestrow
