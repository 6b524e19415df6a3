/*
 * Wraps one report about a stream in a variant, so an event holds one case and only that case's
 * data. The constructor is private, so the named functions are how a new event is made. Readers
 * test for a case with is, fetch its data with getIf, or go through value. Two events are equal
 * when they hold the same case with equal data.
 */
#pragma once
// Everything that happens to a pin's stream, as its capture engine reports it.

#include "Capture/ScreenCaptureIssue.hpp"
#include "kit/base/Geometry.hpp"
#include "kit/capture/ContentFilter.hpp"

#include <variant>

namespace kestrow {

class CaptureEngineEvent {
public:
    // Carries only the new filter and no stream, unlike the picker coordinator's event of the same
    // name.
    struct SelectionChanged {
        kit::ContentFilterRef filter;
        bool operator==(const SelectionChanged&) const = default;
    };
    // In points.
    struct SourceContentSizeChanged {
        kit::Size size;
        bool operator==(const SourceContentSizeChanged&) const = default;
    };
    struct Failed {
        ScreenCaptureIssue issue;
        bool operator==(const Failed&) const = default;
    };
    // With no data to differ in, two of these always compare equal.
    struct Started {
        bool operator==(const Started&) const = default;
    };
    struct SourceUnavailable {
        bool operator==(const SourceUnavailable&) const = default;
    };
    struct SourceAvailable {
        bool operator==(const SourceAvailable&) const = default;
    };
    struct CaptureEnded {
        bool operator==(const CaptureEnded&) const = default;
    };
    using Value = std::variant<SelectionChanged, SourceContentSizeChanged, Failed, Started, SourceUnavailable,
                               SourceAvailable, CaptureEnded>;

    static CaptureEngineEvent selectionChanged(kit::ContentFilterRef filter) {
        return CaptureEngineEvent(SelectionChanged{std::move(filter)});
    }
    static CaptureEngineEvent sourceContentSizeChanged(kit::Size size) {
        return CaptureEngineEvent(SourceContentSizeChanged{size});
    }
    static CaptureEngineEvent failed(ScreenCaptureIssue issue) { return CaptureEngineEvent(Failed{std::move(issue)}); }
    static CaptureEngineEvent started() { return CaptureEngineEvent(Started{}); }
    static CaptureEngineEvent sourceUnavailable() { return CaptureEngineEvent(SourceUnavailable{}); }
    static CaptureEngineEvent sourceAvailable() { return CaptureEngineEvent(SourceAvailable{}); }
    static CaptureEngineEvent captureEnded() { return CaptureEngineEvent(CaptureEnded{}); }

    const Value& value() const { return value_; }
    // Case must be one of the variant's types, or the call doesn't compile.
    template <typename Case>
    bool is() const {
        return std::holds_alternative<Case>(value_);
    }
    // Null when the event holds another case. The pointer refers into this event and must not
    // outlive it.
    template <typename Case>
    const Case* getIf() const {
        return std::get_if<Case>(&value_);
    }

    // Filters compare by identity.
    bool operator==(const CaptureEngineEvent&) const = default;

private:
    explicit CaptureEngineEvent(Value value) : value_(std::move(value)) {}
    Value value_;
};

} // namespace kestrow
