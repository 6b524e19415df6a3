/*
 * Builds the label from whether the manager holds capture resources, and observes the manager so
 * that a change in it builds the label again.
 */
#include "App/KestrowMenuBarLabel.hpp"

#include "App/WindowPinMenuBarIcon.hpp"
#include "Managers/PinManager.hpp"

#include "kit/base/MainThread.hpp"

namespace kestrow {

kit::ui::AnyView KestrowMenuBarLabel::body(kit::ui::Scope& scope) const {
    kit::assertMainThread();
    scope.observe(*pinManager);
    const bool active = pinManager->hasLiveCaptureResources();
    return kit::ui::AnyView(WindowPinMenuBarIcon{active}).accessibilityLabel(active ? "Kestrow capture active" : "Kestrow");
}

} // namespace kestrow
