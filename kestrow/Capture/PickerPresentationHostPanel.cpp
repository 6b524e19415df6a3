/*
 * Builds a borderless prompt panel with an icon, two lines of text and a button that runs the
 * given callback. The constructor nests stacks from the inside out: the texts, then the icon
 * beside them, then the button below that row. HostContentView positions the outer stack by hand
 * at each layout. Afterwards the two setters adjust only the button and the panel's height to
 * match what the Finder shortcut can do.
 */
#include "Capture/PickerPresentationHostPanel.hpp"

#include "kit/app/ImageView.hpp"
#include "kit/app/Label.hpp"
#include "kit/app/StackView.hpp"
#include "kit/app/VisualEffectView.hpp"
#include "kit/base/MainThread.hpp"

#include <algorithm>

namespace kestrow {

namespace {

constexpr double kInset = 18;

// The effect view that holds the content stack 18 pt in from its leading edge, at most
// 18 pt in from its trailing edge, centred vertically.
class HostContentView final : public kit::VisualEffectView {
public:
    // The parameter has been moved from by the time the body runs, so the body uses the member.
    explicit HostContentView(std::shared_ptr<kit::StackView> stack) : stack_(std::move(stack)) { addSubview(stack_); }

    void layout() override {
        kit::Size fit = stack_->fittingSize();
        // In bounds 400 wide the stack gets at most 364, while one that needs 300 keeps 300. The
        // lower bound of 0 covers bounds narrower than both insets.
        double width = std::min(fit.width, std::max(0.0, bounds().width() - 2 * kInset));
        // Height is not limited: a stack 60 high in bounds of 100 sits at 20, and one taller than
        // the bounds sticks out equally at both ends.
        double y = (bounds().height() - fit.height) / 2;
        stack_->setFrame({kInset, y, width, fit.height});
    }

private:
    std::shared_ptr<kit::StackView> stack_;
};

} // namespace

std::shared_ptr<PickerPresentationHostPanel> PickerPresentationHostPanel::make(std::function<void()> onPin) {
    return kit::Window::make<PickerPresentationHostPanel>(std::move(onPin));
}

// Starts at the taller height, which matches the button being visible until
// setFinderFallbackAvailable says otherwise.
PickerPresentationHostPanel::PickerPresentationHostPanel(std::function<void()> onPinForegroundFinderWindow)
    : kit::Panel({0, 0, kWidth, kHeightWithFinderButton}, kit::style_mask::borderless) {
    kit::assertMainThread();
    // The window itself draws nothing, so the area outside the effect view's rounded corners stays
    // see-through.
    setOpaque(false);
    setBackgroundColor(kit::Color::clear());
    setHasShadow(true);
    // The panel is held by shared pointers, so closing it must not release it as well.
    setReleasedWhenClosed(false);
    setIgnoresMouseEvents(false);
    setCollectionBehavior(kit::collection_behavior::canJoinAllSpaces | kit::collection_behavior::transient |
                          kit::collection_behavior::fullScreenAuxiliary);
    setAccessibilityLabel("Choose a window to pin");

    auto icon = std::make_shared<kit::ImageView>();
    icon->setSymbolName("macwindow.badge.plus");
    icon->setSymbolConfiguration(22, kit::FontWeight::medium);
    icon->setContentTintColor(kit::system_color::accent);
    icon->setFixedSize(kit::Size{28, 28});

    auto title = std::make_shared<kit::Label>("Choose a window to pin");
    title->setFont(kit::Font::system(14, kit::FontWeight::semibold));
    auto subtitle = std::make_shared<kit::Label>("Point to a window, then click the purple Share This Window button");
    subtitle->setFont(kit::Font::system(11));
    subtitle->setTextColor(kit::system_color::secondaryLabel);

    // Kept as a member because both setters change it later; the callback moves into the button,
    // which runs it on a click.
    finderFallbackButton_ = std::make_shared<ClosureButton>("Pin Front Finder Window", std::move(onPinForegroundFinderWindow));
    finderFallbackButton_->setBezelStyle(kit::BezelStyle::rounded);
    finderFallbackButton_->setControlSize(kit::ControlSize::small);
    finderFallbackButton_->setToolTip("Pins the Finder window that was in front when you opened the picker");

    auto texts = std::make_shared<kit::StackView>(kit::StackOrientation::vertical);
    texts->setAlignment(kit::StackAlignment::leading);
    texts->setSpacing(2);
    texts->addArrangedSubview(title);
    texts->addArrangedSubview(subtitle);

    auto row = std::make_shared<kit::StackView>(kit::StackOrientation::horizontal);
    row->setAlignment(kit::StackAlignment::center);
    row->setSpacing(12);
    row->addArrangedSubview(icon);
    row->addArrangedSubview(texts);

    auto outer = std::make_shared<kit::StackView>(kit::StackOrientation::vertical);
    outer->setAlignment(kit::StackAlignment::leading);
    outer->setSpacing(10);
    outer->addArrangedSubview(row);
    outer->addArrangedSubview(finderFallbackButton_);

    auto effect = std::make_shared<HostContentView>(outer);
    effect->setMaterial(kit::Material::popover);
    effect->setBlendingMode(kit::BlendingMode::behindWindow);
    effect->setState(kit::VisualEffectState::active);
    // The corner settings below are made on the layer, so it is requested first.
    effect->setWantsLayer(true);
    effect->layer()->setCornerRadius(15);
    effect->layer()->setCornerCurve(kit::CornerCurve::continuous);
    // Clips the effect view's content to the rounded corners.
    effect->layer()->setMasksToBounds(true);
    setContentView(effect);
}

// Hiding the button and resizing go together, so no empty strip is left where the button was.
void PickerPresentationHostPanel::setFinderFallbackAvailable(bool available) {
    kit::assertMainThread();
    finderFallbackButton_->setHidden(!available);
    setContentSize({kWidth, available ? kHeightWithFinderButton : kHeightWithoutFinderButton});
}

// A disabled button can't start a second request while the first is being resolved. Passing false
// restores both the button and its title, and whether the button is hidden stays as it was.
void PickerPresentationHostPanel::setFinderFallbackResolving(bool resolving) {
    kit::assertMainThread();
    finderFallbackButton_->setEnabled(!resolving);
    finderFallbackButton_->setTitle(resolving ? "Pinning Finder Window…" : "Pin Front Finder Window");
}

} // namespace kestrow
