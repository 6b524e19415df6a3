#pragma once
// The system's answer on screen recording, behind an interface so tests can script it.

namespace kestrow {

class ScreenCapturePermissionProviding {
public:
    virtual ~ScreenCapturePermissionProviding() = default;
    // Whether access is granted and effective now.
    virtual bool preflightAccess() = 0;
    // Asks the system for access and returns its answer.
    virtual bool requestAccess() = 0;
};

} // namespace kestrow
