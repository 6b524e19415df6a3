#pragma once
// Where the application stands with the camera.

#include <string>

namespace kestrow {

enum class CameraPermissionState { notDetermined, enabled, disabled, restricted };

bool isUsable(CameraPermissionState state);
std::string statusName(CameraPermissionState state);

} // namespace kestrow
