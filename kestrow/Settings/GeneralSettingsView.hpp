#pragma once
// The General tab: the preferences new pins start with. Every control writes into the
// store at once.

#include "Managers/SettingsStore.hpp"

#include "kit/ui/View.hpp"

#include <memory>

namespace kestrow {

struct GeneralSettingsView {
    std::shared_ptr<SettingsStore> settingsStore;

    static constexpr double kSliderWidth = 180;
    static constexpr double kPercentWidth = 42;

    kit::ui::AnyView body(kit::ui::Scope& scope) const;
};

} // namespace kestrow
