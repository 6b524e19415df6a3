#pragma once
// Whether the application may use the camera, and the request for it. Values beyond the
// known ones may appear on newer platforms; callers treat them as they see fit.

#include "kit/dispatch/Async.hpp"

#include <functional>
#include <memory>

namespace kit {

enum class CameraAuthorizationStatus : int { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

class CameraAuthorizationProvider {
public:
    virtual ~CameraAuthorizationProvider() = default;
    virtual CameraAuthorizationStatus status() = 0;
    // Calls `done` once with the answer, on any thread.
    virtual void request(std::function<void(bool granted)> done) = 0;
};

class CameraAuthorization {
public:
    static CameraAuthorizationStatus status();
    // Awaits the answer; resumes on the main thread.
    static Async<bool> requestAccess();
    // Replaces the provider (backends and tests); none restores the platform's, which on
    // Linux answers authorized.
    static void setProvider(std::shared_ptr<CameraAuthorizationProvider> provider);
};

} // namespace kit
