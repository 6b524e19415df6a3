/*
 * Turns the stored title and flags into a title strip through one static builder; the setters
 * store a value and run that builder again, so the strip holds no state to keep in step. The
 * address bar button runs the other way: a click calls the owner's toggle callback with a reply
 * function, and the visibility in that reply comes back through setAddressBarVisible. The setters
 * and the toggle assert the main thread. The button and the reply hold the controller weakly, so
 * neither keeps it alive.
 */
#include "Windows/CaptureTitlebarAccessoryController.hpp"

#include "kit/app/Font.hpp"
#include "kit/base/MainThread.hpp"

namespace kestrow {

// Creation takes two steps because weak_from_this() gives an empty pointer until a shared_ptr owns
// the object. An instance built with the constructor alone has a button that does nothing until
// rebuildView() runs on the shared object.
std::shared_ptr<CaptureTitlebarAccessoryController>
CaptureTitlebarAccessoryController::make(std::string sourceTitle, bool showsSourceWindowActions, bool showsAddressBarAction,
                                         std::function<void()> onShowSourceWindow,
                                         std::function<void()> onToggleParkSource, AddressBarToggle onToggleAddressBar) {
    auto controller = std::make_shared<CaptureTitlebarAccessoryController>(
        std::move(sourceTitle), showsSourceWindowActions, showsAddressBarAction, std::move(onShowSourceWindow),
        std::move(onToggleParkSource), std::move(onToggleAddressBar));
    // The button's target exists only once the controller is shared.
    controller->rebuildView();
    return controller;
}

CaptureTitlebarAccessoryController::CaptureTitlebarAccessoryController(
    std::string sourceTitle, bool showsSourceWindowActions, bool showsAddressBarAction,
    std::function<void()> onShowSourceWindow, std::function<void()> onToggleParkSource, AddressBarToggle onToggleAddressBar)
    : sourceTitle_(std::move(sourceTitle)), showsSourceWindowActions_(showsSourceWindowActions),
      showsAddressBarAction_(showsAddressBarAction), onShowSourceWindow_(std::move(onShowSourceWindow)),
      onToggleParkSource_(std::move(onToggleParkSource)), onToggleAddressBar_(std::move(onToggleAddressBar)) {
    setLayoutAttribute(kit::TitlebarLayoutAttribute::left);
    // Reads the members, since the string parameter has been moved from by now. The empty target
    // makes a click on this first strip find nothing to lock.
    setView(makeView(sourceTitle_, isKeyboardControlEnabled_, isSourceParked_, isAddressBarVisible_,
                     showsSourceWindowActions_, showsAddressBarAction_, {}));
}

// Works only from its arguments, so the constructor can call it before the object is shared.
std::shared_ptr<TitleStripContainer> CaptureTitlebarAccessoryController::makeView(
    const std::string& title, bool isKeyboardControlEnabled, bool, bool isAddressBarVisible, bool,
    bool showsAddressBarAction, std::weak_ptr<CaptureTitlebarAccessoryController> target) {
    registerTitlebarSymbols();
    auto strip = std::make_shared<TitleStripView>();

    auto dot = std::make_shared<TitleStripElement>(kit::Size{8, 8}, "Live capture active");
    // The layer is asked for first because the lines below style the dot through layer().
    dot->setWantsLayer(true);
    dot->layer()->setBackgroundColor(titlebar_color::systemRed);
    // Half of the 8 point side, which rounds the square into a circle.
    dot->layer()->setCornerRadius(4);
    dot->layer()->setShadowColor(titlebar_color::systemRed);
    dot->layer()->setShadowOpacity(0.45);
    dot->layer()->setShadowRadius(2);
    // With no offset the red shadow spreads evenly and reads as a glow.
    dot->layer()->setShadowOffset({0, 0});
    strip->liveDot = dot;

    auto badge = std::make_shared<TitleStripBadge>();
    auto pin = std::make_shared<kit::ImageView>();
    pin->setSymbolName("pin.fill");
    pin->setContentTintColor(titlebar_color::white);
    pin->setSymbolConfiguration(8, kit::FontWeight::bold);
    auto onTop = std::make_shared<kit::Label>("On Top");
    onTop->setFont(kit::Font::system(10, kit::FontWeight::semibold));
    onTop->setTextColor(titlebar_color::white);
    badge->addArrangedSubview(pin);
    badge->addArrangedSubview(onTop);
    badge->setToolTip("This Kestrow stays above other windows");
    badge->setAccessibilityLabel("Always on top");
    strip->badge = badge;

    auto label = std::make_shared<TitleStripLabel>(title);
    label->setFont(kit::Font::system(11, kit::FontWeight::medium));
    label->setTextColor(kit::system_color::label);
    // Shortening in the middle keeps both ends of a long title readable; the tooltip below carries
    // the full text.
    label->setLineBreakMode(kit::LineBreakMode::byTruncatingMiddle);
    label->setMaximumNumberOfLines(1);
    label->setToolTip(title);
    strip->titleLabel = label;

    strip->spacer = std::make_shared<kit::View>();

    strip->addArrangedSubview(strip->liveDot);
    strip->addArrangedSubview(strip->badge);
    strip->addArrangedSubview(strip->titleLabel);
    strip->addArrangedSubview(strip->spacer);

    if (showsAddressBarAction) {
        // The text names what a click will do, while symbol and tint show the present state: a
        // visible bar gives "Hide Address Bar" with the filled symbol in the accent colour.
        std::string buttonTitle = isAddressBarVisible ? "Hide Address Bar" : "Show Address Bar";
        std::string symbol = isAddressBarVisible ? "rectangle.topthird.inset.filled" : "rectangle.topthird.inset";
        auto button = std::make_shared<TitlebarSymbolButton>(symbol, buttonTitle);
        // A strong pointer here would tie controller, view, button and action into a cycle. Once
        // the controller is gone, lock() fails and the click is ignored.
        button->setAction([target] {
            if (auto t = target.lock()) t->toggleAddressBar();
        });
        button->setContentTintColor(isAddressBarVisible ? kit::system_color::accent : kit::system_color::secondaryLabel);
        button->setToolTip(buttonTitle);
        button->setAccessibilityLabel(buttonTitle);
        strip->addressBarButton = button;
        strip->addArrangedSubview(button);
    }

    strip->setToolTip("Kestrow is actively mirroring " + title + " and stays on top");
    // Keyboard control changes only the accessibility text here; the strip looks the same either
    // way.
    if (isKeyboardControlEnabled) {
        strip->setAccessibilityLabel("Kestrow active, always on top, keyboard control on");
        strip->setAccessibilityHelp("Typing into " + title + ". Press Escape to stop keyboard control.");
    } else {
        strip->setAccessibilityLabel("Kestrow active, always on top");
        strip->setAccessibilityHelp("Mirroring " + title + " in the background");
    }
    return std::make_shared<TitleStripContainer>(strip);
}

// Rebuilds even when the title is unchanged, unlike the two flag setters below.
void CaptureTitlebarAccessoryController::updateSourceTitle(std::string title) {
    kit::assertMainThread();
    sourceTitle_ = std::move(title);
    rebuildView();
}

void CaptureTitlebarAccessoryController::setKeyboardControlEnabled(bool enabled) {
    kit::assertMainThread();
    // An unchanged flag leaves the current strip in place instead of swapping in an equal one.
    if (enabled == isKeyboardControlEnabled_) return;
    isKeyboardControlEnabled_ = enabled;
    rebuildView();
}

void CaptureTitlebarAccessoryController::setAddressBarVisible(bool visible) {
    kit::assertMainThread();
    if (visible == isAddressBarVisible_) return;
    isAddressBarVisible_ = visible;
    rebuildView();
}

// Replaces the whole strip, so a reference taken earlier from stripContainer() or its parts no
// longer means the strip on show; fetch it again.
void CaptureTitlebarAccessoryController::rebuildView() {
    setView(makeView(sourceTitle_, isKeyboardControlEnabled_, isSourceParked_, isAddressBarVisible_,
                     showsSourceWindowActions_, showsAddressBarAction_, weak_from_this()));
}

// Does not flip the flag itself, because the owner decides the outcome. If the bar is visible and
// the owner replies false, the strip is rebuilt with "Show Address Bar"; a reply of true changes
// nothing. The reply may come after the controller is gone, but must come on the main thread,
// which the setter asserts.
void CaptureTitlebarAccessoryController::toggleAddressBar() {
    kit::assertMainThread();
    if (!onToggleAddressBar_) return;
    onToggleAddressBar_([weak = weak_from_this()](bool visible) {
        if (auto self = weak.lock()) self->setAddressBarVisible(visible);
    });
}

void CaptureTitlebarAccessoryController::showSourceWindow() {
    // Calling an empty std::function would throw, so a missing callback turns this into a no-op.
    if (onShowSourceWindow_) onShowSourceWindow_();
}

void CaptureTitlebarAccessoryController::toggleParkSource() {
    if (onToggleParkSource_) onToggleParkSource_();
}

} // namespace kestrow
