#pragma once
// The small panel at the top of the screen under the pointer while the system picker is
// up: it tells the user what to do and offers to pin the Finder window that was in front.

#include "Capture/ClosureButton.hpp"

#include "kit/app/Panel.hpp"

#include <functional>
#include <memory>

namespace kestrow {

class PickerPresentationHostPanel final : public kit::Panel {
public:
    static constexpr double kWidth = 470;
    static constexpr double kHeightWithFinderButton = 104;
    static constexpr double kHeightWithoutFinderButton = 68;

    static std::shared_ptr<PickerPresentationHostPanel> make(std::function<void()> onPinForegroundFinderWindow);
    // Use make(): the kit registers the panel after construction.
    explicit PickerPresentationHostPanel(std::function<void()> onPinForegroundFinderWindow);

    bool canBecomeKey() const override { return true; }
    bool canBecomeMain() const override { return false; }

    // Shows or hides the Finder button and sizes the panel to match.
    void setFinderFallbackAvailable(bool available);
    // Disables the button and says it is working, or brings it back.
    void setFinderFallbackResolving(bool resolving);

    const std::shared_ptr<ClosureButton>& finderFallbackButton() const { return finderFallbackButton_; }

private:
    std::shared_ptr<ClosureButton> finderFallbackButton_;
};

} // namespace kestrow
