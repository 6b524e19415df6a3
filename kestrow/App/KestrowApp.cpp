/*
 * Builds the application state first, then hands it and its pin manager to the delegate, and last
 * declares the menu-bar item, whose closures need those services. The menu and the Settings window
 * share the services of that one state, so a change made in either is seen by the other. Settings
 * opens through a closure that leads back into this object.
 */
#include "App/KestrowApp.hpp"

#include "App/AppState.hpp"
#include "App/KestrowApplicationDelegate.hpp"
#include "App/KestrowMenuBarLabel.hpp"
#include "App/KestrowMenuContent.hpp"
#include "Capture/ScreenCapturePermissionManager.hpp"
#include "Capture/SystemScreenCapturePermissionProvider.hpp"
#include "Managers/HotKeyManager.hpp"
#include "Managers/PinManager.hpp"
#include "Managers/SettingsStore.hpp"
#include "Settings/SettingsView.hpp"

#include "kit/app/Application.hpp"
#include "kit/app/Window.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/foundation/FileDefaults.hpp"
#include "kit/ui/HostingView.hpp"

namespace kestrow {

namespace {

// The static is initialized on the first call, and its shared pointer keeps the returned reference
// valid for later callers.
kit::UserDefaults& standardDefaults() {
    // The process keeps its defaults to the end.
    static std::shared_ptr<kit::FileDefaults> defaults = kit::standardUserDefaults();
    return *defaults;
}

} // namespace

KestrowApp::KestrowApp()
    : KestrowApp(standardDefaults(), true, std::make_shared<SystemScreenCapturePermissionProvider>()) {}

// Members are initialized in the order of their declaration, so the delegate exists before the
// state is made. The defaults are taken by reference and must outlive this object.
KestrowApp::KestrowApp(kit::UserDefaults& defaults, bool registersGlobalShortcuts,
                       std::shared_ptr<ScreenCapturePermissionProviding> permissionProvider)
    : applicationDelegate_(std::make_shared<KestrowApplicationDelegate>()),
      appState_(AppState::make(defaults, registersGlobalShortcuts, std::move(permissionProvider))) {
    kit::assertMainThread();
    kit::Application::shared().setDelegate(applicationDelegate_);
    applicationDelegate_->appState = appState_;
    applicationDelegate_->pinManager = appState_->pinManager();
    declareScenes();
}

KestrowApp::~KestrowApp() {
    // The window exists only if Settings was opened at least once.
    if (settingsWindow_) settingsWindow_->close();
}

void KestrowApp::declareScenes() {
    kit::assertMainThread();
    std::weak_ptr<AppState> weakState = appState_;
    KestrowMenuContent content;
    content.appState = appState_;
    content.pinManager = appState_->pinManager();
    content.hotKeyManager = appState_->hotKeyManager();
    content.settingsStore = appState_->settingsStore();
    // A plain pointer, valid only while this object lives. Copying is deleted, so the address it
    // captures cannot silently belong to a different instance.
    KestrowApp* self = this;
    content.openSettings = [self] { self->openSettings(); };
    auto pins = appState_->pinManager();
    menuBarExtra_ = kit::StatusItem::make(
        [pins] {
            kit::assertMainThread();
            return kit::ui::AnyView(KestrowMenuBarLabel{pins});
        },
        [content] {
            kit::assertMainThread();
            return content.body();
        });
    // The menu shows data from all three objects, so each is observed to keep the item current.
    menuBarExtra_->observe(*appState_->pinManager());
    menuBarExtra_->observe(*appState_->hotKeyManager());
    menuBarExtra_->observe(*appState_->settingsStore());
}

void KestrowApp::openSettings() {
    kit::assertMainThread();
    if (!settingsWindow_) {
        // The window's closures hold the state strongly, so their actions still have a target for
        // as long as the view keeps them.
        auto state = appState_;
        SettingsView view{state->settingsStore(),
                          state->permissionManager(),
                          state->hotKeyManager(),
                          state->pinManager()->sourceInteractionManager(),
                          nullptr,
                          [state] { state->openSystemSettings(); },
                          [state] { state->showWelcome(); }};
        auto host = std::make_shared<kit::ui::HostingView>(kit::ui::AnyView(view));
        // Measured before the window is made, so that its content area starts at the size the view
        // asks for.
        kit::Size size = host->fittingSize();
        settingsWindow_ = kit::Window::make(kit::Rect{0, 0, size.width, size.height},
                                            kit::style_mask::titled | kit::style_mask::closable);
        // Closing must not release the window, because settingsWindow_ keeps it and the next
        // opening shows the same one again.
        settingsWindow_->setReleasedWhenClosed(false);
        settingsWindow_->setIdentifier(kSettingsSceneIdentifier);
        settingsWindow_->setContentView(host);
        settingsWindow_->center();
    }
    // Reached on the first and on later openings; only the first builds and centres the window, so
    // a position the user chose is not reset here.
    settingsWindow_->makeKeyAndOrderFront();
}

} // namespace kestrow
