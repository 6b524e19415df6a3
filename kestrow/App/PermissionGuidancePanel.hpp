#pragma once
// The fixed-size panel of the onboarding and screen-access windows: above the pins, never
// the main window, and it does not activate the application when clicked.

#include "kit/app/Panel.hpp"
#include "kit/ui/View.hpp"

#include <memory>
#include <string>

namespace kestrow {

class PermissionGuidancePanel final : public kit::Panel {
public:
    PermissionGuidancePanel(kit::Rect contentRect, kit::StyleMask style);

    bool canBecomeMain() const override;

    bool becomesKeyOnlyIfNeeded() const { return becomesKeyOnlyIfNeeded_; }
    void setBecomesKeyOnlyIfNeeded(bool v) { becomesKeyOnlyIfNeeded_ = v; }

    // Titled, closable, non-activating, content under the title bar: no minimise, no resize.
    static constexpr kit::StyleMask panelStyle = 0x8083;

    // A configured, hidden panel of `size` hosting `rootView`.
    static std::shared_ptr<PermissionGuidancePanel> make(const std::string& title, kit::Size size, kit::ui::AnyView rootView,
                                                         kit::AnimationBehavior animation);

private:
    bool becomesKeyOnlyIfNeeded_ = false;
};

} // namespace kestrow
