#pragma once
// The application entry: it builds the one application state, installs the application
// delegate, and declares the two scenes, the menu-bar item (its menu and icon) and the
// Settings window, created on its first opening and shown again afterwards. Main thread only.

#include "kit/app/StatusItem.hpp"

#include <memory>

namespace kit {
class UserDefaults;
class Window;
}

namespace kestrow {

class AppState;
class KestrowApplicationDelegate;
class ScreenCapturePermissionProviding;

class KestrowApp {
public:
    // The standard user defaults, the global shortcut and the system's permission answers.
    KestrowApp();
    KestrowApp(kit::UserDefaults& defaults, bool registersGlobalShortcuts,
               std::shared_ptr<ScreenCapturePermissionProviding> permissionProvider);
    ~KestrowApp();
    KestrowApp(const KestrowApp&) = delete;
    KestrowApp& operator=(const KestrowApp&) = delete;

    const std::shared_ptr<AppState>& appState() const { return appState_; }
    const std::shared_ptr<KestrowApplicationDelegate>& applicationDelegate() const { return applicationDelegate_; }

    // The menu-bar extra.
    const std::shared_ptr<kit::StatusItem>& menuBarExtra() const { return menuBarExtra_; }
    // The Settings scene's opening action.
    void openSettings();
    const std::shared_ptr<kit::Window>& settingsWindow() const { return settingsWindow_; }
    // The identifier the Settings scene gives its window before the application tags it.
    inline static const char* const kSettingsSceneIdentifier = "kit-settings-scene-window";

private:
    void declareScenes();

    std::shared_ptr<KestrowApplicationDelegate> applicationDelegate_;
    std::shared_ptr<AppState> appState_;
    std::shared_ptr<kit::StatusItem> menuBarExtra_;
    std::shared_ptr<kit::Window> settingsWindow_;
};

} // namespace kestrow
