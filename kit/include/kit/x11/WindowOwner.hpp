#pragma once
// Who owns a window, as the window list and shareable content name it, from WM_CLASS.
// The desktop's file manager answers to the name and identifier the application looks
// for in the system file viewer; its application name stays its own.

#include <optional>
#include <string>
#include <string_view>

namespace kit::x11 {

struct WindowOwner {
    std::string ownerName;
    std::string applicationIdentifier;
    std::string applicationName;
    bool operator==(const WindowOwner&) const = default;
};

// `instance` and `className` are the two halves of WM_CLASS; `applicationID` a toolkit's
// own identifier (_GTK_APPLICATION_ID) when the window has one.
WindowOwner windowOwner(std::string_view instance, std::string_view className,
                        std::optional<std::string_view> applicationID = std::nullopt);

} // namespace kit::x11
