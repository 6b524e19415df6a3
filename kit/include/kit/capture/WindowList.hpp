#pragma once
// The on-screen window list: one entry per window, front to back, each field optional and
// typed as the window server reports it. A field may be missing or of an unexpected type;
// readers answer none unless it has the type they ask for.

#include "kit/base/Geometry.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit {

// A rectangle as a dictionary of "X", "Y", "Width" and "Height" (any may be missing).
using WindowBoundsDictionary = std::map<std::string, double>;

// One reported value: an integer, a floating-point number, a flag, a text or a bounds
// dictionary.
using WindowInfoValue = std::variant<std::int64_t, double, bool, std::string, WindowBoundsDictionary>;

struct WindowListEntry {
    std::optional<WindowInfoValue> ownerPID;
    std::optional<WindowInfoValue> layer;
    std::optional<WindowInfoValue> alpha;
    std::optional<WindowInfoValue> number;
    std::optional<WindowInfoValue> bounds;
    std::optional<WindowInfoValue> ownerName;
    std::optional<WindowInfoValue> name;
    std::optional<WindowInfoValue> isOnScreen;

    // Integers: an integer, or a floating-point value that is a whole number.
    static std::optional<std::int64_t> asInteger(const std::optional<WindowInfoValue>& v);
    // Numbers: an integer or a floating-point value.
    static std::optional<double> asNumber(const std::optional<WindowInfoValue>& v);
    static std::optional<std::string> asText(const std::optional<WindowInfoValue>& v);
    // A bounds dictionary with all four keys, as the window server reports it (y measured
    // down from the top of the primary screen).
    static std::optional<Rect> asRect(const std::optional<WindowInfoValue>& v);

    static WindowBoundsDictionary boundsDictionary(Rect r) {
        return {{"X", r.origin.x}, {"Y", r.origin.y}, {"Width", r.size.width}, {"Height", r.size.height}};
    }

    bool operator==(const WindowListEntry&) const = default;
};

// On-screen windows, desktop elements excluded, front to back; none when the window
// server gives no list.
std::optional<std::vector<WindowListEntry>> copyOnScreenWindowList();

} // namespace kit
