/*
 * Maps the permission state to a symbol, a colour and a name, which `body` joins into one label.
 * The two switches group the states alike, so symbol and colour must be changed together.
 */
#include "Settings/PermissionStatusBadge.hpp"

#include "kit/base/MainThread.hpp"

namespace kestrow {

using State = ScreenCapturePermissionState;
using namespace kit::ui;

std::string PermissionStatusBadge::systemImage() const {
    switch (state) {
    case State::enabled: return "checkmark.circle.fill";
    case State::restartRequired: return "arrow.clockwise.circle.fill";
    // An undecided permission looks the same as a refused one; only the name from `statusName` can
    // tell them apart.
    case State::notDetermined:
    case State::disabled: break;
    }
    return "xmark.circle.fill";
}

kit::Color PermissionStatusBadge::color() const {
    switch (state) {
    case State::enabled: return colors::green;
    case State::restartRequired: return colors::orange;
    case State::notDetermined:
    case State::disabled: break;
    }
    return colors::red;
}

AnyView PermissionStatusBadge::body() const {
    kit::assertMainThread();
    std::string name = statusName(state);
    return Label(name, systemImage())
        .foregroundColor(color())
        .fontWeight(Weight::medium)
        .accessibilityLabel("Screen Access " + name);
}

} // namespace kestrow
