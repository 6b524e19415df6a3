#pragma once
// The borderless panel a pin's control shelf lives in: it can take key focus for its
// controls but never becomes the main window.

#include "kit/app/Panel.hpp"

namespace kestrow {

class PinnedControlShelfPanel : public kit::Panel {
public:
    static constexpr kit::Size kDefaultSize{380, 48};

    // A hidden shelf panel (alpha 0) with the shelf's settings and `contentView`.
    static std::shared_ptr<PinnedControlShelfPanel> make();
    PinnedControlShelfPanel();

    void applySettings(std::shared_ptr<kit::View> contentView);

    bool canBecomeKey() const override { return true; }
    bool canBecomeMain() const override { return false; }
};

} // namespace kestrow
