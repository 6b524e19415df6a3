/*
 * Fills the view with a flat colour chosen by its material; nothing behind the view is sampled or
 * blurred. Changing the material just requests a redraw, and draw looks the colour up again.
 */
#include "kit/app/VisualEffectView.hpp"

namespace kit {

VisualEffectView::VisualEffectView(Rect frame) : View(frame) {}

void VisualEffectView::setMaterial(Material m) {
    material_ = m;
    setNeedsDisplay();
}

Color VisualEffectView::tint(Material m) {
    switch (m) {
    case Material::popover: return Color::white(0.97, 0.94);
    case Material::headerView: return Color::white(0.93, 0.92);
    case Material::menu: return Color::white(0.96, 0.94);
    case Material::hudWindow: return Color::white(0.12, 0.85);
    case Material::titlebar: return Color::white(0.91, 0.95);
    case Material::selection: return Color::rgba(0.0, 0.478, 1.0, 0.3);
    case Material::sidebar: return Color::white(0.92, 0.9);
    case Material::sheet:
    case Material::windowBackground: return Color::white(0.93, 1);
    }
    // The switch has no default, so a compiler can warn about an unlisted material; a value that
    // matches no case ends here.
    return Color::white(0.93);
}

void VisualEffectView::draw(cairo_t* cr) {
    Color c = tint(material_);
    // This can create the layer if the view wants one; otherwise it yields null.
    auto* l = layer();
    // A rounded layer clips already; without one the fill rounds its own corners.
    addRoundedRect(cr, bounds(), l ? l->cornerRadius() : 0, l ? l->cornerCurve() : CornerCurve::circular);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_fill(cr);
}

} // namespace kit
