#pragma once
// The strip in a titled pin's title bar: a red live dot, the blue "On Top" badge, the
// source's title and, for content with an address bar, its toggle button, on the header
// material. Built whole from its inputs; a change builds a new one.

#include "Windows/TitlebarSymbolButton.hpp"
#include "kit/app/ImageView.hpp"
#include "kit/app/Label.hpp"
#include "kit/app/StackView.hpp"
#include "kit/app/VisualEffectView.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrow {

namespace titlebar_color {
inline constexpr kit::Color systemRed = kit::Color::rgba(1.0, 0.231, 0.188);
inline constexpr kit::Color systemBlue = kit::Color::rgba(0.0, 0.478, 1.0);
inline constexpr kit::Color white = kit::Color::rgba(1, 1, 1);
} // namespace titlebar_color

// A fixed-size view that stands alone for accessibility.
class TitleStripElement : public kit::View {
public:
    TitleStripElement(kit::Size size, std::string accessibilityLabel);
    bool isAccessibilityElement() const { return true; }
    std::optional<kit::Size> intrinsicContentSize() const override { return size_; }

private:
    kit::Size size_;
};

class TitleStripBadge : public kit::StackView {
public:
    static constexpr double kWidth = 62;
    TitleStripBadge();
    bool isAccessibilityElement() const { return true; }
    kit::Size fittingSize() override;
    void draw(cairo_t* cr) override;
};

// The title: its own width within 72 and 250 points, truncated in the middle.
class TitleStripLabel : public kit::Label {
public:
    static constexpr double kMinimumWidth = 72;
    static constexpr double kMaximumWidth = 250;
    explicit TitleStripLabel(std::string title);
    std::optional<kit::Size> intrinsicContentSize() const override;
};

class TitleStripView : public kit::StackView {
public:
    TitleStripView();
    bool isAccessibilityElement() const { return true; }
    const std::string& accessibilityHelp() const { return accessibilityHelp_; }
    void setAccessibilityHelp(std::string help) { accessibilityHelp_ = std::move(help); }

    std::shared_ptr<TitleStripElement> liveDot;
    std::shared_ptr<TitleStripBadge> badge;
    std::shared_ptr<TitleStripLabel> titleLabel;
    std::shared_ptr<kit::View> spacer;
    std::shared_ptr<TitlebarSymbolButton> addressBarButton;

private:
    std::string accessibilityHelp_;
};

// The header-material container (400 × 28) that holds the strip across its width.
class TitleStripContainer : public kit::VisualEffectView {
public:
    explicit TitleStripContainer(std::shared_ptr<TitleStripView> strip);
    TitleStripView& strip() const { return *strip_; }
    void layout() override;

private:
    std::shared_ptr<TitleStripView> strip_;
};

} // namespace kestrow
