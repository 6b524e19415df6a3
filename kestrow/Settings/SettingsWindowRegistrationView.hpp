#pragma once
// Places a SettingsWindowRegistrationNSView in the Settings window's tree; every update of
// the tree asks it to register its window again (only the first call changes anything).

#include "kit/ui/View.hpp"

namespace kestrow {

struct SettingsWindowRegistrationView {
    kit::ui::AnyView body() const;
};

} // namespace kestrow
