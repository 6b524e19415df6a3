/*
 * Maps the permission state to a usability flag and a display name; restartRequired is not usable,
 * and notDetermined shows the same name as disabled.
 */
#include "Capture/ScreenCapturePermissionState.hpp"

namespace kestrow {

bool isUsable(ScreenCapturePermissionState state) { return state == ScreenCapturePermissionState::enabled; }

std::string statusName(ScreenCapturePermissionState state) {
    switch (state) {
    case ScreenCapturePermissionState::notDetermined: return "Disabled";
    case ScreenCapturePermissionState::enabled: return "Enabled";
    case ScreenCapturePermissionState::disabled: return "Disabled";
    case ScreenCapturePermissionState::restartRequired: return "Restart Required";
    }
    // Reached only by a value outside the enumerators, such as a bad cast.
    return "Disabled";
}

} // namespace kestrow
