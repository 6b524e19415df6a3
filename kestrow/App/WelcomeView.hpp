#pragma once
// The content of the welcome window: introduction, privacy and the first request for
// screen access, help with granting it, then the ready or restart page. It follows the
// published permission state; every way out is one of its owner's callbacks.

#include "Capture/CameraPermissionManager.hpp"
#include "Capture/ScreenCapturePermissionManager.hpp"

#include "kit/ui/View.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kestrow {

class WelcomeView {
public:
    enum class Page { welcome, privacy, accessRequired, camera, ready, restartRequired };

    static constexpr double continueDuration = 0.2;
    static constexpr double stateChangeDuration = 0.25;

    WelcomeView(std::shared_ptr<ScreenCapturePermissionManager> permissionManager, std::string shortcutName,
                std::function<void()> onComplete, std::function<void()> onPinFirstWindow, std::function<void()> onOpenSystemSettings,
                std::function<void()> onRestart, std::shared_ptr<CameraPermissionManager> cameraPermissionManager = nullptr,
                bool startsAtCameraSetup = false, std::function<void()> onCameraSetupComplete = [] {},
                std::function<void()> onOpenCameraSettings = [] {});

    kit::ui::AnyView body(kit::ui::Scope& scope) const;

    Page initialPage() const { return initialPage_; }
    // The page a published state leads to from the pages past privacy.
    Page pageForStateChange(ScreenCapturePermissionState state) const;

private:
    kit::ui::AnyView pageContent(const kit::ui::State<Page>& page) const;
    kit::ui::AnyView welcomePage(const kit::ui::State<Page>& page) const;
    kit::ui::AnyView privacyPage(const kit::ui::State<Page>& page) const;
    kit::ui::AnyView accessRequiredPage(const kit::ui::State<Page>& page) const;
    kit::ui::AnyView cameraPage(const kit::ui::State<Page>& page) const;
    kit::ui::AnyView readyPage() const;
    kit::ui::AnyView restartPage() const;
    std::function<void()> enableAccess(const kit::ui::State<Page>& page) const;

    std::shared_ptr<ScreenCapturePermissionManager> permissionManager_;
    std::string shortcutName_;
    std::function<void()> onComplete_;
    std::function<void()> onPinFirstWindow_;
    std::function<void()> onOpenSystemSettings_;
    std::function<void()> onRestart_;
    std::shared_ptr<CameraPermissionManager> cameraPermissionManager_;
    std::function<void()> onCameraSetupComplete_;
    std::function<void()> onOpenCameraSettings_;
    Page initialPage_;
};

const char* pageName(WelcomeView::Page page);

} // namespace kestrow
