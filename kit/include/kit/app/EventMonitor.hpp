#pragma once
// Local event monitors: they see every event for the application's own windows, before the
// window or view does, on the main thread. A handler returns the event to let it through
// (it must pass it on unchanged) or none to swallow it.

#include "kit/app/Event.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace kit {

class EventMonitor {
public:
    using Handler = std::function<std::optional<Event>(const Event&)>;
    using Token = std::uint64_t;

    // Main thread. Returns a token for removeMonitor; never 0.
    static Token addLocalMonitorForEvents(EventMask mask, Handler handler);
    static void removeMonitor(Token token);
    static std::size_t monitorCount();

    // Runs the monitors that match the event, in the order they were added. Returns the
    // event to dispatch, or none when a monitor swallowed it (the kit's dispatch calls this).
    static std::optional<Event> runLocalMonitors(const Event& event);
    // Drops every monitor (a fresh desktop).
    static void removeAll();
};

} // namespace kit
