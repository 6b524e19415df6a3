#pragma once
// Screen-capture access: the preflight (callable from any thread) and the request. The
// backend installs the provider; with none installed, access is granted (as on X11).

#include <memory>

namespace kit {

class ScreenCaptureAccessProvider {
public:
    virtual ~ScreenCaptureAccessProvider() = default;
    // Any thread.
    virtual bool preflight() = 0;
    // Main thread; may show a prompt where the platform has one.
    virtual bool request() = 0;
};

// Any thread.
bool preflightScreenCaptureAccess();
bool requestScreenCaptureAccess();
// Replaces the provider (backends and tests); null restores "always granted".
void setScreenCaptureAccessProvider(std::shared_ptr<ScreenCaptureAccessProvider> provider);

} // namespace kit
