#pragma once
// The seam for what the desktop shows on the kit's behalf: modal alerts and the standard
// About panel. Without an installed backend, an alert is answered with its first button and
// written to the headless log, and the About panel appears at once.

#include "kit/app/Alert.hpp"

#include <memory>
#include <string>
#include <vector>

namespace kit {
struct AboutPanelOptions;
}

namespace kit::backend {

class AlertBackend {
public:
    virtual ~AlertBackend() = default;
    // Runs inside Alert::runModal (which already counts the alert as running) until the
    // alert is answered; returns the response.
    virtual ModalResponse runModal(const Alert& alert) = 0;
    // The About panel is about to be shown; returns after how many seconds it appears.
    virtual double willShowAboutPanel(const AboutPanelOptions&) { return 0; }
};

void installAlertBackend(std::shared_ptr<AlertBackend> backend);
// Goes back to the headless one when `backend` is the installed one.
void uninstallAlertBackend(AlertBackend* backend);
AlertBackend& currentAlertBackend();

// The message texts of the alerts the headless backend answered, oldest first.
std::vector<std::string> headlessAlertLog();
void clearHeadlessAlertLog();

} // namespace kit::backend
