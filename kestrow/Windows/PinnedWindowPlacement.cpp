/*
 * Turns a corner into fixed text, an identifier or a spaced label, backed by string literals so
 * the returned views never dangle.
 */
#include "Windows/PinnedWindowPlacement.hpp"

namespace kestrow {

std::string_view rawValue(PinnedWindowPlacement placement) {
    switch (placement) {
    case PinnedWindowPlacement::topLeft: return "topLeft";
    case PinnedWindowPlacement::topRight: return "topRight";
    case PinnedWindowPlacement::bottomLeft: return "bottomLeft";
    case PinnedWindowPlacement::bottomRight: return "bottomRight";
    }
    // Only a value outside the four enumerators gets here, and displayName falls back to the same
    // corner.
    return "topRight";
}

std::string_view displayName(PinnedWindowPlacement placement) {
    switch (placement) {
    case PinnedWindowPlacement::topLeft: return "Top Left";
    case PinnedWindowPlacement::topRight: return "Top Right";
    case PinnedWindowPlacement::bottomLeft: return "Bottom Left";
    case PinnedWindowPlacement::bottomRight: return "Bottom Right";
    }
    return "Top Right";
}

} // namespace kestrow
