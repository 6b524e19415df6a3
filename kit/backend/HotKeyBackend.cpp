/*
 * Holds the process-wide hot key backend and falls back to a built-in one that reports success and
 * does nothing, so callers get a usable object even when none is installed.
 */
#include "kit/backend/HotKeyBackend.hpp"

#include <mutex>

namespace kit::backend {

namespace {

class HeadlessHotKeys final : public HotKeyBackend {
public:
    EventStatus startReceivingHotKeys() override { return event_status::ok; }
    void stopReceivingHotKeys() override {}
    EventStatus grab(std::uint32_t, std::uint32_t) override { return event_status::ok; }
    void ungrab(std::uint32_t, std::uint32_t) override {}
};

std::mutex gMutex;
std::shared_ptr<HotKeyBackend> gBackend;

} // namespace

void installHotKeyBackend(std::shared_ptr<HotKeyBackend> backend) {
    std::lock_guard lock(gMutex);
    gBackend = std::move(backend);
}

// Hands out a reference without ownership, so it must not be kept across a later install.
HotKeyBackend& currentHotKeyBackend() {
    static HeadlessHotKeys headless;
    std::lock_guard lock(gMutex);
    return gBackend ? *gBackend : headless;
}

} // namespace kit::backend
