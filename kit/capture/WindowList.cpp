/*
 * Reads loosely typed window properties as integers, numbers, text or rectangles, and fetches the
 * on-screen list from the backend. A missing value or a wrong type gives an empty optional, not an
 * error.
 */
#include "kit/capture/WindowList.hpp"

#include "kit/backend/Backend.hpp"

#include <cmath>

namespace kit {

std::optional<std::int64_t> WindowListEntry::asInteger(const std::optional<WindowInfoValue>& v) {
    if (!v) return std::nullopt;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return *i;
    // A double counts as an integer only when it is finite and whole: 2.0 gives 2, while 2.5 gives
    // nothing.
    if (auto* d = std::get_if<double>(&*v); d && std::isfinite(*d) && std::floor(*d) == *d) {
        return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

// Accepts both numeric types; numbers written as text are not parsed.
std::optional<double> WindowListEntry::asNumber(const std::optional<WindowInfoValue>& v) {
    if (!v) return std::nullopt;
    if (auto* i = std::get_if<std::int64_t>(&*v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&*v)) return *d;
    return std::nullopt;
}

std::optional<std::string> WindowListEntry::asText(const std::optional<WindowInfoValue>& v) {
    if (!v) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&*v)) return *s;
    return std::nullopt;
}

std::optional<Rect> WindowListEntry::asRect(const std::optional<WindowInfoValue>& v) {
    if (!v) return std::nullopt;
    auto* d = std::get_if<WindowBoundsDictionary>(&*v);
    if (!d) return std::nullopt;
    auto get = [d](const char* key) -> std::optional<double> {
        auto it = d->find(key);
        if (it == d->end()) return std::nullopt;
        return it->second;
    };
    auto x = get("X"), y = get("Y"), w = get("Width"), h = get("Height");
    // A rectangle needs all four entries, since a partial one would place or size the window
    // wrongly.
    if (!x || !y || !w || !h) return std::nullopt;
    return Rect{*x, *y, *w, *h};
}

std::optional<std::vector<WindowListEntry>> copyOnScreenWindowList() {
    return backend::current().onScreenWindowList();
}

} // namespace kit
