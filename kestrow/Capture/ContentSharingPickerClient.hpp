#pragma once
// Every operation the content picker coordinator performs on the system picker.

#include "Capture/ContentSharingPickerClientEvent.hpp"

#include "kit/capture/ContentSharingPicker.hpp"

#include <functional>
#include <memory>

namespace kit {
class Stream;
}

namespace kestrow {

class ContentSharingPickerClient {
public:
    virtual ~ContentSharingPickerClient() = default;
    virtual void configure(kit::ContentSharingPickerConfiguration configuration,
                           std::shared_ptr<kit::ContentSharingPickerObserver> observer,
                           std::function<void(ContentSharingPickerClientEvent)> onClientEvent) = 0;
    virtual void setActive(bool active) = 0;
    // For a new capture.
    virtual void presentWindowPicker() = 0;
    // New content for an existing stream.
    virtual void presentWindowPicker(std::shared_ptr<kit::Stream> stream) = 0;
    virtual void finishPresentation() = 0;
};

} // namespace kestrow
