/*
 * Answers both permission questions by passing them straight to kit, keeping no state and caching
 * no result.
 */
#include "Capture/SystemScreenCapturePermissionProvider.hpp"

#include "kit/capture/ScreenCaptureAccess.hpp"

namespace kestrow {

bool SystemScreenCapturePermissionProvider::preflightAccess() { return kit::preflightScreenCaptureAccess(); }

bool SystemScreenCapturePermissionProvider::requestAccess() { return kit::requestScreenCaptureAccess(); }

} // namespace kestrow
