#pragma once
// The content of the Settings window: the General, Privacy and Shortcuts tabs at a fixed
// size, with the invisible registration view behind them that hands the window to the
// window presenter.

#include "Capture/CameraPermissionManager.hpp"
#include "Capture/ScreenCapturePermissionManager.hpp"
#include "Interaction/SourceInteractionManager.hpp"
#include "Managers/HotKeyManager.hpp"
#include "Managers/SettingsStore.hpp"

#include "kit/ui/View.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrow {

struct SettingsView {
    std::shared_ptr<SettingsStore> settingsStore;
    std::shared_ptr<ScreenCapturePermissionManager> permissionManager;
    std::shared_ptr<HotKeyManager> hotKeyManager;
    std::shared_ptr<SourceInteractionManager> sourceInteractionManager;
    // The application passes none.
    std::shared_ptr<CameraPermissionManager> cameraPermissionManager;
    std::function<void()> onOpenSystemSettings;
    std::function<void()> onShowWelcomeAgain;

    static constexpr double kWidth = 540;
    static constexpr double kHeight = 430;
    // What the Privacy tab lists under "Kestrow does not:".
    static const std::vector<std::string>& privacyPromises();

    kit::ui::AnyView body(kit::ui::Scope& scope) const;
};

} // namespace kestrow
