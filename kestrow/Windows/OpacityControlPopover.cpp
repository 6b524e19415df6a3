/*
 * Builds the popover around one piece of state that starts at the clamped initial opacity. Preset
 * buttons and the slider both write through setOpacity(), which clamps, stores and then reports,
 * so the shown percent, the highlighted preset and the caller agree on one value.
 */
#include "Windows/OpacityControlPopover.hpp"

#include "Models/PinSession.hpp"
#include "kit/foundation/Text.hpp"
#include "kit/ui/Controls.hpp"

#include <cmath>
#include <string>

namespace kestrow {

using namespace kit::ui;

OpacityControlPopover::OpacityControlPopover(double initialOpacity, std::function<void(double)> onOpacityChange)
    : onOpacityChange(std::move(onOpacityChange)), initialOpacity_(PinSession::clampedOpacity(initialOpacity)) {}

// The callback gets the value read back from the state, so it receives the clamped number and not
// the raw request; an empty callback is skipped.
void OpacityControlPopover::setOpacity(const State<double>& opacity, const std::function<void(double)>& onChange, double value) {
    opacity.set(PinSession::clampedOpacity(value));
    if (onChange) onChange(opacity.get());
}

AnyView OpacityControlPopover::body(Scope& scope) const {
    auto opacity = scope.state(initialOpacity_);
    auto onChange = onOpacityChange;
    double current = opacity.get();
    int percent = static_cast<int>(current * 100);

    Views presets;
    for (double p : PinSession::opacityPresets) {
        // The tolerance is half a percent: for p = 0.75 a current value of 0.753 highlights the
        // button, 0.757 does not.
        bool highlighted = std::abs(current - p) < 0.005;
        presets.push_back(Button(std::to_string(static_cast<int>(p * 100)) + "%", [opacity, onChange, p] { setOpacity(opacity, onChange, p); })
                              .buttonStyle(ButtonStyle::bordered)
                              .tint(highlighted ? std::optional<kit::Color>(colors::accent) : std::nullopt));
    }
    // Both lambdas hold copies of the state handle and the callback, not this, so they do not
    // depend on the popover value outliving body().
    Binding<double> slider([opacity] { return opacity.get(); }, [opacity, onChange](const double& v) { setOpacity(opacity, onChange, v); });
    return VStack(HorizontalAlignment::leading, 12,
                  {HStack({Label("Opacity", "circle.lefthalf.filled").font(Font::headline()), Spacer(),
                           TextVerbatim(kit::percentString(current)).monospacedDigit().foregroundStyle(ShapeStyle::secondary())}),
                   HStack(VerticalAlignment::center, 6, presets),
                   Slider(slider, 0.25, 1.0)
                       .accessibilityLabel("Continuous opacity")
                       .accessibilityValue(std::to_string(percent) + " percent")})
        .padding(14)
        .frame(270, std::nullopt);
}

} // namespace kestrow
