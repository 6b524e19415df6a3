/*
 * Layers two radial glows, blue from the top right and indigo from the bottom left, over the
 * window colour, and keeps the result out of hit testing and accessibility.
 */
#include "App/WelcomeBackdrop.hpp"

namespace kestrow {

using namespace kit::ui;

AnyView WelcomeBackdrop::body() const {
    auto glow = [](kit::Color color, UnitPoint center, double endRadius) {
        return Rectangle().fill(ShapeStyle::radialGradient({{color, 0}, {colors::clear, 1}}, center, 10, endRadius));
    };
    return ZStack({ColorView(colors::windowBackground), glow(colors::blue.multipliedAlpha(0.14), UnitPoint::topTrailing(), 380),
                   glow(colors::indigo.multipliedAlpha(0.08), UnitPoint::bottomLeading(), 330)})
        .ignoresSafeArea()
        .allowsHitTesting(false)
        .accessibilityHidden();
}

} // namespace kestrow
