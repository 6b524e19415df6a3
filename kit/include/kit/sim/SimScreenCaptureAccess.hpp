#pragma once
// Screen-capture access as a test scripts it: preflight answers per call (then a standing
// answer), the request's answer, and whether a yes to the request takes effect at once or
// only after a restart. Thread-safe; counts its calls.

#include "kit/capture/ScreenCaptureAccess.hpp"

#include <deque>
#include <mutex>

namespace kit::sim {

class SimScreenCaptureAccess final : public ScreenCaptureAccessProvider {
public:
    bool preflight() override;
    bool request() override;

    // The answer of every preflight once the scripted ones are used up.
    void setPreflightAnswer(bool granted);
    // Answers for the next preflights, in order.
    void scriptPreflightAnswers(std::deque<bool> answers);
    void setRequestAnswer(bool answer);
    // When true, a request that answers yes also makes later preflights answer yes.
    void setRequestTakesEffectAtOnce(bool atOnce);

    int preflightCount() const;
    int requestCount() const;

private:
    mutable std::mutex mutex_;
    bool preflightAnswer_ = true;
    std::deque<bool> scripted_;
    bool requestAnswer_ = true;
    bool takesEffectAtOnce_ = true;
    int preflights_ = 0;
    int requests_ = 0;
};

} // namespace kit::sim
