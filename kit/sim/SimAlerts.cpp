/*
 * Answers modal alerts from a script instead of a user and keeps a record of each. runModal() logs
 * the alert, optionally drains the main loop, then takes a queued answer or asks the responder,
 * and turns it into a button response. Anything unanswerable goes through fail().
 */
#include "kit/sim/SimAlerts.hpp"

#include "kit/dispatch/MainLoop.hpp"

#include <cstdio>
#include <cstdlib>

namespace kit::sim {

// Takes the current count as a baseline, so earlier activation requests are not credited to the
// first alert.
SimAlerts::SimAlerts(std::function<int()> activationRequests)
    : activationRequests_(std::move(activationRequests)),
      activationRequestsSeen_(activationRequests_ ? activationRequests_() : 0) {}

// Aborts the process unless a failure handler is set; with one, control returns and the caller
// must carry on.
void SimAlerts::fail(const std::string& message) {
    if (onFailure) {
        onFailure(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

std::optional<ModalResponse> SimAlerts::resolve(const Alert& alert, const SimAlertAnswer& answer) const {
    switch (answer.kind) {
    case SimAlertAnswer::Kind::response:
        // With three buttons the accepted codes run from alertFirstButtonReturn to that value plus
        // 2.
        if (answer.code >= modal_response::alertFirstButtonReturn &&
            answer.code < modal_response::alertFirstButtonReturn + ModalResponse(alert.buttons().size())) {
            return answer.code;
        }
        return std::nullopt;
    case SimAlertAnswer::Kind::button:
        return alert.responseForButtonTitled(answer.text);
    case SimAlertAnswer::Kind::key:
        return alert.responseForKeyEquivalent(answer.text);
    }
    return std::nullopt;
}

ModalResponse SimAlerts::runModal(const Alert& alert) {
    SimAlertRecord record;
    record.style = alert.alertStyle();
    record.messageText = alert.messageText();
    record.informativeText = alert.informativeText();
    if (alert.icon()) {
        record.iconName = alert.icon()->symbolName;
        record.iconDescription = alert.icon()->accessibilityDescription;
    }
    for (const auto& b : alert.buttons()) record.buttons.push_back(b.title);
    int requests = activationRequests_ ? activationRequests_() : 0;
    record.activatedFirst = requests > activationRequestsSeen_;
    activationRequestsSeen_ = requests;
    record.depth = Alert::modalDepth();
    // An index, not a reference: nested alerts can append to records_ below and move its elements.
    std::size_t index = records_.size();
    records_.push_back(record);

    // Runs before an answer is picked, so a nested alert opened here takes the front queued answer
    // first.
    if (drains_) MainLoop::main().runUntilIdle();

    std::optional<SimAlertAnswer> answer;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    } else if (responder_) {
        answer = responder_(alert);
    }
    std::optional<ModalResponse> response;
    if (!answer) {
        fail("alert with no responder: \"" + alert.messageText() + "\"");
    } else if (!(response = resolve(alert, *answer))) {
        fail("answer fits no button of the alert \"" + alert.messageText() + "\"");
    }
    // Reached without a response only when the failure handler returned; the first button then
    // stands in.
    ModalResponse result = response.value_or(modal_response::alertFirstButtonReturn);
    records_[index].response = result;
    // Counted again so that requests made during this alert do not mark the next one as activated
    // first.
    if (activationRequests_) activationRequestsSeen_ = activationRequests_();
    return result;
}

double SimAlerts::willShowAboutPanel(const AboutPanelOptions& options) {
    aboutRequests_.push_back(options);
    return aboutPanelDelay_;
}

} // namespace kit::sim
