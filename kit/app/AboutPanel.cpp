/*
 * Builds and shows the application's about panel, keeping at most one in function-static state. A
 * request goes through the alert backend, which may ask for a delay, and then to showPanel(),
 * which either makes a window or refills the live one with content built from the new options. The
 * accessors for the window and its options answer only while that window is live, so what is left
 * over from a closed panel is not reported.
 */
#include "kit/app/AboutPanel.hpp"

#include "kit/app/Application.hpp"
#include "kit/app/Label.hpp"
#include "kit/app/StackView.hpp"
#include "kit/app/Window.hpp"
#include "kit/backend/AlertBackend.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/Bundle.hpp"

#include <algorithm>

namespace kit {

namespace {

constexpr double kIconSize = 64;
constexpr double kPanelWidth = 280;

class IconView final : public View {
public:
    explicit IconView(std::shared_ptr<const Image> image) : image_(std::move(image)) {
        setFrame({0, 0, kIconSize, kIconSize});
    }
    std::optional<Size> intrinsicContentSize() const override { return Size{kIconSize, kIconSize}; }
    void draw(cairo_t* cr) override {
        // The image may be null, in which case nothing is painted.
        if (image_) image_->draw(cr, bounds());
    }

private:
    std::shared_ptr<const Image> image_;
};

struct PanelState {
    std::shared_ptr<Window> window;
    std::optional<AboutPanelOptions> options;
};

PanelState& panel() {
    static PanelState s;
    return s;
}

// The panel of an earlier desktop (or a closed one) is no longer ours to show.
bool panelIsLive() {
    // A window that is not closed must still be in the application's list, since the list can be
    // cleared while this static state lives on.
    auto& p = panel();
    if (!p.window || p.window->isClosed()) return false;
    auto windows = Application::shared().windows();
    return std::any_of(windows.begin(), windows.end(), [&](const auto& w) { return w == p.window; });
}

std::shared_ptr<Label> makeLabel(const std::string& text, Font font, Color color) {
    auto label = std::make_shared<Label>(text);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

// Joins the two version strings: "2.1" and "45" give "2.1 (45)", "45" alone gives "(45)", and
// neither gives an empty string, for which makeContent() adds no label.
std::string versionLine(const AboutPanelOptions& options) {
    std::string line = options.applicationVersion.value_or("");
    if (options.version && !options.version->empty()) {
        if (!line.empty()) line += " ";
        line += "(" + *options.version + ")";
    }
    return line;
}

std::shared_ptr<View> makeContent(const AboutPanelOptions& options) {
    auto column = std::make_shared<StackView>(StackOrientation::vertical);
    column->setAlignment(StackAlignment::center);
    column->setSpacing(8);
    column->setEdgeInsets({20, 20, 20, 20});
    // Without an icon option the panel shows the application's own icon.
    auto image = options.applicationIcon ? options.applicationIcon : Application::shared().applicationIconImage();
    auto icon = std::make_shared<IconView>(image);
    icon->setHidden(!image);
    column->addArrangedSubview(icon);
    column->addArrangedSubview(makeLabel(AboutPanel::applicationName(options), Font::system(14, FontWeight::bold),
                                         system_color::label));
    std::string version = versionLine(options);
    if (!version.empty()) {
        column->addArrangedSubview(
            makeLabel(version, Font::system(Font::smallSystemFontSize()), system_color::secondaryLabel));
    }
    if (options.credits) {
        const auto& c = *options.credits;
        column->addArrangedSubview(makeLabel(c.string, c.font.value_or(Font::system(Font::smallSystemFontSize())),
                                             c.foregroundColor.value_or(system_color::label)));
    }
    return column;
}

void showPanel(const AboutPanelOptions& options) {
    auto& p = panel();
    p.options = options;
    if (!panelIsLive()) {
        auto content = makeContent(options);
        // The height follows the content but does not drop below 120; the width is fixed.
        Size size{kPanelWidth, std::max(120.0, content->fittingSize().height)};
        p.window = Window::make({{0, 0}, size}, style_mask::titled | style_mask::closable);
        // The shared pointer in the panel state owns the window, so closing must not release it as
        // well.
        p.window->setReleasedWhenClosed(false);
        p.window->setContentView(content);
        p.window->center();
    } else {
        // A live panel gets fresh content but is neither measured nor centered again, so it is not
        // pulled back to the middle of the screen.
        p.window->setContentView(makeContent(options));
    }
    p.window->setTitle("About " + AboutPanel::applicationName(options));
    p.window->makeKeyAndOrderFront();
}

} // namespace

void Application::orderFrontStandardAboutPanel(const AboutPanelOptions& options) {
    assertMainThread();
    double delay = backend::currentAlertBackend().willShowAboutPanel(options);
    // The delay applies only to opening a panel; a live one is updated at once.
    if (delay > 0 && !panelIsLive()) {
        // The options are copied because the caller's reference may be gone when the timer fires.
        // showPanel() checks for a live panel again then, as one may have opened in the meantime.
        MainLoop::main().asyncAfter(delay, [options] {
            assertMainThread();
            showPanel(options);
        });
        return;
    }
    showPanel(options);
}

std::shared_ptr<Window> AboutPanel::window() { return panelIsLive() ? panel().window : nullptr; }

std::optional<AboutPanelOptions> AboutPanel::options() { return panelIsLive() ? panel().options : std::nullopt; }

// An explicit option wins, even an empty one, then the bundle's display name, then its plain name,
// and last an empty string.
std::string AboutPanel::applicationName(const AboutPanelOptions& options) {
    if (options.applicationName) return *options.applicationName;
    auto bundle = Bundle::main();
    if (auto name = bundle.displayName()) return *name;
    return bundle.name().value_or("");
}

} // namespace kit
