#pragma once
// Values that flow from a view to everything inside it: the text and control settings the
// modifiers set, and the system settings (Reduce Motion) and actions the host provides.

#include "kit/ui/Style.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kit::ui {

enum class ControlSize { mini, small, regular, large };
enum class ButtonStyle { automatic, plain, bordered, borderedProminent, borderless };
enum class Axis { horizontal, vertical };

struct EnvironmentValues {
    // System settings.
    bool accessibilityReduceMotion = false;
    std::function<void()> openSettings;

    // Text.
    Font font = Font::body();
    std::optional<Weight> fontWeight;
    Color foreground = colors::label;
    std::optional<ShapeStyle> foregroundStyle;  // a style other than a plain colour level
    int foregroundLevel = 0;                    // hierarchical level already applied
    std::optional<int> lineLimit;
    TextAlignment multilineTextAlignment = TextAlignment::leading;
    bool monospacedDigit = false;
    double tracking = 0;

    // Controls.
    ControlSize controlSize = ControlSize::regular;
    ButtonStyle buttonStyle = ButtonStyle::automatic;
    std::optional<Color> tint;
    bool isEnabled = true;
    // The keyboard shortcut the next button inside takes ("" for none).
    std::string shortcutKey;
    unsigned shortcutModifiers = 0;

    // Layout: the axis of the enclosing stack (dividers and spacers follow it).
    std::optional<Axis> stackAxis;

    Font resolvedFont() const { return fontWeight ? font.weighted(*fontWeight) : font; }
};

} // namespace kit::ui
