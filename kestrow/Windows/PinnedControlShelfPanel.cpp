/*
 * Creates the borderless, non-activating shelf panel and sets it up in a separate step,
 * applySettings(), which the owner calls once it has a content view.
 */
#include "Windows/PinnedControlShelfPanel.hpp"

namespace kestrow {

std::shared_ptr<PinnedControlShelfPanel> PinnedControlShelfPanel::make() {
    return kit::Window::make<PinnedControlShelfPanel>();
}

PinnedControlShelfPanel::PinnedControlShelfPanel()
    : Panel({{0, 0}, kDefaultSize}, kit::style_mask::borderless | kit::style_mask::nonactivatingPanel) {}

void PinnedControlShelfPanel::applySettings(std::shared_ptr<kit::View> contentView) {
    // The shared_ptr owns the panel, so closing must not release it as well.
    setReleasedWhenClosed(false);
    setLevel(kit::window_level::floating);
    setCollectionBehavior(kit::collection_behavior::canJoinAllSpaces | kit::collection_behavior::fullScreenAuxiliary);
    setFloatingPanel(true);
    setBecomesKeyOnlyIfNeeded(false);
    setHidesOnDeactivate(false);
    setMovable(false);
    setOpaque(false);
    setBackgroundColor(kit::Color::clear());
    setHasShadow(false);
    setAnimationBehavior(kit::AnimationBehavior::none);
    // The hosting view's hover reports on mouseMoved need these events.
    setAcceptsMouseMovedEvents(true);
    setIgnoresMouseEvents(false);
    setContentView(std::move(contentView));
    // The panel starts fully transparent, so ordering it in does not yet show it.
    setAlphaValue(0);
}

} // namespace kestrow
