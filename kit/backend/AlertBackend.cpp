/*
 * Routes alerts to the installed backend, or to a headless one that logs the message text and
 * immediately answers with the first button. The mutex covers choosing the backend, not running
 * the alert.
 */
#include "kit/backend/AlertBackend.hpp"

#include <mutex>

namespace kit::backend {

namespace {

std::vector<std::string>& headlessLog() {
    static std::vector<std::string> log;
    return log;
}

class HeadlessAlerts final : public AlertBackend {
public:
    ModalResponse runModal(const Alert& alert) override {
        headlessLog().push_back(alert.messageText());
        return modal_response::alertFirstButtonReturn;
    }
};

std::mutex gMutex;
std::shared_ptr<AlertBackend> gBackend;

} // namespace

void installAlertBackend(std::shared_ptr<AlertBackend> backend) {
    std::lock_guard lock(gMutex);
    gBackend = std::move(backend);
}

void uninstallAlertBackend(AlertBackend* backend) {
    std::lock_guard lock(gMutex);
    // The identity check keeps a backend that is torn down late from removing a successor
    // installed in the meantime.
    if (gBackend.get() == backend) gBackend.reset();
}

AlertBackend& currentAlertBackend() {
    static HeadlessAlerts headless;
    std::lock_guard lock(gMutex);
    return gBackend ? *gBackend : headless;
}

std::vector<std::string> headlessAlertLog() { return headlessLog(); }
void clearHeadlessAlertLog() { headlessLog().clear(); }

} // namespace kit::backend
