#pragma once
// A modal alert: a style, a message, an informative text, an icon and buttons in order.
// runModal() blocks its caller in a nested loop that keeps running tasks, timers and
// main-queue blocks, gives input only to the topmost alert, drops hot-key presses and
// status-item clicks meanwhile, and nests (the last alert run is answered first).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Window;

enum class AlertStyle { warning = 0, informational = 1, critical = 2 };

using ModalResponse = long;
namespace modal_response {
inline constexpr ModalResponse alertFirstButtonReturn = 1000;
inline constexpr ModalResponse alertSecondButtonReturn = 1001;
inline constexpr ModalResponse alertThirdButtonReturn = 1002;
} // namespace modal_response

// A symbol glyph by name with what it says to assistive technology.
struct AlertIcon {
    std::string symbolName;
    std::string accessibilityDescription;
    bool operator==(const AlertIcon&) const = default;
};

struct AlertButton {
    std::string title;
    // "\r" for the first (default) button, "\x1b" for a later one titled "Cancel".
    std::string keyEquivalent;
    ModalResponse response = modal_response::alertFirstButtonReturn;
    bool operator==(const AlertButton&) const = default;
};

class Alert {
public:
    AlertStyle alertStyle() const { return style_; }
    void setAlertStyle(AlertStyle style) { style_ = style; }
    const std::string& messageText() const { return messageText_; }
    void setMessageText(std::string text) { messageText_ = std::move(text); }
    const std::string& informativeText() const { return informativeText_; }
    void setInformativeText(std::string text) { informativeText_ = std::move(text); }
    // None shows the application icon.
    const std::optional<AlertIcon>& icon() const { return icon_; }
    void setIcon(std::optional<AlertIcon> icon) { icon_ = std::move(icon); }

    const AlertButton& addButtonWithTitle(std::string title);
    const std::vector<AlertButton>& buttons() const { return buttons_; }
    // The response a key press gives (Return, Escape), or none when no button has that key.
    std::optional<ModalResponse> responseForKeyEquivalent(std::string_view key) const;
    std::optional<ModalResponse> responseForButtonTitled(std::string_view title) const;

    // Shows the alert and returns the response of the button that dismissed it.
    ModalResponse runModal();

    // Alerts running now, innermost last.
    static int modalDepth();
    static bool isRunningModal() { return modalDepth() > 0; }
    // Whether input may go to `window`: always when no alert runs, otherwise only to the
    // topmost alert's own window.
    static bool acceptsInput(const Window& window);
    // The backend that draws the topmost alert as a kit window names it here.
    static void setTopmostAlertWindow(Window* window);

private:
    AlertStyle style_ = AlertStyle::warning;
    std::string messageText_;
    std::string informativeText_;
    std::optional<AlertIcon> icon_;
    std::vector<AlertButton> buttons_;
};

} // namespace kit
