/*
 * Lays out a permission card as a centred column, where a gap of 18 separates badge, text and
 * controls, and a gap of 9 holds title and message together as one block.
 */
#include "App/PermissionMessage.hpp"

namespace kestrow {

using namespace kit::ui;

// Hidden from accessibility, so whatever the symbol conveys must also be said in the text next to
// it.
AnyView permissionBadge(const std::string& symbol, kit::Color color, double diameter, double symbolSize, double ringOpacity) {
    return ZStack({Circle().fill(ShapeStyle::of(Material::thin)), Circle().stroke(color.multipliedAlpha(ringOpacity), 1),
                   Image(symbol).font(Font::system(symbolSize, Weight::medium)).foregroundStyle(color)})
        .frame(diameter, diameter)
        .shadow(color.multipliedAlpha(0.12), 16, 0, 7)
        .accessibilityHidden();
}

AnyView PermissionMessage::body() const {
    // Limits the width alone. Together with the fixed vertical size, a long message wraps at 390
    // and grows downwards instead of being cut off.
    FrameLimits messageWidth;
    messageWidth.maxWidth = 390;
    return VStack(HorizontalAlignment::center, 18,
                  {permissionBadge(icon, iconColor, 76, 36, 0.22),
                   VStack(HorizontalAlignment::center, 9,
                          {TextVerbatim(title)
                               .font(Font::system(25, Weight::semibold, FontDesign::rounded))
                               .multilineTextAlignment(TextAlignment::center),
                           TextVerbatim(message)
                               .foregroundStyle(ShapeStyle::secondary())
                               .multilineTextAlignment(TextAlignment::center)
                               .fixedSize(false, true)
                               .frame(messageWidth)}),
                   actions});
}

} // namespace kestrow
