/*
 * Checks which window a picker offers at a pointer position and where its share button goes. The
 * window list is plain data, ordered front to back, so no X server is needed. The same list and
 * configuration serve the whole table of positions, and the configuration is then tightened for
 * one last lookup.
 */
#include "kit/x11/PickerTargets.hpp"

#include <gtest/gtest.h>

namespace {

using kit::x11::PixelRect;
using kit::x11::WindowInfo;

// Makes a window that is on screen and not iconic; tests change those flags afterwards through
// windows.back().
WindowInfo window(xcb_window_t id, PixelRect pixels, std::int32_t pid, std::string identifier = "app") {
    WindowInfo w;
    w.window = id;
    w.pixels = pixels;
    w.processID = pid;
    w.applicationIdentifier = identifier;
    w.isOnScreen = true;
    return w;
}

TEST(PickerTargets, OffersTheFrontmostShareableWindowUnderThePointer) {
    constexpr std::int32_t own = 42;
    // Front to back.
    std::vector<WindowInfo> windows = {
        window(1, {100, 100, 100, 100}, own, "kestrow"),  // one of ours, in front
        window(2, {300, 100, 100, 100}, 7, "excluded.app"),
        window(3, {0, 0, 500, 500}, 8),                    // a big window behind all
    };
    windows.push_back(window(4, {600, 0, 100, 100}, 9));
    windows.back().isOnScreen = false;
    windows.push_back(window(5, {800, 0, 100, 100}, 9));
    windows.back().isIconic = true;
    kit::ContentSharingPickerConfiguration configuration;
    configuration.excludedBundleIDs = {"excluded.app"};
    configuration.excludedWindowIDs = {};

    struct Case {
        const char* name;
        int x, y;
        std::optional<xcb_window_t> expected;
    };
    // A window that may not be offered still blocks those behind it: at (150, 150) window 3 lies
    // under window 1, yet the answer is nothing. Window 3 spans x from 0 up to but not including
    // 500, so (500, 250) misses it.
    const Case cases[] = {
        {"our own window in front hides the one behind", 150, 150, std::nullopt},
        {"an excluded application hides the one behind", 350, 150, std::nullopt},
        {"the big window where nothing covers it", 250, 300, 3},
        {"edges are half open", 500, 250, std::nullopt},
        {"a window not on screen", 650, 50, std::nullopt},
        {"an iconic window", 850, 50, std::nullopt},
        {"empty desktop", 1000, 900, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = kit::x11::pickableWindowAt(windows, c.x, c.y, own, configuration);
        EXPECT_EQ(found ? std::optional<xcb_window_t>(found->window) : std::nullopt, c.expected);
    }
    configuration.excludedWindowIDs = {3};
    EXPECT_FALSE(kit::x11::pickableWindowAt(windows, 250, 300, own, configuration)) << "an excluded window id";
}

// Each offset is half the size difference: 100 + (300 - 150) / 2 = 175 and 200 + (100 - 30) / 2 =
// 235. A window smaller than the button gives negative offsets, (100 - 150) / 2 = -25, and the
// button keeps its full size.
TEST(PickerTargets, TheButtonIsCentredOnTheWindow) {
    EXPECT_EQ(kit::x11::shareButtonRect({100, 200, 300, 100}, 150, 30), (PixelRect{175, 235, 150, 30}));
    EXPECT_EQ(kit::x11::shareButtonRect({0, 0, 100, 20}, 150, 30), (PixelRect{-25, -5, 150, 30}));
}

} // namespace
