#pragma once
// The desktop's content-sharing picker, shared by the whole process. It offers nothing
// until it is active; each presentation ends in one outcome told to every observer, on
// whatever thread the desktop reports it.

#include "kit/capture/ContentFilter.hpp"
#include "kit/capture/ContentSharingPickerConfiguration.hpp"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kit {

class Stream;

class ContentSharingPickerObserver {
public:
    virtual ~ContentSharingPickerObserver() = default;
    // A choice: for a new capture when `stream` is none, else new content for that stream.
    virtual void contentSharingPickerDidUpdate(ContentFilterRef filter, std::shared_ptr<Stream> stream) = 0;
    virtual void contentSharingPickerDidCancel(std::shared_ptr<Stream> stream) = 0;
    virtual void contentSharingPickerStartDidFail(std::exception_ptr error) = 0;
};

class ContentSharingPicker {
public:
    static ContentSharingPicker& shared();

    ContentSharingPickerConfiguration defaultConfiguration() const;
    void setDefaultConfiguration(ContentSharingPickerConfiguration configuration);
    // None: no limit.
    std::optional<int> maximumStreamCount() const;
    void setMaximumStreamCount(std::optional<int> count);

    bool isActive() const;
    void setActive(bool active);

    // Observers are held weakly and told in the order they were added.
    void addObserver(const std::shared_ptr<ContentSharingPickerObserver>& observer);
    void removeObserver(const ContentSharingPickerObserver* observer);

    // Does nothing while the picker is inactive.
    void present(PickerContentStyle style);
    void present(const std::shared_ptr<Stream>& stream, PickerContentStyle style);

    // The desktop reports outcomes here, from any thread.
    void reportUpdate(ContentFilterRef filter, std::shared_ptr<Stream> stream);
    void reportCancel(std::shared_ptr<Stream> stream);
    void reportStartFailure(std::exception_ptr error);

    // Back to the first state: inactive, default configuration, no observers.
    void reset();

private:
    ContentSharingPicker() = default;
    std::vector<std::shared_ptr<ContentSharingPickerObserver>> liveObservers() const;

    mutable std::mutex mutex_;
    ContentSharingPickerConfiguration configuration_;
    std::optional<int> maximumStreamCount_;
    bool active_ = false;
    std::vector<std::weak_ptr<ContentSharingPickerObserver>> observers_;
};

} // namespace kit
