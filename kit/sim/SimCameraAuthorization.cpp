/*
 * Plays a camera permission prompt with a preset answer and counts the requests, all under one
 * mutex.
 */
#include "kit/sim/SimCameraAuthorization.hpp"

namespace kit::sim {

CameraAuthorizationStatus SimCameraAuthorization::status() {
    std::lock_guard lock(mutex_);
    return status_;
}

void SimCameraAuthorization::request(std::function<void(bool)> done) {
    bool answer;
    {
        std::lock_guard lock(mutex_);
        requests_++;
        answer = answer_;
        // Without a preset status the old one stays, whatever the answer was.
        if (after_) status_ = *after_;
    }
    // Runs after the unlock, so the callback may query the status, already updated, or request
    // again.
    done(answer);
}

void SimCameraAuthorization::setStatus(CameraAuthorizationStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

void SimCameraAuthorization::setRequestAnswer(bool granted) {
    std::lock_guard lock(mutex_);
    answer_ = granted;
}

void SimCameraAuthorization::setStatusAfterRequest(std::optional<CameraAuthorizationStatus> status) {
    std::lock_guard lock(mutex_);
    after_ = status;
}

int SimCameraAuthorization::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace kit::sim
