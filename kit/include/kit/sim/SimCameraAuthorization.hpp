#pragma once
// Camera authorisation as a test scripts it: a status, the request's answer and the status
// the request leaves behind.

#include "kit/capture/CameraAuthorization.hpp"

#include <mutex>
#include <optional>

namespace kit::sim {

class SimCameraAuthorization final : public CameraAuthorizationProvider {
public:
    CameraAuthorizationStatus status() override;
    void request(std::function<void(bool)> done) override;

    void setStatus(CameraAuthorizationStatus status);
    void setRequestAnswer(bool granted);
    // The status after a request; none keeps the status as it is.
    void setStatusAfterRequest(std::optional<CameraAuthorizationStatus> status);
    int requestCount() const;

private:
    mutable std::mutex mutex_;
    CameraAuthorizationStatus status_ = CameraAuthorizationStatus::notDetermined;
    bool answer_ = true;
    std::optional<CameraAuthorizationStatus> after_;
    int requests_ = 0;
};

} // namespace kit::sim
