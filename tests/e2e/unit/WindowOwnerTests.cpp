/*
 * Checks how a window's class strings and an optional toolkit identifier become the owner's name,
 * identifier and class. Known file managers are given one common name and identifier, so the rest
 * of the program can treat them alike.
 */
#include "kit/x11/WindowOwner.hpp"

#include <gtest/gtest.h>

namespace {

using kit::x11::WindowOwner;

TEST(WindowOwner, NamesTheOwnerFromWmClass) {
    struct Case {
        const char* name;
        const char* instance;
        const char* className;
        std::optional<std::string_view> applicationID;
        WindowOwner expected;
    };
    // The name comes from the class, the identifier from the toolkit or else the instance; an
    // empty class is replaced by the instance in both places. File managers keep their real class
    // in the third field. The match is exact, so a class of "thunar" is not taken for "Thunar".
    const Case cases[] = {
        {"plain client", "xterm", "XTerm", std::nullopt, {"XTerm", "xterm", "XTerm"}},
        {"toolkit identifier wins", "gedit", "Gedit", "org.gnome.gedit", {"Gedit", "org.gnome.gedit", "Gedit"}},
        {"empty class falls back to the instance", "tool", "", std::nullopt, {"tool", "tool", "tool"}},
        {"GNOME files", "org.gnome.Nautilus", "org.gnome.Nautilus", "org.gnome.Nautilus",
         {"Finder", "com.apple.finder", "org.gnome.Nautilus"}},
        {"older GNOME files", "nautilus", "Nautilus", std::nullopt, {"Finder", "com.apple.finder", "Nautilus"}},
        {"Thunar", "thunar", "Thunar", std::nullopt, {"Finder", "com.apple.finder", "Thunar"}},
        {"PCManFM", "pcmanfm", "Pcmanfm", std::nullopt, {"Finder", "com.apple.finder", "Pcmanfm"}},
        {"Dolphin", "dolphin", "dolphin", std::nullopt, {"Finder", "com.apple.finder", "dolphin"}},
        {"Nemo", "nemo", "Nemo", std::nullopt, {"Finder", "com.apple.finder", "Nemo"}},
        {"Caja", "caja", "Caja", std::nullopt, {"Finder", "com.apple.finder", "Caja"}},
        {"case matters", "THUNAR", "thunar", std::nullopt, {"thunar", "THUNAR", "thunar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::x11::windowOwner(c.instance, c.className, c.applicationID), c.expected);
    }
}

} // namespace
