/*
 * Sorts errors into the cases of one issue value and derives the alert's title, message, button
 * text and follow-up from the case held. Errors enter through fromError, which maps stream error
 * codes, or through stoppedStreamIssue, which adds the current permission to that result. The text
 * functions then work from the stored variant alone, so an issue can be passed on without the
 * error behind it.
 */
#include "Capture/ScreenCaptureIssue.hpp"

#include "kit/base/Error.hpp"
#include "kit/capture/StreamError.hpp"

namespace kestrow {

namespace {

// Inherits the call operator of each lambda, giving std::visit one visitor with an overload per
// case. A variant case without a matching lambda fails to compile, so a new case can't be
// forgotten in the texts.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Returns string literals, so the pointer stays valid after the issue is gone and what() needs no
// allocation.
const char* titleOf(const ScreenCaptureIssue::Value& value) {
    using I = ScreenCaptureIssue;
    return std::visit(Overloaded{
                          [](const I::PinLimitReached&) { return "Kestrow limit reached."; },
                          [](const I::SavedLayoutSourceUnavailable&) {
                              return "Kestrow couldn\u2019t restore this layout item.";
                          },
                          [](const I::Unexpected&) { return "Kestrow couldn\u2019t pin this window."; },
                          [](const I::PermissionDenied&) { return "Kestrow needs screen access."; },
                          [](const I::SourceUnavailable&) { return "Kestrow lost access to this window."; },
                          [](const I::CaptureEnded&) { return "Window sharing ended."; },
                      },
                      value);
}

} // namespace

// Codes are compared only after the domain matches, because the same number can mean something
// else in another domain.
ScreenCaptureIssue ScreenCaptureIssue::fromError(const std::exception_ptr& error) {
    kit::BridgedError bridged = kit::bridge(error);
    if (bridged.domain == kit::stream_error::kDomain) {
        switch (bridged.code) {
        case kit::stream_error::kUserDeclined: return permissionDenied();
        case kit::stream_error::kFailedApplicationConnectionInvalid:
        case kit::stream_error::kFailedApplicationConnectionInterrupted:
        case kit::stream_error::kNoWindowList:
        case kit::stream_error::kNoCaptureSource: return sourceUnavailable();
        case kit::stream_error::kUserStopped:
        case kit::stream_error::kSystemStoppedStream: return captureEnded();
        default: break;
        }
    }
    // Foreign domains and unlisted stream codes both end here; domain "disk" with code 5 gives the
    // diagnostic "disk 5".
    return unexpected(bridged.domain + " " + std::to_string(bridged.code));
}

// A refusal or an ended capture keeps its meaning whatever the access flag says. For the rest the
// flag decides: kNoWindowList gives sourceUnavailable with access, but permissionDenied without
// it.
ScreenCaptureIssue ScreenCaptureIssue::stoppedStreamIssue(const std::exception_ptr& error,
                                                          bool hasScreenCaptureAccess) {
    ScreenCaptureIssue issue = fromError(error);
    if (issue.is<PermissionDenied>() || issue.is<CaptureEnded>()) return issue;
    return hasScreenCaptureAccess ? issue : permissionDenied();
}

std::string ScreenCaptureIssue::title() const { return titleOf(value_); }

// The visitor's lambdas must share one return type, hence the explicit std::string around the
// plain literals.
std::string ScreenCaptureIssue::message() const {
    return std::visit(
        Overloaded{
            [](const PinLimitReached& c) {
                return "Kestrow currently supports up to " + std::to_string(c.maximum) + " kestrows.";
            },
            [](const SavedLayoutSourceUnavailable& c) {
                return c.name + " was moved, removed, or is no longer available. Choose it again to continue.";
            },
            [](const Unexpected&) {
                return std::string("Choose the window again. If the problem continues, quit and reopen Kestrow.");
            },
            [](const PermissionDenied&) {
                return std::string("Allow screen access in System Settings \u2192 Privacy & Security \u2192 "
                                   "Screen & System Audio Recording, then choose the window again.");
            },
            [](const SourceUnavailable&) { return std::string("Choose the window again to continue."); },
            [](const CaptureEnded&) { return std::string("Choose the window again whenever you\u2019re ready."); },
        },
        value_);
}

// An issue without a recovery action gets a button that merely acknowledges it.
std::string ScreenCaptureIssue::primaryButtonTitle() const {
    auto action = recoveryAction();
    if (!action) return "OK";
    return *action == RecoveryAction::openSystemSettings ? "Open System Settings" : "Choose Again";
}

// Cases not named here fall through to chooseAgain, so a new case gets that action unless it is
// added above.
std::optional<ScreenCaptureIssue::RecoveryAction> ScreenCaptureIssue::recoveryAction() const {
    if (is<PinLimitReached>() || is<SavedLayoutSourceUnavailable>()) return std::nullopt;
    if (is<PermissionDenied>()) return RecoveryAction::openSystemSettings;
    return RecoveryAction::chooseAgain;
}

const char* ScreenCaptureIssue::what() const noexcept { return titleOf(value_); }

} // namespace kestrow
