#pragma once
// The system's camera authorisation, behind an interface so tests can script it.

#include "kit/capture/CameraAuthorization.hpp"
#include "kit/dispatch/Async.hpp"

namespace kestrow {

class CameraPermissionProviding {
public:
    virtual ~CameraPermissionProviding() = default;
    virtual kit::CameraAuthorizationStatus authorizationStatus() = 0;
    // Resumes on the main thread with whether access was granted.
    virtual kit::Async<bool> requestAccess() = 0;
};

} // namespace kestrow
