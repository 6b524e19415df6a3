/*
 * Checks what the About command hands to the standard panel for different bundle contents. Each
 * test builds a bundle from JSON, presents it through the shared application, and reads back the
 * options that the simulated desktop recorded. The real panel window is looked at as well, because
 * its title and identifier come from the same call.
 */
#include "App/AboutKestrow.hpp"

#include "kit/app/AboutPanel.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <cairo.h>

namespace {

using kestrow::AboutKestrow;
using kit::MainLoop;

// The simulated desktop is a member, so it exists before SetUp and outlives TearDown. The loop is
// reset on both sides because it is shared with other tests.
class AboutKestrowTest : public ::testing::Test {
protected:
    void SetUp() override { MainLoop::main().reset(); }
    void TearDown() override { MainLoop::main().reset(); }

    // Presents a bundle that has no path, only the given information, and returns the options of
    // that call. Requests pile up over a test, so the last one is the one just made; without a
    // request the result is empty options, which then fail the expectations.
    kit::AboutPanelOptions present(nlohmann::json info) {
        AboutKestrow::present(kit::Application::shared(), kit::Bundle(std::nullopt, std::move(info)));
        const auto& requests = desktop.alerts().aboutPanelRequests();
        return requests.empty() ? kit::AboutPanelOptions{} : requests.back();
    }

    kit::sim::SimDesktop desktop;
};

TEST_F(AboutKestrowTest, TheBundleGivesNameVersionBuildAndTheApplicationIcon) {
    auto icon = std::make_shared<kit::Image>(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4), kit::Size{4, 4});
    // Has to be set before the panel is presented, since the options are filled in at that moment.
    kit::Application::shared().setApplicationIconImage(icon);
    auto options = present({{"CFBundleDisplayName", "Kestrow Beta"},
                            {"CFBundleName", "Kestrow"},
                            {"CFBundleShortVersionString", "1.2"},
                            {"CFBundleVersion", "7"}});
    // The display name wins over the bundle name when both are there.
    EXPECT_EQ(options.applicationName, "Kestrow Beta");
    EXPECT_EQ(options.credits, AboutKestrow::credits());
    EXPECT_EQ(options.applicationIcon, icon);
    // The short version gets a prefix and goes into applicationVersion; the build number goes
    // unchanged into version. The two fields are easy to swap.
    EXPECT_EQ(options.applicationVersion, "Version 1.2");
    EXPECT_EQ(options.version, "7");
    auto panel = kit::AboutPanel::window();
    // Stops the test here if there is no window, as the lines below would use a null pointer.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->title(), "About Kestrow Beta");
    // The identifier does not contain the name, so the window can be found whatever the bundle is
    // called.
    EXPECT_EQ(panel->identifier(), "Kestrow.AboutWindow") << "found under its title";
}

TEST_F(AboutKestrowTest, MissingOrUnusableInformationIsLeftOutOrReplaced) {
    struct Case {
        const char* name;
        nlohmann::json info;
        std::string applicationName;
        std::optional<std::string> applicationVersion;
        std::optional<std::string> build;
    };
    // Only non-empty JSON strings count. A number is treated like a missing key: 3 as display name
    // falls through to "Pins", and 1.2 as version leaves the version out. If no name can be used,
    // "Kestrow" stands in.
    const Case cases[] = {
        {"no name keys", {{"CFBundleShortVersionString", "1.2"}}, "Kestrow", "Version 1.2", std::nullopt},
        {"only the bundle name", {{"CFBundleName", "Pins"}}, "Pins", std::nullopt, std::nullopt},
        {"a display name that is no text", {{"CFBundleDisplayName", 3}, {"CFBundleName", "Pins"}}, "Pins",
         std::nullopt, std::nullopt},
        {"empty short version", {{"CFBundleShortVersionString", ""}, {"CFBundleVersion", "7"}}, "Kestrow",
         std::nullopt, "7"},
        {"empty build", {{"CFBundleShortVersionString", "2.0"}, {"CFBundleVersion", ""}}, "Kestrow", "Version 2.0",
         std::nullopt},
        {"numbers instead of texts", {{"CFBundleShortVersionString", 1.2}, {"CFBundleVersion", 7}}, "Kestrow",
         std::nullopt, std::nullopt},
    };
    // The panel is presented again for each case without a reset between them, so the title check
    // also shows that a later call replaces the earlier name.
    for (const auto& c : cases) {
        auto options = present(c.info);
        EXPECT_EQ(options.applicationName, c.applicationName) << c.name;
        EXPECT_EQ(options.applicationVersion, c.applicationVersion) << c.name;
        EXPECT_EQ(options.version, c.build) << c.name;
        // This test sets no application icon, so the option must stay empty and not hold a blank
        // image.
        EXPECT_EQ(options.applicationIcon, nullptr) << c.name << ": no icon, no option";
        ASSERT_NE(kit::AboutPanel::window(), nullptr);
        EXPECT_EQ(kit::AboutPanel::window()->title(), "About " + c.applicationName) << c.name;
    }
}

// The credits do not depend on the bundle, so they are checked directly without presenting a
// panel.
TEST_F(AboutKestrowTest, CreditsAreSmallSecondaryAndCentred) {
    auto credits = AboutKestrow::credits();
    EXPECT_EQ(credits.string, "Picture-in-Picture for any Mac window.");
    EXPECT_EQ(credits.font, kit::Font::system(kit::Font::smallSystemFontSize()));
    EXPECT_EQ(credits.foregroundColor, kit::system_color::secondaryLabel);
    EXPECT_EQ(credits.alignment, kit::TextAlignment::center);
}

} // namespace
