#include "Capture/SystemCameraPermissionProvider.hpp"

namespace kestrow {

kit::CameraAuthorizationStatus SystemCameraPermissionProvider::authorizationStatus() {
    return kit::CameraAuthorization::status();
}

kit::Async<bool> SystemCameraPermissionProvider::requestAccess() {
    co_return co_await kit::CameraAuthorization::requestAccess();
}

} // namespace kestrow
