#pragma once
// The optional camera step of the welcome window: offers to enable camera access and ends,
// through onComplete, once access is usable or the user declines.

#include "Capture/CameraPermissionManager.hpp"

#include "kit/ui/View.hpp"

#include <functional>
#include <memory>

namespace kestrow {

class CameraSetupView {
public:
    CameraSetupView(std::shared_ptr<CameraPermissionManager> permissionManager, std::function<void()> onComplete,
                    std::function<void()> onOpenSystemSettings);

    kit::ui::AnyView body(kit::ui::Scope& scope) const;

private:
    kit::ui::AnyView controls(CameraPermissionState state, const kit::ui::State<bool>& isRequesting) const;

    std::shared_ptr<CameraPermissionManager> permissionManager_;
    std::function<void()> onComplete_;
    std::function<void()> onOpenSystemSettings_;
};

} // namespace kestrow
