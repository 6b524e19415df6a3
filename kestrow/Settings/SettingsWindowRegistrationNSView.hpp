#pragma once
// The invisible view behind the Settings window's tabs: once it is in a window it hands
// that window to the window presenter, which tags and raises it the first time.

#include "kit/app/View.hpp"

namespace kestrow {

class SettingsWindowRegistrationNSView final : public kit::View {
public:
    using kit::View::View;

    void viewDidMoveToWindow() override;
    // Starts a main-thread task that configures the window; nothing without a window.
    void registerWindowIfAvailable();
};

} // namespace kestrow
