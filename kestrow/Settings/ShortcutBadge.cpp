/*
 * Draws the shortcut's name beside a status mark, both taken from values fixed when the badge is
 * made. It observes nothing, so its owner must build a new badge when the registration changes.
 */
#include "Settings/ShortcutBadge.hpp"

#include "kit/base/MainThread.hpp"

#include <string>

namespace kestrow {

using namespace kit::ui;

AnyView ShortcutBadge::body() const {
    kit::assertMainThread();
    std::string name = shortcut.displayName();
    auto mark = Image(isRegistered ? "checkmark.circle.fill" : "exclamationmark.triangle.fill")
                    .foregroundColor(isRegistered ? colors::green : colors::orange)
                    .help(isRegistered ? "Shortcut is active" : "Shortcut could not be registered");
    auto keys = TextVerbatim(name)
                    .transformEnvironment([](EnvironmentValues& e) { e.font.design = FontDesign::monospaced; })
                    .padding(Edges::horizontal(), 8)
                    .padding(Edges::vertical(), 4)
                    .background(ShapeStyle::quaternary(), RoundedRectangle(6, CornerStyle::continuous));
    // Mark and keys are read as one element, and the label puts the status into words because
    // symbol and colour alone would not convey it.
    return HStack(VerticalAlignment::center, 7, {mark, keys})
        .accessibilityElement(Accessibility::Children::combine)
        .accessibilityLabel(name + ", " + (isRegistered ? "active" : "unavailable"));
}

} // namespace kestrow
