/*
 * Derives a window's owner name and identifier from its WM_CLASS pair and an optional application
 * ID, giving the listed file managers one shared identity.
 */
#include "kit/x11/WindowOwner.hpp"

#include <array>

namespace kit::x11 {

namespace {

constexpr std::array<std::string_view, 7> kFileManagers = {
    "Nautilus", "org.gnome.Nautilus", "Thunar", "Pcmanfm", "dolphin", "Nemo", "Caja",
};

bool isFileManager(std::string_view instance, std::string_view className) {
    for (auto name : kFileManagers) {
        if (name == className || name == instance) return true;
    }
    return false;
}

} // namespace

WindowOwner windowOwner(std::string_view instance, std::string_view className, std::optional<std::string_view> applicationID) {
    std::string name(className.empty() ? instance : className);
    if (isFileManager(instance, className)) return {"Finder", "com.apple.finder", name};
    // An application ID wins unless empty, then the instance, then the class. Instance "navigator"
    // and class "Web" without an ID give the name "Web" and the identifier "navigator".
    std::string identifier(applicationID && !applicationID->empty() ? *applicationID : (instance.empty() ? className : instance));
    return {name, identifier, name};
}

} // namespace kit::x11
