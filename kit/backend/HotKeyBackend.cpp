#include "kit/backend/HotKeyBackend.hpp"

#include <mutex>

namespace kit::backend {

namespace {

class HeadlessHotKeys final : public HotKeyBackend {
public:
    OSStatus startReceivingHotKeys() override { return os_status::noErr; }
    void stopReceivingHotKeys() override {}
    OSStatus grab(std::uint32_t, std::uint32_t) override { return os_status::noErr; }
    void ungrab(std::uint32_t, std::uint32_t) override {}
};

std::mutex gMutex;
std::shared_ptr<HotKeyBackend> gBackend;

} // namespace

void installHotKeyBackend(std::shared_ptr<HotKeyBackend> backend) {
    std::lock_guard lock(gMutex);
    gBackend = std::move(backend);
}

HotKeyBackend& currentHotKeyBackend() {
    static HeadlessHotKeys headless;
    std::lock_guard lock(gMutex);
    return gBackend ? *gBackend : headless;
}

} // namespace kit::backend
