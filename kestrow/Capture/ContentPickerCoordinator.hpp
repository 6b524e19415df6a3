#pragma once
// The application's single owner of the system content-sharing picker: it configures the
// picker for single windows, has its client present it, and turns each outcome (and each
// result of the client's front-Finder-window shortcut) into exactly one event. The picker
// stays inactive whenever no presentation is under way. Main thread only, except the
// observer calls, which may come on any thread.

#include "Capture/ContentSharingPickerClient.hpp"
#include "Capture/ScreenCaptureIssue.hpp"

#include "kit/capture/ContentSharingPicker.hpp"
#include "kit/dispatch/Task.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace kit {
class Stream;
}

namespace kestrow {

class ContentPickerCoordinator final : public kit::ContentSharingPickerObserver,
                                       public std::enable_shared_from_this<ContentPickerCoordinator> {
public:
    class Event {
    public:
        struct Selected {
            kit::ContentFilterRef filter;
        };
        struct SelectionChanged {
            kit::ContentFilterRef filter;
            std::shared_ptr<kit::Stream> stream;
        };
        struct Failed {
            ScreenCaptureIssue issue;
        };
        struct Cancelled {};

        static Event selected(kit::ContentFilterRef f) { return Event(Selected{std::move(f)}); }
        static Event selectionChanged(kit::ContentFilterRef f, std::shared_ptr<kit::Stream> s) {
            return Event(SelectionChanged{std::move(f), std::move(s)});
        }
        static Event failed(ScreenCaptureIssue issue) { return Event(Failed{std::move(issue)}); }
        static Event cancelled() { return Event(Cancelled{}); }

        using Value = std::variant<Selected, SelectionChanged, Failed, Cancelled>;
        const Value& value() const { return value_; }
        template <typename Case>
        const Case* getIf() const {
            return std::get_if<Case>(&value_);
        }

    private:
        explicit Event(Value v) : value_(std::move(v)) {}
        Value value_;
    };

    static constexpr double kCancellationSuppression = 1.0;
    static constexpr const char* kNonWindowContentText = "The system picker returned non-window content.";

    // Around a new system client, excluding the main bundle's identifier when it has one.
    static std::shared_ptr<ContentPickerCoordinator> make();
    static std::shared_ptr<ContentPickerCoordinator> make(std::shared_ptr<ContentSharingPickerClient> pickerClient,
                                                          std::optional<std::string> excludedBundleIdentifier);
    // Use make(): the coordinator registers itself as the picker's observer.
    explicit ContentPickerCoordinator(std::shared_ptr<ContentSharingPickerClient> pickerClient);

    std::function<void(const Event&)> onEvent;

    bool isPresenting() const { return isPresenting_; }
    bool hasActiveCaptureResources() const { return hasActiveCaptureResources_; }
    bool suppressesNextCancellation() const { return suppressNextCancellation_; }
    const kit::ContentSharingPickerConfiguration& configuration() const { return configuration_; }

    void setHasActiveCaptureResources(bool active);
    void presentWindowPicker();
    void presentWindowPicker(std::shared_ptr<kit::Stream> stream);

    // Any thread.
    void contentSharingPickerDidUpdate(kit::ContentFilterRef filter, std::shared_ptr<kit::Stream> stream) override;
    void contentSharingPickerDidCancel(std::shared_ptr<kit::Stream> stream) override;
    void contentSharingPickerStartDidFail(std::exception_ptr error) override;

private:
    void updatePickerActivation();
    void handleClientEvent(const ContentSharingPickerClientEvent& event);
    void emit(const Event& event);
    static kit::Async<void> clearSuppressionLater(std::weak_ptr<ContentPickerCoordinator> weak);

    bool isPresenting_ = false;
    bool hasActiveCaptureResources_ = false;
    std::shared_ptr<ContentSharingPickerClient> pickerClient_;
    bool suppressNextCancellation_ = false;
    std::optional<kit::Task<>> cancellationSuppressionTask_;
    kit::ContentSharingPickerConfiguration configuration_;
};

} // namespace kestrow
