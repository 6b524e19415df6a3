#pragma once
// The Settings window's objects on a simulated desktop: a preferences store over memory
// defaults, a permission manager over scripted access, a hot-key manager on the simulated
// hot keys, and a titled window that hosts a view the way the Settings scene does.

#include "Capture/ScreenCapturePermissionManager.hpp"
#include "Interaction/SourceInteractionManager.hpp"
#include "Managers/HotKeyManager.hpp"
#include "Managers/SettingsStore.hpp"
#include "Settings/SettingsView.hpp"

#include "kit/app/Window.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/UserDefaults.hpp"
#include "kit/sim/SimDesktop.hpp"
#include "kit/sim/SimHotKeyService.hpp"
#include "kit/ui/HostingView.hpp"
#include "kit/ui/Inspection.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestrow::testing {

class ScriptedAccess final : public ScreenCapturePermissionProviding {
public:
    bool preflightAccess() override {
        ++preflights;
        return granted;
    }
    bool requestAccess() override {
        ++requests;
        if (requestAnswer && requestTakesEffectAtOnce) granted = true;
        return requestAnswer;
    }
    bool granted = false;
    bool requestAnswer = false;
    bool requestTakesEffectAtOnce = false;
    int preflights = 0;
    int requests = 0;
};

class SettingsTest : public ::testing::Test {
protected:
    // The identifier the framework gives a scene's window before the app tags it.
    static constexpr const char* kFrameworkIdentifier = "com_kit_SwiftUI_Settings";

    void SetUp() override {
        kit::MainLoop::main().reset();
        desktop = std::make_unique<kit::sim::SimDesktop>();
        keys = kit::sim::SimHotKeyService::install();
        store = std::make_shared<SettingsStore>(defaults);
        access = std::make_shared<ScriptedAccess>();
        interaction = std::make_shared<SourceInteractionManager>();
    }
    void TearDown() override {
        if (window) window->close();
        window.reset();
        host.reset();
        hotKeyManager.reset();
        permissionManager.reset();
        kit::sim::SimHotKeyService::uninstall();
        desktop.reset();
        kit::MainLoop::main().reset();
    }

    // Builds the managers from the scripted access and the store as they stand, and
    // registers the chosen shortcut.
    void makeManagers() {
        permissionManager = std::make_shared<ScreenCapturePermissionManager>(store, access);
        hotKeyManager = HotKeyManager::make(store.get(), true);
        hotKeyManager->start();
    }

    SettingsView settingsView() {
        if (!permissionManager) makeManagers();
        return SettingsView{store,   permissionManager, hotKeyManager, interaction, nullptr,
                            [this] { ++systemSettingsOpened; }, [this] { ++welcomeShown; }};
    }

    // Shows `root` in a titled window of the Settings window's size and lets the first
    // updates and tasks run.
    kit::ui::Inspector open(kit::ui::AnyView root) {
        window = kit::Window::make({100, 100, SettingsView::kWidth, SettingsView::kHeight},
                                   kit::style_mask::titled | kit::style_mask::closable);
        window->setIdentifier(kFrameworkIdentifier);
        host = std::make_shared<kit::ui::HostingView>(std::move(root));
        window->setContentView(host);
        window->orderFront();
        kit::MainLoop::main().runUntilIdle();
        return kit::ui::Inspector(host->graphPtr());
    }
    kit::ui::Inspector openSettings() { return open(kit::ui::AnyView(settingsView())); }

    // Clicks the middle of a node through the window, as the user does.
    void click(const kit::ui::NodePtr& node) {
        ASSERT_TRUE(node);
        desktop->click(host->convertToScreen({node->frame.midX(), node->frame.midY()}));
        kit::MainLoop::main().runUntilIdle();
    }
    void selectTab(const std::string& title) {
        kit::ui::Inspector in(host->graphPtr());
        click(in.findText(title));
    }

    std::unique_ptr<kit::sim::SimDesktop> desktop;
    std::shared_ptr<kit::sim::SimHotKeyService> keys;
    kit::MemoryDefaults defaults;
    std::shared_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedAccess> access;
    std::shared_ptr<SourceInteractionManager> interaction;
    std::shared_ptr<ScreenCapturePermissionManager> permissionManager;
    std::shared_ptr<HotKeyManager> hotKeyManager;
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::ui::HostingView> host;
    int systemSettingsOpened = 0;
    int welcomeShown = 0;
};

} // namespace kestrow::testing
