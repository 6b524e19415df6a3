/*
 * Keeps the process-wide list of event handlers and registered hot keys, and carries a key press
 * from the backend to the handlers. A press enters at deliverHotKeyPress(), is matched to a hot
 * key by key code and modifiers, becomes an event holding that key's id, and goes through
 * sendEventToApplication(). Installing, registering, removing and delivering all assert the main
 * thread, since the shared registry has no lock.
 */
#include "kit/hotkey/HotKeyService.hpp"

#include "kit/app/Alert.hpp"
#include "kit/backend/HotKeyBackend.hpp"
#include "kit/base/MainThread.hpp"

#include <algorithm>

namespace kit {

class EventTarget {};

namespace {

struct Handler {
    std::uint64_t id;
    EventHandlerFunction function;
    std::vector<HotKeyEventType> types;
    void* userData;
};

struct HotKey {
    std::uint64_t id;
    RegisteredHotKey key;
};

struct Registry {
    std::vector<Handler> handlers;  // installation order
    std::vector<HotKey> hotKeys;    // registration order
    // Handlers and hot keys draw from this one counter, so no two entries share an id; it starts
    // at 1, which leaves 0 matching nothing.
    std::uint64_t nextID = 1;
};

Registry& registry() {
    static Registry r;
    return r;
}

EventTarget gApplicationTarget;

} // namespace

EventTargetRef applicationEventTarget() { return &gApplicationTarget; }

EventStatus installEventHandler(EventTargetRef target, EventHandlerFunction handler,
                                const std::vector<HotKeyEventType>& types, void* userData, EventHandlerRef* outRef) {
    assertMainThread();
    if (target != &gApplicationTarget || !handler) return event_status::invalidParameter;
    auto& r = registry();
    // The backend listens only while a handler exists: the first install starts it and removing
    // the last one stops it. If starting fails, nothing has been stored yet.
    if (r.handlers.empty()) {
        EventStatus status = backend::currentHotKeyBackend().startReceivingHotKeys();
        if (status != event_status::ok) return status;
    }
    std::uint64_t id = r.nextID++;
    r.handlers.push_back({id, handler, types, userData});
    if (outRef) *outRef = EventHandlerRef{id};
    return event_status::ok;
}

EventStatus removeEventHandler(EventHandlerRef handler) {
    assertMainThread();
    auto& r = registry();
    auto it = std::find_if(r.handlers.begin(), r.handlers.end(), [&](const Handler& h) { return h.id == handler.value; });
    if (it == r.handlers.end()) return event_status::invalidParameter;
    r.handlers.erase(it);
    if (r.handlers.empty()) backend::currentHotKeyBackend().stopReceivingHotKeys();
    return event_status::ok;
}

EventStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id,
                                EventTargetRef target, std::uint32_t, HotKeyRef* outRef) {
    assertMainThread();
    if (target != &gApplicationTarget) return event_status::invalidParameter;
    auto& r = registry();
    // The combination alone decides a clash; the same keys under a different HotKeyID are still
    // refused, before the backend is asked.
    bool ours = std::any_of(r.hotKeys.begin(), r.hotKeys.end(), [&](const HotKey& h) {
        return h.key.keyCode == keyCode && h.key.modifiers == modifiers;
    });
    if (ours) return event_status::hotKeyExists;
    // Grab first, record after: a refused grab leaves no entry behind.
    EventStatus status = backend::currentHotKeyBackend().grab(keyCode, modifiers);
    if (status != event_status::ok) return status;
    std::uint64_t handle = r.nextID++;
    r.hotKeys.push_back({handle, {keyCode, modifiers, id}});
    if (outRef) *outRef = HotKeyRef{handle};
    return event_status::ok;
}

EventStatus unregisterEventHotKey(HotKeyRef hotKey) {
    assertMainThread();
    auto& r = registry();
    auto it = std::find_if(r.hotKeys.begin(), r.hotKeys.end(), [&](const HotKey& h) { return h.id == hotKey.value; });
    if (it == r.hotKeys.end()) return event_status::hotKeyInvalid;
    // Copied because erase() invalidates the iterator, and ungrab() still needs the key code and
    // modifiers.
    RegisteredHotKey key = it->key;
    r.hotKeys.erase(it);
    backend::currentHotKeyBackend().ungrab(key.keyCode, key.modifiers);
    return event_status::ok;
}

EventStatus sendEventToApplication(const HotKeyEvent& event) {
    assertMainThread();
    // A handler may remove handlers (itself included) while the event is on its way.
    std::vector<Handler> handlers = registry().handlers;
    // Newest handler first. With A installed before B, B is asked first, and A sees the event only
    // if B returns notHandled; any other status ends the walk and is returned.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        bool wants = std::any_of(it->types.begin(), it->types.end(), [&](const HotKeyEventType& t) {
            return t.eventClass == event.eventClass() && t.eventKind == event.eventKind();
        });
        if (!wants) continue;
        // The loop runs over a copy, so each id is looked up again in the live list. A handler
        // removed by an earlier one is skipped, and one installed during delivery waits for the
        // next event.
        const auto& live = registry().handlers;
        bool stillInstalled =
            std::any_of(live.begin(), live.end(), [&](const Handler& h) { return h.id == it->id; });
        if (!stillInstalled) continue;
        EventStatus status = it->function(&event, it->userData);
        if (status != event_status::notHandled) return status;
    }
    return event_status::notHandled;
}

std::vector<RegisteredHotKey> registeredHotKeys() {
    std::vector<RegisteredHotKey> out;
    for (const auto& h : registry().hotKeys) out.push_back(h.key);
    return out;
}

std::size_t installedEventHandlerCount() { return registry().handlers.size(); }

namespace backend {

// An empty result means no event was sent, because an alert is running or the combination is not
// registered; notHandled means it was sent and no handler took it.
std::optional<EventStatus> deliverHotKeyPress(std::uint32_t keyCode, std::uint32_t modifiers) {
    assertMainThread();
    if (Alert::isRunningModal()) return std::nullopt;
    const auto& keys = registry().hotKeys;
    auto it = std::find_if(keys.begin(), keys.end(), [&](const HotKey& h) {
        return h.key.keyCode == keyCode && h.key.modifiers == modifiers;
    });
    if (it == keys.end()) return std::nullopt;
    // The event owns a copy of the id, so a handler may unregister this very hot key while
    // handling it.
    return sendEventToApplication(HotKeyEvent::pressed(it->key.id));
}

// nextID keeps counting, so a reference held from before the reset cannot match a later entry.
void resetHotKeys() {
    auto& r = registry();
    r.handlers.clear();
    r.hotKeys.clear();
}

} // namespace backend

} // namespace kit
