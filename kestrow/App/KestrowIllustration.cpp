/*
 * Composes the drawing from nested shapes and drives its two endless animations from two state
 * flags. Both flags start false, so the first build shows the resting pose; appearing sets them,
 * and the rebuild gives each animation a changed value to run on. Reduce Motion masks the flags
 * during the build and also withholds the animations, so the picture is already still before the
 * flags themselves are cleared.
 */
#include "App/KestrowIllustration.hpp"

namespace kestrow {

using namespace kit::ui;

namespace {

AnyView backWindow() {
    auto dot = [](kit::Color c) { return Circle().fill(c); };
    AnyView titleRow = HStack(VerticalAlignment::center, 6,
                              {dot(colors::red.multipliedAlpha(0.75)), dot(colors::yellow.multipliedAlpha(0.75)),
                               dot(colors::green.multipliedAlpha(0.7)), Spacer()})
                           .frame(std::nullopt, 27)
                           .padding(Edges::horizontal(), 12);
    auto bar = [](double width, double opacity) {
        return RoundedRectangle(3, CornerStyle::continuous).fill(ShapeStyle::secondary().withOpacity(opacity)).frame(width, 6);
    };
    // The title row takes 27 from the top and this block 101 from the bottom, together 128 of the
    // window's 132, so the two overlays do not overlap.
    AnyView content = HStack(VerticalAlignment::center, 10,
                             {RoundedRectangle(6, CornerStyle::continuous).fill(ShapeStyle::secondary().withOpacity(0.09)).frame(42, std::nullopt),
                              VStack(HorizontalAlignment::leading, 9, {bar(100, 0.2), bar(82, 0.14), bar(110, 0.1)})})
                          .padding(13)
                          .frame(std::nullopt, 101);
    auto shape = RoundedRectangle(18, CornerStyle::continuous);
    return shape.fill(ShapeStyle::of(Material::thin))
        .overlay(shape.stroke(colors::separator.multipliedAlpha(0.65), 0.7))
        .overlay(titleRow, Alignment::top())
        .overlay(content, Alignment::bottom())
        .frame(224, 132)
        .shadow(colors::black.multipliedAlpha(0.1), 15, 0, 8);
}

AnyView liveBadge(bool pulsing, bool reduceMotion) {
    std::optional<Animation> pulse;
    if (!reduceMotion) pulse = Animation::easeOut(KestrowIllustration::pulsePeriod).repeatForever(false);
    // The ring grows from 0.8 to 2.2 times its size of 7, about 5.6 to 15.4, while its opacity
    // falls from 0.65 to 0. It is invisible when the cycle starts over, so the jump back to the
    // small size does not show.
    AnyView ring = Circle()
                       .fill(colors::red.multipliedAlpha(0.45))
                       .frame(7, 7)
                       .scaleEffect(pulsing ? 2.2 : 0.8)
                       .opacity(pulsing ? 0 : 0.65)
                       .animation(pulse, pulsing);
    return HStack(VerticalAlignment::center, 4, {ZStack({ring, Circle().fill(colors::red).frame(5, 5)}), Text("LIVE")})
        .font(Font::system(8, Weight::bold))
        .foregroundStyle(colors::red);
}

AnyView frontWindow(bool floating, bool pulsing, bool reduceMotion) {
    auto shape = RoundedRectangle(12, CornerStyle::continuous);
    auto gradient = ShapeStyle::linearGradient({{colors::blue.multipliedAlpha(0.24), 0}, {colors::indigo.multipliedAlpha(0.1), 0.5}, {colors::clear, 1}},
                                               UnitPoint::topLeading(), UnitPoint::bottomTrailing());
    Views bars;
    // The stack aligns these at the bottom, so the differing heights rise from one baseline like a
    // level meter.
    for (double h : {15.0, 27.0, 20.0, 34.0, 24.0})
        bars.push_back(Capsule(CornerStyle::continuous).fill(colors::white.multipliedAlpha(0.68)).frame(5, h));
    AnyView levels = HStack(VerticalAlignment::bottom, 4, bars).padding(Edges::of(Edge::top), 14);
    AnyView pin = Image("pin.fill").font(Font::system(9, Weight::semibold)).foregroundStyle(ShapeStyle::primary().withOpacity(0.8));
    // The blue shadow follows the bob: in the raised pose it is stronger, wider and further down
    // (radius 22, offset 12) than at rest (15 and 8), which suggests height. The black one stays
    // constant.
    return shape.fill(ShapeStyle::of(Material::regular))
        .overlay(shape.fill(gradient).clipShape(shape))
        .overlay(shape.stroke(colors::white.multipliedAlpha(0.2), 0.7))
        .overlay(levels)
        .overlay(liveBadge(pulsing, reduceMotion).padding(9), Alignment::topLeading())
        .overlay(pin.padding(9), Alignment::topTrailing())
        .frame(126, 80)
        .shadow(colors::blue.multipliedAlpha(floating ? 0.24 : 0.16), floating ? 22 : 15, 0, floating ? 12 : 8)
        .shadow(colors::black.multipliedAlpha(0.18), 14, 0, 8);
}

} // namespace

AnyView KestrowIllustration::body(Scope& scope) const {
    auto isFloating = scope.state(false);
    auto isPulsing = scope.state(false);
    const bool reduceMotion = scope.environment().accessibilityReduceMotion;
    const bool floating = isFloating.get() && !reduceMotion;
    const bool pulsing = isPulsing.get() && !reduceMotion;

    std::optional<Animation> bob;
    if (!reduceMotion) bob = Animation::easeInOut(floatPeriod).repeatForever(true);
    // The vertical offset moves between 34 at rest and 24 when floating, so the pin rises by 10
    // and sinks back, taking floatPeriod for each direction.
    AnyView pin = frontWindow(floating, pulsing, reduceMotion).offset(72, floating ? 24 : 34).animation(bob, floating);

    return ZStack({backWindow(), pin})
        .onAppear([isFloating, isPulsing, reduceMotion] {
            if (reduceMotion) return;
            isFloating.set(true);
            isPulsing.set(true);
        })
        .onChange<bool>(reduceMotion, [isFloating, isPulsing](const bool&, const bool& now) {
            // Only switching the setting on needs work here: both flags return to the resting
            // pose.
            if (!now) return;
            // Stopping is immediate: no animation carries these changes.
            withAnimation(std::nullopt, [&] {
                isFloating.set(false);
                isPulsing.set(false);
            });
        });
}

} // namespace kestrow
