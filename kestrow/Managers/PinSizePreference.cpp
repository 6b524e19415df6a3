/*
 * Maps each pin size to its stored text, shown name and width, treating a value outside the enum
 * as standard.
 */
#include "Managers/PinSizePreference.hpp"

namespace kestrow {

// SettingsStore saves this text, so after a rename a stored choice is no longer recognised and
// falls back to standard.
std::string_view rawValue(PinSizePreference size) {
    switch (size) {
    case PinSizePreference::compact: return "compact";
    case PinSizePreference::standard: return "standard";
    case PinSizePreference::large: return "large";
    }
    return "standard";
}

std::string_view displayName(PinSizePreference size) {
    switch (size) {
    case PinSizePreference::compact: return "Compact";
    case PinSizePreference::standard: return "Standard";
    case PinSizePreference::large: return "Large";
    }
    return "Standard";
}

double width(PinSizePreference size) {
    switch (size) {
    case PinSizePreference::compact: return 320;
    case PinSizePreference::standard: return 420;
    case PinSizePreference::large: return 560;
    }
    return 420;
}

} // namespace kestrow
