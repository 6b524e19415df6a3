/*
 * Forwards each desktop query to whichever backend is current when the call is made, so no answer
 * is cached here.
 */
#include "kit/app/Workspace.hpp"

#include "kit/backend/Backend.hpp"

namespace kit {

Workspace& Workspace::shared() {
    static Workspace w;
    return w;
}

std::optional<RunningApplicationInfo> Workspace::frontmostApplication() const {
    return backend::current().frontmostApplication();
}

bool Workspace::accessibilityDisplayShouldReduceMotion() { return backend::current().reduceMotion(); }

} // namespace kit
