#pragma once
// The desktop beyond this application: the front-most application and the display
// setting to reduce motion.

#include "kit/capture/ShareableWindow.hpp"
#include "kit/observe/Signal.hpp"

#include <optional>

namespace kit {

class Workspace {
public:
    static Workspace& shared();

    std::optional<RunningApplicationInfo> frontmostApplication() const;
    static bool accessibilityDisplayShouldReduceMotion();

    // Told on the main thread when a display option (Reduce Motion) changed.
    Signal<> accessibilityDisplayOptionsDidChange;

private:
    Workspace() = default;
};

} // namespace kit
