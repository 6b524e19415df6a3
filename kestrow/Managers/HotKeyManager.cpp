/*
 * Connects one system hot key to the onPinRequested callback and keeps it in step with the stored
 * preference. make builds the manager and subscribes it to the setting; start then installs the
 * event handler and registers the key. A press arrives in the static handleHotKeyEvent, which
 * finds the manager through the user data pointer and calls performPinShortcut. A changed
 * preference goes through applyPinShortcut, which swaps the registration while the handler stays
 * installed.
 */
#include "Managers/HotKeyManager.hpp"

#include "Managers/SettingsStore.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/dispatch/Task.hpp"

namespace kestrow {

std::shared_ptr<HotKeyManager> HotKeyManager::make(SettingsStore* settingsStore, bool registersGlobalShortcuts) {
    auto manager = std::make_shared<HotKeyManager>(Token{}, settingsStore, registersGlobalShortcuts);
    if (settingsStore) {
        // The manager owns the subscription, so a strong pointer in the closure would keep the
        // manager alive for good. The first delivery is dropped because the constructor has
        // already read the current value.
        std::weak_ptr<HotKeyManager> weak = manager;
        // Applied on a later turn, not inside the preference's write.
        manager->shortcutPreferenceSubscription_ =
            settingsStore->globalShortcut().publisher().dropFirst().sink([weak](const GlobalShortcutPreference& p) {
                kit::assertMainThread();
                kit::Task<>::run([weak, p]() -> kit::Async<void> {
                    // The manager may be gone by the time the task runs; the change is then
                    // ignored.
                    if (auto self = weak.lock()) self->applyPinShortcut(p);
                    co_return;
                });
            });
    }
    return manager;
}

HotKeyManager::HotKeyManager(Token, SettingsStore* settingsStore, bool registersGlobalShortcuts)
    : pinShortcut_(*this, Shortcut(settingsStore ? settingsStore->globalShortcut().get()
                                                 : GlobalShortcutPreference::optionShiftP)),
      isRegistered_(*this, false),
      registersGlobalShortcuts_(registersGlobalShortcuts) {
    kit::assertMainThread();
}

// Members are destroyed in reverse order of declaration, so the preference subscription ends
// before the system handles are released.
HotKeyManager::~HotKeyManager() = default;

void HotKeyManager::start() {
    kit::assertMainThread();
    // The stored handler reference marks a finished installation, so further calls do nothing. If
    // installing failed it is still empty, and a later call tries again.
    if (registersGlobalShortcuts_ && !resources_.eventHandlerReference) installGlobalShortcuts();
}

void HotKeyManager::performPinShortcut() {
    kit::assertMainThread();
    if (onPinRequested) onPinRequested();
}

void HotKeyManager::installGlobalShortcuts() {
    kit::EventHandlerRef handler;
    // The manager outlives the handler: its resources remove it.
    kit::EventStatus status = kit::installEventHandler(kit::applicationEventTarget(), &HotKeyManager::handleHotKeyEvent,
                                                       {kHandledEventType}, this, &handler);
    if (status != kit::event_status::ok) return;
    resources_.eventHandlerReference = handler;
    registerPinShortcut();
}

void HotKeyManager::registerPinShortcut() {
    const Shortcut& shortcut = pinShortcut_.get();
    kit::HotKeyRef hotKey;
    kit::EventStatus status =
        kit::registerEventHotKey(shortcut.keyCode, shortcut.carbonModifiers, {kHotKeySignature, kPinHotKeyID},
                                 kit::applicationEventTarget(), 0, &hotKey);
    if (status == kit::event_status::ok) {
        resources_.pinHotKeyReference = hotKey;
    } else {
        resources_.pinHotKeyReference.reset();
    }
    // A refused combination is published as false, but the handler stays installed, so another
    // preference can still be registered later.
    isRegistered_ = status == kit::event_status::ok;
}

void HotKeyManager::applyPinShortcut(GlobalShortcutPreference preference) {
    kit::assertMainThread();
    Shortcut next(preference);
    // An unchanged shortcut returns before the working registration is torn down.
    if (next == pinShortcut_.get()) return;
    // The old key is released before its reference is overwritten, or it would stay registered
    // with nothing left to unregister it.
    if (resources_.pinHotKeyReference) {
        kit::unregisterEventHotKey(*resources_.pinHotKeyReference);
        resources_.pinHotKeyReference.reset();
    }
    isRegistered_ = false;
    pinShortcut_ = next;
    // Before start only the published shortcut changes, and start later registers that one.
    if (registersGlobalShortcuts_ && resources_.eventHandlerReference) registerPinShortcut();
}

kit::EventStatus HotKeyManager::handleHotKeyEvent(const kit::HotKeyEvent* event, void* userData) {
    if (!event || !userData) return kEventNotHandled;
    kit::HotKeyID id;
    kit::EventStatus status = kit::getEventParameter(event, kit::kDirectObjectParameter, kit::kHotKeyIDType, nullptr,
                                                     sizeof id, nullptr, &id);
    // Events that carry another signature or id are reported as not handled.
    if (status != kit::event_status::ok || id.signature != kHotKeySignature) return kEventNotHandled;
    if (id.id != kPinHotKeyID) return kEventNotHandled;
    static_cast<HotKeyManager*>(userData)->performPinShortcut();
    // Reported as handled even when no onPinRequested callback is set.
    return kHandled;
}

} // namespace kestrow
