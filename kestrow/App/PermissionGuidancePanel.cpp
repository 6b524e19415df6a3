/*
 * Creates the panel and sets its window behaviour before handing it to the caller. One size goes
 * to the initial rectangle, the hosting view and the content limits, so the three have to change
 * together.
 */
#include "App/PermissionGuidancePanel.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/ui/HostingView.hpp"

namespace kestrow {

PermissionGuidancePanel::PermissionGuidancePanel(kit::Rect contentRect, kit::StyleMask style) : kit::Panel(contentRect, style) {
    kit::assertMainThread();
}

bool PermissionGuidancePanel::canBecomeMain() const {
    kit::assertMainThread();
    return false;
}

std::shared_ptr<PermissionGuidancePanel> PermissionGuidancePanel::make(const std::string& title, kit::Size size,
                                                                       kit::ui::AnyView rootView, kit::AnimationBehavior animation) {
    auto panel = kit::Window::make<PermissionGuidancePanel>(kit::Rect{0, 0, size.width, size.height}, panelStyle);
    panel->setTitle(title);
    panel->setTitleVisibility(kit::TitleVisibility::hidden);
    panel->setTitlebarAppearsTransparent(true);
    panel->setMovableByWindowBackground(false);
    // The shared pointers own the panel, so closing it must not release it as well.
    panel->setReleasedWhenClosed(false);
    panel->setFloatingPanel(true);
    panel->setBecomesKeyOnlyIfNeeded(true);
    // Keeps the guidance on screen while the user works in another application.
    panel->setHidesOnDeactivate(false);
    panel->setAnimationBehavior(animation);
    // After setFloatingPanel, which leaves the panel at the floating level.
    panel->setLevel(kit::window_level::modalPanel);
    panel->setCollectionBehavior(kit::collection_behavior::moveToActiveSpace);
    panel->setContentView(std::make_shared<kit::ui::HostingView>(std::move(rootView), kit::Rect{0, 0, size.width, size.height}));
    // With minimum and maximum both equal to the size, the content has no range left to be resized
    // in.
    panel->setContentSize(size);
    panel->setContentMinSize(size);
    panel->setContentMaxSize(size);
    return panel;
}

} // namespace kestrow
