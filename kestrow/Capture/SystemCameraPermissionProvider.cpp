/*
 * Forwards camera status queries and access requests to the platform, storing nothing, so each
 * call gets the platform's current answer.
 */
#include "Capture/SystemCameraPermissionProvider.hpp"

namespace kestrow {

kit::CameraAuthorizationStatus SystemCameraPermissionProvider::authorizationStatus() {
    return kit::CameraAuthorization::status();
}

kit::Async<bool> SystemCameraPermissionProvider::requestAccess() {
    auto answer = kit::CameraAuthorization::requestAccess();
    co_return co_await answer;
}

} // namespace kestrow
