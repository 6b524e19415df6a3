/*
 * Draws the glyph by stacking a small pin on a window symbol in a fixed frame, adding a dot when
 * active.
 */
#include "App/WindowPinMenuBarIcon.hpp"

#include "kit/ui/Shape.hpp"
#include "kit/ui/Style.hpp"

namespace kestrow {

using namespace kit::ui;

AnyView WindowPinMenuBarIcon::body() const {
    Views layers{Image("macwindow").font(Font::system(14, Weight::medium)),
                 Image("pin.fill").font(Font::system(7, Weight::bold)).offset(1, 1)};
    if (isActive) {
        // The negative y offset lifts the dot from the bottom trailing corner, where the pin sits.
        layers.push_back(AnyView(Circle()).foregroundStyle(ShapeStyle::primary()).frame(kDotSize, kDotSize).offset(1, -11));
    }
    return ZStack(Alignment::bottomTrailing(), std::move(layers))
        .frame(kWidth, kHeight)
        .foregroundStyle(ShapeStyle::primary());
}

} // namespace kestrow
