/*
 * Passes an event through the registered handlers in the order they were added, where each can
 * replace it or swallow it by returning nothing; the token given at registration is the key for
 * removal.
 */
#include "kit/app/EventMonitor.hpp"

#include "kit/base/MainThread.hpp"

#include <map>
#include <memory>

namespace kit {

namespace {
struct Monitor {
    EventMask mask;
    std::shared_ptr<EventMonitor::Handler> handler;
};
std::map<EventMonitor::Token, Monitor> gMonitors;
EventMonitor::Token gNextToken = 1;
} // namespace

EventMonitor::Token EventMonitor::addLocalMonitorForEvents(EventMask mask, Handler handler) {
    assertMainThread();
    auto token = gNextToken++;
    gMonitors.emplace(token, Monitor{mask, std::make_shared<Handler>(std::move(handler))});
    return token;
}

void EventMonitor::removeMonitor(Token token) {
    assertMainThread();
    gMonitors.erase(token);
}

std::size_t EventMonitor::monitorCount() { return gMonitors.size(); }

std::optional<Event> EventMonitor::runLocalMonitors(const Event& event) {
    std::optional<Event> current = event;
    std::vector<Token> tokens;
    // Walking a copy of the tokens lets a handler add or remove monitors during the pass: a
    // removed one is skipped, a new one waits for the next event.
    for (const auto& [t, _] : gMonitors) tokens.push_back(t);
    for (auto t : tokens) {
        auto it = gMonitors.find(t);
        if (it == gMonitors.end()) continue;
        // Tests the type left by earlier handlers, not the one that arrived.
        if (!(it->second.mask & event_mask::of(current->type))) continue;
        auto handler = it->second.handler;  // survives its own removal
        current = (*handler)(*current);
        if (!current) return std::nullopt;
    }
    return current;
}

void EventMonitor::removeAll() { gMonitors.clear(); }

} // namespace kit
