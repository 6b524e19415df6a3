#pragma once
// The simulated desktop's alerts and standard panels. A modal alert is answered, inside
// runModal, by the test: from a queue of answers, else by a responder function. Every alert
// is recorded. An alert nobody answers fails the test, naming its title. The About panel
// can be made to appear some virtual time after it was asked for.

#include "kit/app/AboutPanel.hpp"
#include "kit/app/Alert.hpp"
#include "kit/backend/AlertBackend.hpp"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit::sim {

// How the simulated user dismisses an alert.
struct SimAlertAnswer {
    enum class Kind { response, button, key };
    Kind kind = Kind::response;
    ModalResponse code = modal_response::alertFirstButtonReturn;
    std::string text;

    static SimAlertAnswer response(ModalResponse code) { return {Kind::response, code, {}}; }
    static SimAlertAnswer button(std::string title) { return {Kind::button, 0, std::move(title)}; }
    static SimAlertAnswer returnKey() { return {Kind::key, 0, "\r"}; }
    static SimAlertAnswer escapeKey() { return {Kind::key, 0, "\x1b"}; }
};

struct SimAlertRecord {
    AlertStyle style = AlertStyle::warning;
    std::string messageText;
    std::string informativeText;
    std::optional<std::string> iconName;
    std::optional<std::string> iconDescription;
    std::vector<std::string> buttons;
    // The application asked to be activated since the alert before (or since the start).
    bool activatedFirst = false;
    // 1 for an alert run from outside any other.
    int depth = 1;
    // Filled in once answered.
    std::optional<ModalResponse> response;
};

class SimAlerts final : public backend::AlertBackend {
public:
    // `activationRequests` counts the application's activation requests so far.
    explicit SimAlerts(std::function<int()> activationRequests = {});

    // Answers for the next alerts, in order.
    void answer(SimAlertAnswer answer) { answers_.push_back(std::move(answer)); }
    void answer(ModalResponse code) { answer(SimAlertAnswer::response(code)); }
    std::size_t pendingAnswers() const { return answers_.size(); }
    // Answers every alert the queue does not.
    using Responder = std::function<SimAlertAnswer(const Alert&)>;
    void setResponder(Responder responder) { responder_ = std::move(responder); }
    // Runs every ready job, timer and task before answering (as a nested loop would).
    void setDrainsReadyTasksBeforeAnswering(bool drains) { drains_ = drains; }
    // Told when an alert gets no answer, or an answer that fits none of its buttons; the
    // alert then returns its first button's response. By default prints and aborts.
    std::function<void(const std::string& message)> onFailure;

    const std::vector<SimAlertRecord>& alerts() const { return records_; }

    // The About panel appears this many virtual seconds after it was asked for.
    void setAboutPanelDelay(double seconds) { aboutPanelDelay_ = seconds; }
    // The options of every request to show it, oldest first.
    const std::vector<AboutPanelOptions>& aboutPanelRequests() const { return aboutRequests_; }

    ModalResponse runModal(const Alert& alert) override;
    double willShowAboutPanel(const AboutPanelOptions& options) override;

private:
    void fail(const std::string& message);
    std::optional<ModalResponse> resolve(const Alert& alert, const SimAlertAnswer& answer) const;

    std::function<int()> activationRequests_;
    int activationRequestsSeen_ = 0;
    std::deque<SimAlertAnswer> answers_;
    Responder responder_;
    bool drains_ = false;
    std::vector<SimAlertRecord> records_;
    double aboutPanelDelay_ = 0;
    std::vector<AboutPanelOptions> aboutRequests_;
};

} // namespace kit::sim
