#pragma once
// The service for acting on a pin's source window (forwarding input, raising, parking,
// media control). In this application it stays disabled: it holds its state, a logger and
// its error texts, and nothing calls an operation of it. Main thread only.

#include "kit/foundation/Logger.hpp"
#include "kit/observe/Published.hpp"

#include <functional>
#include <string_view>

namespace kestrow {

class SourceInteractionManager final : public kit::ObservableObject {
public:
    enum class State { enabled, disabled };

    enum class InteractionError {
        permissionRequired,
        sourceUnavailable,
        invalidLocation,
        eventCreationFailed,
        videoNotFound,
        sourceCouldNotBeShown,
        sourceCouldNotBeParked,
        sourceCouldNotBeRestored,
        mediaControlNotFound,
    };
    static std::string_view errorDescription(InteractionError error);

    // The logger's subsystem is the main bundle's identifier, or "Kestrow.Pro" without one.
    SourceInteractionManager();
    SourceInteractionManager(const SourceInteractionManager&) = delete;
    SourceInteractionManager& operator=(const SourceInteractionManager&) = delete;

    const kit::Logger& logger() const { return logger_; }
    const kit::Published<State>& state() const { return state_; }

    std::function<void(InteractionError)> onError;

private:
    kit::Logger logger_;
    kit::Published<State> state_;
};

} // namespace kestrow
