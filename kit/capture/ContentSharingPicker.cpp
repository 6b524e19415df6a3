/*
 * Process-wide front for the system's content picker: it stores settings and observers, forwards
 * activation and presentation to the backend, and relays the backend's outcome to the observers.
 * One mutex guards the stored state. Backend and observer calls are made after it is released, so
 * they can call back into the picker without deadlocking on it.
 */
#include "kit/capture/ContentSharingPicker.hpp"

#include "kit/backend/Backend.hpp"

#include <algorithm>

namespace kit {

ContentSharingPicker& ContentSharingPicker::shared() {
    static ContentSharingPicker picker;
    return picker;
}

ContentSharingPickerConfiguration ContentSharingPicker::defaultConfiguration() const {
    std::lock_guard lock(mutex_);
    return configuration_;
}

void ContentSharingPicker::setDefaultConfiguration(ContentSharingPickerConfiguration configuration) {
    std::lock_guard lock(mutex_);
    configuration_ = std::move(configuration);
}

std::optional<int> ContentSharingPicker::maximumStreamCount() const {
    std::lock_guard lock(mutex_);
    return maximumStreamCount_;
}

void ContentSharingPicker::setMaximumStreamCount(std::optional<int> count) {
    std::lock_guard lock(mutex_);
    maximumStreamCount_ = count;
}

bool ContentSharingPicker::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

void ContentSharingPicker::setActive(bool active) {
    {
        std::lock_guard lock(mutex_);
        active_ = active;
    }
    backend::current().setPickerActive(active);
}

// Observers are held weakly, so the caller must keep them alive. Adding the same one twice makes
// it receive each report twice.
void ContentSharingPicker::addObserver(const std::shared_ptr<ContentSharingPickerObserver>& observer) {
    std::lock_guard lock(mutex_);
    observers_.push_back(observer);
}

void ContentSharingPicker::removeObserver(const ContentSharingPickerObserver* observer) {
    std::lock_guard lock(mutex_);
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [observer](const auto& w) {
                                        auto s = w.lock();
                                        // Expired entries are swept out along with the requested
                                        // observer, including its duplicates.
                                        return !s || s.get() == observer;
                                    }),
                     observers_.end());
}

void ContentSharingPicker::present(PickerContentStyle style) { present(nullptr, style); }

void ContentSharingPicker::present(const std::shared_ptr<Stream>& stream, PickerContentStyle style) {
    backend::PickerRequest request;
    {
        std::lock_guard lock(mutex_);
        // Presenting while inactive is silently ignored; setActive(true) has to come first.
        if (!active_) return;
        // The request carries a copy of the configuration, so later changes do not affect a picker
        // already being presented.
        request.configuration = configuration_;
    }
    request.style = style;
    request.stream = stream;
    backend::current().presentPicker(request);
}

// Takes strong references to the observers that still exist. The report methods loop over this
// snapshot, so an observer can remove itself during a callback without upsetting the loop, and
// none is destroyed halfway through.
std::vector<std::shared_ptr<ContentSharingPickerObserver>> ContentSharingPicker::liveObservers() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<ContentSharingPickerObserver>> out;
    for (auto& w : observers_) {
        if (auto s = w.lock()) out.push_back(std::move(s));
    }
    return out;
}

void ContentSharingPicker::reportUpdate(ContentFilterRef filter, std::shared_ptr<Stream> stream) {
    for (auto& o : liveObservers()) o->contentSharingPickerDidUpdate(filter, stream);
}

void ContentSharingPicker::reportCancel(std::shared_ptr<Stream> stream) {
    for (auto& o : liveObservers()) o->contentSharingPickerDidCancel(stream);
}

void ContentSharingPicker::reportStartFailure(std::exception_ptr error) {
    for (auto& o : liveObservers()) o->contentSharingPickerStartDidFail(error);
}

// Observers are dropped without being notified.
void ContentSharingPicker::reset() {
    std::lock_guard lock(mutex_);
    configuration_ = {};
    maximumStreamCount_.reset();
    active_ = false;
    observers_.clear();
}

} // namespace kit
