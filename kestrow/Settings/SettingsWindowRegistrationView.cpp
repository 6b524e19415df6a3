/*
 * Wraps the native registration view for use in the settings tree.
 */
#include "Settings/SettingsWindowRegistrationView.hpp"

#include "Settings/SettingsWindowRegistrationNSView.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/ui/Representable.hpp"

#include <memory>

namespace kestrow {

kit::ui::AnyView SettingsWindowRegistrationView::body() const {
    kit::assertMainThread();
    // An update that comes before the view has a window does nothing; `viewDidMoveToWindow`
    // registers the window once there is one.
    return kit::ui::Representable<SettingsWindowRegistrationNSView>(
        [] { return std::make_shared<SettingsWindowRegistrationNSView>(kit::Rect{}); },
        [](SettingsWindowRegistrationNSView& view) { view.registerWindowIfAvailable(); });
}

} // namespace kestrow
