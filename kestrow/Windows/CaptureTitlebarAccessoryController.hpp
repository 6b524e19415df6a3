#pragma once
// The strip at the left of a titled pin's title bar that says what the pin is: live dot,
// "On Top" badge and the source's title. Rebuilt whole when the title or a flag changes.

#include "Windows/CaptureTitleStripView.hpp"
#include "kit/app/TitlebarAccessoryViewController.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kestrow {

class CaptureTitlebarAccessoryController : public kit::TitlebarAccessoryViewController,
                                           public std::enable_shared_from_this<CaptureTitlebarAccessoryController> {
public:
    using AddressBarToggle = std::function<void(std::function<void(bool)>)>;

    static std::shared_ptr<CaptureTitlebarAccessoryController>
    make(std::string sourceTitle, bool showsSourceWindowActions, bool showsAddressBarAction,
         std::function<void()> onShowSourceWindow, std::function<void()> onToggleParkSource,
         AddressBarToggle onToggleAddressBar);
    CaptureTitlebarAccessoryController(std::string sourceTitle, bool showsSourceWindowActions, bool showsAddressBarAction,
                                       std::function<void()> onShowSourceWindow, std::function<void()> onToggleParkSource,
                                       AddressBarToggle onToggleAddressBar);

    const std::string& sourceTitle() const { return sourceTitle_; }
    bool showsSourceWindowActions() const { return showsSourceWindowActions_; }
    bool showsAddressBarAction() const { return showsAddressBarAction_; }
    bool isKeyboardControlEnabled() const { return isKeyboardControlEnabled_; }
    bool isSourceParked() const { return isSourceParked_; }
    bool isAddressBarVisible() const { return isAddressBarVisible_; }

    // `target` receives the address-bar button's action; the parked and source-window
    // flags do not change the strip.
    static std::shared_ptr<TitleStripContainer>
    makeView(const std::string& sourceTitle, bool isKeyboardControlEnabled, bool isSourceParked, bool isAddressBarVisible,
             bool showsSourceWindowActions, bool showsAddressBarAction,
             std::weak_ptr<CaptureTitlebarAccessoryController> showSourceTarget);

    void updateSourceTitle(std::string title);
    void setKeyboardControlEnabled(bool enabled);
    void setAddressBarVisible(bool visible);
    void rebuildView();

    void toggleAddressBar();
    void showSourceWindow();
    void toggleParkSource();

    TitleStripContainer& stripContainer() const { return static_cast<TitleStripContainer&>(*view()); }

private:
    std::string sourceTitle_;
    bool showsSourceWindowActions_;
    bool showsAddressBarAction_;
    bool isKeyboardControlEnabled_ = false;
    bool isSourceParked_ = false;
    bool isAddressBarVisible_ = true;
    std::function<void()> onShowSourceWindow_;
    std::function<void()> onToggleParkSource_;
    AddressBarToggle onToggleAddressBar_;
};

} // namespace kestrow
