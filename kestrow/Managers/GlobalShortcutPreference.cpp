/*
 * Translates a shortcut choice into its stored name, its label and the numbers a hot-key
 * registration takes. The functions are independent lookups without state, yet key must agree with
 * keyCode and modifierSymbols with carbonModifiers, or the label would show a different shortcut
 * from the registered one.
 */
#include "Managers/GlobalShortcutPreference.hpp"

namespace kestrow {

namespace {
constexpr std::uint32_t kKeyCodeP = 35;
constexpr std::uint32_t kKeyCodeL = 37;
} // namespace

std::string_view rawValue(GlobalShortcutPreference shortcut) {
    switch (shortcut) {
    case GlobalShortcutPreference::optionShiftP: return "optionShiftP";
    case GlobalShortcutPreference::optionShiftL: return "optionShiftL";
    case GlobalShortcutPreference::controlOptionP: return "controlOptionP";
    }
    // A value outside the enumerators gets the name of optionShiftP, matching what the other
    // lookups fall back to.
    return "optionShiftP";
}

std::string_view key(GlobalShortcutPreference shortcut) {
    return shortcut == GlobalShortcutPreference::optionShiftL ? "L" : "P";
}

std::string_view modifierSymbols(GlobalShortcutPreference shortcut) {
    return shortcut == GlobalShortcutPreference::controlOptionP ? "\u2303\u2325" : "\u2325\u21E7";
}

std::string displayName(GlobalShortcutPreference shortcut) {
    return std::string(modifierSymbols(shortcut)) + std::string(key(shortcut));
}

std::uint32_t keyCode(GlobalShortcutPreference shortcut) {
    return shortcut == GlobalShortcutPreference::optionShiftL ? kKeyCodeL : kKeyCodeP;
}

std::uint32_t carbonModifiers(GlobalShortcutPreference shortcut) {
    // The masks are separate bits: control with option gives 0x1800, option with shift 0x0A00.
    return shortcut == GlobalShortcutPreference::controlOptionP ? (kControlKeyMask | kOptionKeyMask)
                                                                : (kOptionKeyMask | kShiftKeyMask);
}

} // namespace kestrow
