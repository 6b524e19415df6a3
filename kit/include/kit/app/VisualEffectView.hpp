#pragma once
// A translucent material background. Without a compositor behind it, it draws the
// material's tint as a plain fill.

#include "kit/app/View.hpp"

namespace kit {

enum class Material { titlebar, selection, menu, popover, sidebar, headerView, sheet, windowBackground, hudWindow };
enum class BlendingMode { behindWindow, withinWindow };
enum class VisualEffectState { followsWindowActiveState, active, inactive };

class VisualEffectView : public View {
public:
    explicit VisualEffectView(Rect frame = {});

    Material material() const { return material_; }
    void setMaterial(Material m);
    BlendingMode blendingMode() const { return blendingMode_; }
    void setBlendingMode(BlendingMode b) { blendingMode_ = b; }
    VisualEffectState state() const { return state_; }
    void setState(VisualEffectState s) { state_ = s; }
    bool isEmphasized() const { return emphasized_; }
    void setEmphasized(bool e) { emphasized_ = e; }

    // The fill the material stands for.
    static Color tint(Material m);

    void draw(cairo_t* cr) override;

private:
    Material material_ = Material::windowBackground;
    BlendingMode blendingMode_ = BlendingMode::behindWindow;
    VisualEffectState state_ = VisualEffectState::followsWindowActiveState;
    bool emphasized_ = false;
};

} // namespace kit
