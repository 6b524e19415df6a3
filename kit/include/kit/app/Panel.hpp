#pragma once
// A panel: an auxiliary window. Floating panels sit at the floating level.

#include "kit/app/Window.hpp"

namespace kit {

class Panel : public Window {
public:
    static std::shared_ptr<Panel> make(Rect contentRect, StyleMask style) {
        return Window::make<Panel>(contentRect, style);
    }
    Panel(Rect contentRect, StyleMask style) : Window(contentRect, style) {}

    bool isPanel() const override { return true; }
    bool isFloatingPanel() const { return floatingPanel_; }
    // Also sets the level: floating when on, normal when off.
    void setFloatingPanel(bool floating);
    bool canBecomeMain() const override { return false; }

private:
    bool floatingPanel_ = false;
};

} // namespace kit
