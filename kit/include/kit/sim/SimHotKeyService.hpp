#pragma once
// The simulated desktop's hot keys: it keeps the combinations the application grabbed, lets
// a test mark combinations as held by another application and make the next handler
// installation fail, presses keys, and sends hot-key events of any signature and id.
// Installing it (and uninstalling it) forgets every kit handler and registration.

#include "kit/backend/HotKeyBackend.hpp"
#include "kit/hotkey/HotKeyService.hpp"

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kit::sim {

class SimHotKeyService final : public backend::HotKeyBackend {
public:
    static std::shared_ptr<SimHotKeyService> install();
    static void uninstall();

    using Combination = std::pair<std::uint32_t, std::uint32_t>;  // key code, modifier mask

    // Grabbed by this application now, in grab order.
    std::vector<Combination> grabbedCombinations() const { return grabbed_; }
    // Every grab and ungrab asked for, in order (true = grab).
    std::vector<std::pair<bool, Combination>> history() const { return history_; }
    bool isReceiving() const { return receiving_; }
    int startCount() const { return starts_; }

    // Another application holds these; grabbing them fails.
    void markTaken(std::uint32_t keyCode, std::uint32_t modifiers);
    void release(std::uint32_t keyCode, std::uint32_t modifiers);
    // The next handler installation that asks the desktop fails with `status`.
    void failNextInstallation(EventStatus status = event_status::internalError);

    // The user presses the combination. Returns the handlers' status, or none when the press
    // does not reach this application (not grabbed by it, or a modal alert runs).
    std::optional<EventStatus> press(std::uint32_t keyCode, std::uint32_t modifiers);
    // Sends a hot-key-pressed event with `id` to the application's handlers.
    EventStatus sendHotKeyEvent(HotKeyID id);
    // Sends a hot-key-pressed event that carries no hot-key id.
    EventStatus sendEventWithoutHotKeyID();

    EventStatus startReceivingHotKeys() override;
    void stopReceivingHotKeys() override;
    EventStatus grab(std::uint32_t keyCode, std::uint32_t modifiers) override;
    void ungrab(std::uint32_t keyCode, std::uint32_t modifiers) override;

private:
    std::vector<Combination> grabbed_;
    std::vector<std::pair<bool, Combination>> history_;
    std::set<Combination> taken_;
    std::optional<EventStatus> installationFailure_;
    bool receiving_ = false;
    int starts_ = 0;
};

} // namespace kit::sim
