/*
 * Answers screen capture permission checks from preset values and counts them, with a mutex around
 * each access so several threads may ask.
 */
#include "kit/sim/SimScreenCaptureAccess.hpp"

namespace kit::sim {

bool SimScreenCaptureAccess::preflight() {
    std::lock_guard lock(mutex_);
    preflights_++;
    // Scripted answers are used up in order before the standing answer applies. With false and
    // true scripted, the third check is the first to read preflightAnswer_.
    if (!scripted_.empty()) {
        bool answer = scripted_.front();
        scripted_.pop_front();
        return answer;
    }
    return preflightAnswer_;
}

bool SimScreenCaptureAccess::request() {
    std::lock_guard lock(mutex_);
    requests_++;
    // A granted request changes later checks just when it takes effect at once. Otherwise
    // preflight keeps its old answer until setPreflightAnswer is called.
    if (requestAnswer_ && takesEffectAtOnce_) preflightAnswer_ = true;
    return requestAnswer_;
}

void SimScreenCaptureAccess::setPreflightAnswer(bool granted) {
    std::lock_guard lock(mutex_);
    preflightAnswer_ = granted;
}

void SimScreenCaptureAccess::scriptPreflightAnswers(std::deque<bool> answers) {
    std::lock_guard lock(mutex_);
    scripted_ = std::move(answers);
}

void SimScreenCaptureAccess::setRequestAnswer(bool answer) {
    std::lock_guard lock(mutex_);
    requestAnswer_ = answer;
}

void SimScreenCaptureAccess::setRequestTakesEffectAtOnce(bool atOnce) {
    std::lock_guard lock(mutex_);
    takesEffectAtOnce_ = atOnce;
}

int SimScreenCaptureAccess::preflightCount() const {
    std::lock_guard lock(mutex_);
    return preflights_;
}

int SimScreenCaptureAccess::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace kit::sim
