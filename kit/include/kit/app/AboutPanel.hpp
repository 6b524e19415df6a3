#pragma once
// The standard About panel: a titled window "About <name>" with the application icon, the
// name, the version line and the credits. There is only ever one; showing it again
// updates and raises it. Application::orderFrontStandardAboutPanel shows it.

#include "kit/app/AttributedString.hpp"
#include "kit/app/Image.hpp"

#include <memory>
#include <optional>
#include <string>

namespace kit {

class Window;

struct AboutPanelOptions {
    std::optional<std::string> applicationName;
    std::optional<AttributedString> credits;
    // None shows the application icon image, if there is one.
    std::shared_ptr<const Image> applicationIcon;
    // Shown as given, e.g. "Version 1.2".
    std::optional<std::string> applicationVersion;
    // The build, shown in parentheses after the application version.
    std::optional<std::string> version;
    bool operator==(const AboutPanelOptions&) const = default;
};

class AboutPanel {
public:
    AboutPanel() = delete;
    // The panel's window while it exists (also after it was closed), else none.
    static std::shared_ptr<Window> window();
    // The options it shows.
    static std::optional<AboutPanelOptions> options();
    // The name the panel uses: the option, else the main bundle's display name or name.
    static std::string applicationName(const AboutPanelOptions& options);
};

} // namespace kit
