#pragma once
// Where the application stands with screen recording.

#include <string>

namespace kestrow {

enum class ScreenCapturePermissionState {
    notDetermined,
    enabled,
    disabled,
    // Access may have been granted but is not effective in this process.
    restartRequired,
};

bool isUsable(ScreenCapturePermissionState state);
std::string statusName(ScreenCapturePermissionState state);

} // namespace kestrow
