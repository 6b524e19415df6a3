/*
 * Maps camera states to a usability test, true for enabled alone, and to display text.
 */
#include "Capture/CameraPermissionState.hpp"

namespace kestrow {

bool isUsable(CameraPermissionState state) { return state == CameraPermissionState::enabled; }

std::string statusName(CameraPermissionState state) {
    switch (state) {
    case CameraPermissionState::notDetermined: return "Not Enabled";
    case CameraPermissionState::enabled: return "Enabled";
    case CameraPermissionState::disabled: return "Disabled";
    case CameraPermissionState::restricted: return "Restricted";
    }
    // Reached only by a value outside the enumerators, which gets the same text as restricted.
    return "Restricted";
}

} // namespace kestrow
