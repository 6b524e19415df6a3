#pragma once
// A push button: a title in a rounded bezel that runs its action when clicked while
// enabled. Subclasses may make themselves their own target.

#include "kit/app/Font.hpp"
#include "kit/app/View.hpp"

#include <functional>
#include <string>

namespace kit {

enum class BezelStyle { push, rounded, inline_, recessed };
enum class ControlSize { mini, small, regular, large };

class Button : public View {
public:
    explicit Button(Rect frame = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    BezelStyle bezelStyle() const { return bezelStyle_; }
    void setBezelStyle(BezelStyle s);
    ControlSize controlSize() const { return controlSize_; }
    void setControlSize(ControlSize s);
    bool isBordered() const { return bordered_; }
    void setBordered(bool b);
    bool isHighlighted() const { return highlighted_; }

    // The action a click runs (the target-action pair of the button).
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool hasAction() const { return static_cast<bool>(action_); }
    // Runs the action as a click would: only while enabled and shown.
    void performClick();

    bool isFlipped() const override { return true; }
    std::optional<Size> intrinsicContentSize() const override;
    void draw(cairo_t* cr) override;
    void mouseDown(const Event& e) override;
    void mouseDragged(const Event& e) override;
    void mouseUp(const Event& e) override;
    bool acceptsFirstMouse(const Event&) const override { return true; }

    Font font() const;

private:
    std::string title_;
    bool enabled_ = true;
    BezelStyle bezelStyle_ = BezelStyle::push;
    ControlSize controlSize_ = ControlSize::regular;
    bool bordered_ = true;
    bool highlighted_ = false;
    std::function<void()> action_;
};

} // namespace kit
