/*
 * Holds the shortcut's result as one of two cases, built through the named functions. A reader
 * calls selectedCase and failedCase in turn: the one that matches returns its data and the other
 * returns null, as the coordinator's handleClientEvent does.
 */
#pragma once
// What the picker client reports of the front-Finder-window shortcut: a chosen window or
// a failure.

#include "Capture/ScreenCaptureIssue.hpp"

#include "kit/capture/ContentFilter.hpp"

#include <variant>

namespace kestrow {

class ContentSharingPickerClientEvent {
public:
    struct Selected {
        kit::ContentFilterRef filter;
    };
    struct Failed {
        ScreenCaptureIssue issue;
    };

    static ContentSharingPickerClientEvent selected(kit::ContentFilterRef filter) {
        return ContentSharingPickerClientEvent(Selected{std::move(filter)});
    }
    static ContentSharingPickerClientEvent failed(ScreenCaptureIssue issue) {
        return ContentSharingPickerClientEvent(Failed{std::move(issue)});
    }

    const std::variant<Selected, Failed>& value() const { return value_; }
    // The pointer refers into this event, so it must not outlive it.
    const Selected* selectedCase() const { return std::get_if<Selected>(&value_); }
    const Failed* failedCase() const { return std::get_if<Failed>(&value_); }

private:
    explicit ContentSharingPickerClientEvent(std::variant<Selected, Failed> v) : value_(std::move(v)) {}
    std::variant<Selected, Failed> value_;
};

} // namespace kestrow
