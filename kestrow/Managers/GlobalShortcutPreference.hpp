#pragma once
// The three offered global shortcuts, each one key with fixed modifiers, as the hot-key
// registration needs them (virtual key code and modifier mask).

#include "Models/RawValue.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrow {

enum class GlobalShortcutPreference { optionShiftP, optionShiftL, controlOptionP };

// Modifier mask bits of the hot-key registration.
inline constexpr std::uint32_t kShiftKeyMask = 0x0200;
inline constexpr std::uint32_t kOptionKeyMask = 0x0800;
inline constexpr std::uint32_t kControlKeyMask = 0x1000;

std::string_view rawValue(GlobalShortcutPreference shortcut);
std::string_view key(GlobalShortcutPreference shortcut);
std::string_view modifierSymbols(GlobalShortcutPreference shortcut);
// The modifier symbols followed by the key, e.g. "⌥⇧P".
std::string displayName(GlobalShortcutPreference shortcut);
std::uint32_t keyCode(GlobalShortcutPreference shortcut);
std::uint32_t carbonModifiers(GlobalShortcutPreference shortcut);

template <>
struct RawValueCases<GlobalShortcutPreference> {
    static constexpr std::array<GlobalShortcutPreference, 3> all{GlobalShortcutPreference::optionShiftP,
                                                                 GlobalShortcutPreference::optionShiftL,
                                                                 GlobalShortcutPreference::controlOptionP};
};

} // namespace kestrow
