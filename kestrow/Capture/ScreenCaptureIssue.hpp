#pragma once
// The one failure value passed between subsystems for capture, picker, pin-limit and
// permission problems, with the texts and the follow-up of the alert that shows it.
// Thrown and caught as an error; compared by case and payload.

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kestrow {

class ScreenCaptureIssue : public std::exception {
public:
    struct PinLimitReached {
        int maximum = 0;
        bool operator==(const PinLimitReached&) const = default;
    };
    struct SavedLayoutSourceUnavailable {
        std::string name;
        bool operator==(const SavedLayoutSourceUnavailable&) const = default;
    };
    // The text is a diagnostic; no alert shows it.
    struct Unexpected {
        std::string text;
        bool operator==(const Unexpected&) const = default;
    };
    struct PermissionDenied {
        bool operator==(const PermissionDenied&) const = default;
    };
    struct SourceUnavailable {
        bool operator==(const SourceUnavailable&) const = default;
    };
    struct CaptureEnded {
        bool operator==(const CaptureEnded&) const = default;
    };
    using Value = std::variant<PinLimitReached, SavedLayoutSourceUnavailable, Unexpected, PermissionDenied,
                               SourceUnavailable, CaptureEnded>;

    // What the alert's primary button leads to.
    enum class RecoveryAction { chooseAgain, openSystemSettings };

    static ScreenCaptureIssue pinLimitReached(int maximum) { return ScreenCaptureIssue(PinLimitReached{maximum}); }
    static ScreenCaptureIssue savedLayoutSourceUnavailable(std::string name) {
        return ScreenCaptureIssue(SavedLayoutSourceUnavailable{std::move(name)});
    }
    static ScreenCaptureIssue unexpected(std::string text) { return ScreenCaptureIssue(Unexpected{std::move(text)}); }
    static ScreenCaptureIssue permissionDenied() { return ScreenCaptureIssue(PermissionDenied{}); }
    static ScreenCaptureIssue sourceUnavailable() { return ScreenCaptureIssue(SourceUnavailable{}); }
    static ScreenCaptureIssue captureEnded() { return ScreenCaptureIssue(CaptureEnded{}); }

    // Classifies any thrown error by its bridged domain and code.
    static ScreenCaptureIssue fromError(const std::exception_ptr& error);
    // Classifies the error a running stream stopped with: without screen-capture access,
    // anything but an ended capture means the permission is gone.
    static ScreenCaptureIssue stoppedStreamIssue(const std::exception_ptr& error, bool hasScreenCaptureAccess);

    const Value& value() const { return value_; }
    template <typename Case>
    bool is() const {
        return std::holds_alternative<Case>(value_);
    }
    template <typename Case>
    const Case* getIf() const {
        return std::get_if<Case>(&value_);
    }

    std::string title() const;
    std::string message() const;
    std::string primaryButtonTitle() const;
    std::optional<RecoveryAction> recoveryAction() const;

    // The title; every case has a fixed one.
    const char* what() const noexcept override;

    bool operator==(const ScreenCaptureIssue& other) const { return value_ == other.value_; }

private:
    explicit ScreenCaptureIssue(Value value) : value_(std::move(value)) {}

    Value value_;
};

} // namespace kestrow
