/*
 * Builds the close button, places it in a container that lays it out, and forwards its clicks to
 * `onClose`. The callback is looked up at each click, so replacing the public member takes effect
 * without touching the button.
 */
#include "Windows/CaptureCloseTitlebarAccessoryController.hpp"

#include "Windows/CaptureTitleStripView.hpp"

namespace kestrow {

namespace {

// Holds the button 8 points from its trailing edge, centred vertically.
class CloseButtonContainer : public kit::View {
public:
    CloseButtonContainer() : View({0, 0, 36, 28}) {}
    void layout() override {
        for (auto& button : subviews()) {
            kit::Size s = button->fittingSize();
            // In the initial 36 by 28 bounds, a 16 by 16 button gets x = 36 - 8 - 16 = 12 and y =
            // (28 - 16) / 2 = 6.
            button->setFrame({bounds().width() - 8 - s.width, (bounds().height() - s.height) / 2, s.width, s.height});
        }
    }
};

} // namespace

CaptureCloseTitlebarAccessoryController::CaptureCloseTitlebarAccessoryController(std::function<void()> onClose)
    : onClose(std::move(onClose)) {
    button_ = std::make_shared<TitlebarSymbolButton>("xmark.circle.fill", "Close Pin");
    // The action holds a plain pointer to this controller, which is why the destructor must clear
    // it.
    button_->setAction([this] { closePin(); });
    button_->setContentTintColor(titlebar_color::systemRed);
    button_->setToolTip("Close Pin");
    button_->setAccessibilityLabel("Close Pin");
    auto container = std::make_shared<CloseButtonContainer>();
    container->addSubview(button_);
    setLayoutAttribute(kit::TitlebarLayoutAttribute::right);
    setView(container);
}

CaptureCloseTitlebarAccessoryController::~CaptureCloseTitlebarAccessoryController() {
    // The title bar may keep the button after its controller is gone.
    button_->setAction({});
}

void CaptureCloseTitlebarAccessoryController::closePin() {
    if (onClose) onClose();
}

} // namespace kestrow
