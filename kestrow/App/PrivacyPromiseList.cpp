/*
 * Builds the framed list from a heading and one row per string in promises, giving the whole stack
 * a fixed maximum width, a material background and a thin border of the same corner radius.
 */
#include "App/PrivacyPromiseList.hpp"

namespace kestrow {

using namespace kit::ui;

AnyView PrivacyPromiseList::body() const {
    // Each promise's own text serves as its row id, so the strings should be distinct: two equal
    // promises would share one id.
    AnyView rows = ForEach<std::string>(
        promises, [](const std::string& p) { return p; },
        [](const std::string& p) {
            return HStack(VerticalAlignment::center, 5,
                          {Image("checkmark.circle.fill").foregroundStyle(colors::green), TextVerbatim(p)})
                .font(Font::callout())
                .foregroundStyle(ShapeStyle::secondary())
                .tint(colors::green);
        });
    FrameLimits width;
    width.maxWidth = 380;
    width.alignment = Alignment::leading();
    kit::EdgeInsets insets{13, 16, 13, 16};
    return VStack(HorizontalAlignment::leading, 8, {Text("Kestrow does not:").font(Font::headline()), rows})
        .padding(insets)
        .frame(width)
        .background(ShapeStyle::of(Material::thin), RoundedRectangle(13, CornerStyle::continuous))
        .overlay(RoundedRectangle(13, CornerStyle::continuous).stroke(colors::separator.multipliedAlpha(0.55), 0.5))
        .accessibilityElement(Accessibility::Children::contain);
}

} // namespace kestrow
