#pragma once
// The windows capture can be pointed at now, as the desktop reports them. Asking can fail
// with an error of the stream error domain (for example when the user declined access).

#include "kit/capture/ShareableWindow.hpp"
#include "kit/dispatch/Async.hpp"

#include <vector>

namespace kit {

class ShareableContent {
public:
    ShareableContent() = default;
    explicit ShareableContent(std::vector<ShareableWindow> windows) : windows_(std::move(windows)) {}

    const std::vector<ShareableWindow>& windows() const { return windows_; }

    // Awaits the desktop's answer; resumes on the main thread. Throws kit::Error.
    static Async<ShareableContent> current();

private:
    std::vector<ShareableWindow> windows_;
};

} // namespace kit
