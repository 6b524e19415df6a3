/*
 * Checks the standard about panel on a simulated desktop. Requests go in through the shared
 * application, and the tests read the result back from its window list, from the panel's static
 * accessors and from the labels in the window's stack view. The application, the panel and the
 * main bundle are shared by the whole process, so the fixture resets the main loop around each
 * test and removes the bundle override afterwards. The icon test goes one step further and renders
 * the window to look at a pixel.
 */
#include "kit/app/AboutPanel.hpp"
#include "kit/app/Application.hpp"
#include "kit/app/Label.hpp"
#include "kit/app/StackView.hpp"
#include "kit/app/Window.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/Bundle.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

namespace {

using kit::AboutPanel;
using kit::AboutPanelOptions;
using kit::Application;
using kit::MainLoop;

// Equal names give equal options, so a test can compare what the panel or the desktop kept with a
// fresh options("Kestrow").
AboutPanelOptions options(std::string name) {
    AboutPanelOptions o;
    o.applicationName = std::move(name);
    o.applicationVersion = "Version 1.2";
    o.version = "7";
    o.credits = kit::AttributedString{"Made for pins.", kit::Font::system(11), kit::system_color::secondaryLabel,
                                      kit::TextAlignment::center};
    return o;
}

// The result holds shared pointers, so a window found here stays alive while the caller keeps it.
// No match gives an empty vector.
std::vector<std::shared_ptr<kit::Window>> windowsTitled(const std::string& title) {
    std::vector<std::shared_ptr<kit::Window>> out;
    for (auto& w : Application::shared().windows()) {
        if (w->title() == title) out.push_back(w);
    }
    return out;
}

// Labels come in the stack's order and other views are skipped, so index 0 is the name although
// the icon view stands before it. A content view that isn't a stack gives an empty list. The
// pointers are borrowed: they last only as long as the window keeps those views.
std::vector<const kit::Label*> labels(const kit::Window& window) {
    std::vector<const kit::Label*> out;
    auto* stack = dynamic_cast<kit::StackView*>(window.contentView());
    if (!stack) return out;
    for (const auto& v : stack->arrangedSubviews()) {
        if (auto* l = dynamic_cast<const kit::Label*>(v.get())) out.push_back(l);
    }
    return out;
}

class AboutPanelTest : public ::testing::Test {
protected:
    void SetUp() override { MainLoop::main().reset(); }
    void TearDown() override {
        // The bundle test replaces the main bundle for the whole process; without this, later
        // tests would still read its names.
        kit::Bundle::setMainForTesting(std::nullopt);
        MainLoop::main().reset();
    }
    kit::sim::SimDesktop desktop;
};

TEST_F(AboutPanelTest, ShowsOneTitledWindowWithTheNameVersionAndCredits) {
    Application::shared().orderFrontStandardAboutPanel(options("Kestrow"));
    auto found = windowsTitled("About Kestrow");
    // Stops the test on a wrong count, because found[0] below needs at least one element.
    ASSERT_EQ(found.size(), 1u);
    auto window = found[0];
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(AboutPanel::window(), window);
    EXPECT_EQ(AboutPanel::options(), options("Kestrow"));

    auto shown = labels(*window);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]->stringValue(), "Kestrow");
    // The two version options share one label: "Version 1.2" and "7" become "Version 1.2 (7)".
    EXPECT_EQ(shown[1]->stringValue(), "Version 1.2 (7)");
    EXPECT_EQ(shown[2]->stringValue(), "Made for pins.");
    EXPECT_EQ(shown[2]->textColor(), kit::system_color::secondaryLabel);
    EXPECT_EQ(shown[2]->font(), kit::Font::system(11));

    // A repeated request must bring back the very same window, so the pointer is compared as well
    // as the count.
    Application::shared().orderFrontStandardAboutPanel(options("Kestrow"));
    EXPECT_EQ(windowsTitled("About Kestrow").size(), 1u) << "only ever one";
    EXPECT_EQ(AboutPanel::window(), window);
}

TEST_F(AboutPanelTest, TheVersionLineLeavesOutWhatIsMissing) {
    struct Case {
        const char* name;
        std::optional<std::string> applicationVersion;
        std::optional<std::string> build;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"both", "Version 2", "9", {"Pins", "Version 2 (9)"}},
        {"no build", "Version 2", std::nullopt, {"Pins", "Version 2"}},
        {"no version", std::nullopt, "9", {"Pins", "(9)"}},
        {"neither", std::nullopt, std::nullopt, {"Pins"}},
    };
    // The panel from the case before is still open when the next request comes, so the labels must
    // follow the newest options. With neither version nor build there is no version label at all,
    // which leaves the name alone.
    for (const auto& c : cases) {
        AboutPanelOptions o;
        o.applicationName = "Pins";
        o.applicationVersion = c.applicationVersion;
        o.version = c.build;
        Application::shared().orderFrontStandardAboutPanel(o);
        std::vector<std::string> texts;
        for (auto* l : labels(*AboutPanel::window())) texts.push_back(l->stringValue());
        EXPECT_EQ(texts, c.expected) << c.name;
    }
}

TEST_F(AboutPanelTest, TheSimulatedDesktopCanDelayItsAppearance) {
    desktop.alerts().setAboutPanelDelay(0.12);
    Application::shared().orderFrontStandardAboutPanel(options("Kestrow"));
    // The clock stands still between the two requests, so the panel is due 0.12 after both: absent
    // at 0.11, there once the last 0.01 has passed.
    Application::shared().orderFrontStandardAboutPanel(options("Kestrow"));
    EXPECT_TRUE(windowsTitled("About Kestrow").empty());
    MainLoop::main().advance(0.11);
    EXPECT_TRUE(windowsTitled("About Kestrow").empty());
    MainLoop::main().advance(0.01);
    EXPECT_EQ(windowsTitled("About Kestrow").size(), 1u) << "two requests in the delay still make one panel";
    // The desktop records each request, even when several of them end in one window.
    EXPECT_EQ(desktop.alerts().aboutPanelRequests().size(), 2u);
    EXPECT_EQ(desktop.alerts().aboutPanelRequests()[0], options("Kestrow"));
}

TEST_F(AboutPanelTest, AClosedPanelComesBackAsANewWindow) {
    Application::shared().orderFrontStandardAboutPanel(options("Kestrow"));
    // Holding the closed window keeps its address in use, so a different pointer later proves that
    // a new window was made.
    auto first = AboutPanel::window();
    first->close();
    EXPECT_EQ(AboutPanel::window(), nullptr);
    Application::shared().orderFrontStandardAboutPanel(options("Kestrow"));
    ASSERT_NE(AboutPanel::window(), nullptr);
    EXPECT_NE(AboutPanel::window(), first);
    EXPECT_TRUE(AboutPanel::window()->isVisible());
}

TEST_F(AboutPanelTest, WithoutANameTheBundleNamesTheApplication) {
    struct Case {
        const char* name;
        nlohmann::json info;
        std::string expected;
    };
    const Case cases[] = {
        {"display name", {{"CFBundleDisplayName", "Shown"}, {"CFBundleName", "Plain"}}, "Shown"},
        {"bundle name", {{"CFBundleName", "Plain"}}, "Plain"},
        {"nothing", nlohmann::json::object(), ""},
    };
    // The name is asked for directly with default options, so no panel opens. When both keys are
    // present, CFBundleDisplayName wins over CFBundleName: "Shown", not "Plain".
    for (const auto& c : cases) {
        kit::Bundle::setMainForTesting(kit::Bundle(std::nullopt, c.info));
        EXPECT_EQ(AboutPanel::applicationName({}), c.expected) << c.name;
    }
}

TEST_F(AboutPanelTest, TheIconOfTheOptionsOrElseTheApplicationsIsDrawn) {
    // One solid colour fills the icon, so the pixel check doesn't depend on which part of it is
    // sampled.
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(pixels);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    // The context has its own reference to the surface, so destroying it leaves pixels usable for
    // the image below.
    cairo_destroy(cr);
    auto icon = std::make_shared<kit::Image>(pixels, kit::Size{8, 8});
    Application::shared().setApplicationIconImage(icon);
    EXPECT_EQ(Application::shared().applicationIconImage(), icon);

    AboutPanelOptions o = options("Kestrow");
    o.applicationIcon = icon;
    Application::shared().orderFrontStandardAboutPanel(o);
    auto window = AboutPanel::window();
    auto* stack = dynamic_cast<kit::StackView*>(window->contentView());
    ASSERT_NE(stack, nullptr);
    auto iconView = stack->arrangedSubviews().front();
    EXPECT_FALSE(iconView->isHidden());
    // Layout has to run before frame() is read, because the sampling point is worked out from the
    // icon's frame.
    window->contentView()->layoutSubtreeIfNeeded();

    cairo_surface_t* image = desktop.render(*window);
    kit::Rect frame = iconView->frame();
    // The centre of the icon in the rendered window (title bar on top, y down).
    int x = int(frame.midX());
    int y = int(kit::Window::kTitleBarHeight + frame.midY());
    // Cairo may still hold back drawing; the flush must come before the pixel memory is read
    // directly.
    cairo_surface_flush(image);
    auto* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    // Rows are stride bytes apart and pixels four bytes. The 32-bit word holds alpha, red, green
    // and blue from the top byte down, so opaque red reads as 0xFFFF0000.
    std::uint32_t pixel = *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4);
    EXPECT_EQ(pixel, 0xFFFF0000u);
    cairo_surface_destroy(image);

    // The fallback goes from the options' icon to the application's, then to none. The icon view
    // stays first in the stack and is only hidden in the last case, which is why front() still
    // finds it.
    o.applicationIcon = nullptr;
    Application::shared().orderFrontStandardAboutPanel(o);
    stack = dynamic_cast<kit::StackView*>(AboutPanel::window()->contentView());
    EXPECT_FALSE(stack->arrangedSubviews().front()->isHidden()) << "the application icon stands in";
    Application::shared().setApplicationIconImage(nullptr);
    Application::shared().orderFrontStandardAboutPanel(o);
    stack = dynamic_cast<kit::StackView*>(AboutPanel::window()->contentView());
    EXPECT_TRUE(stack->arrangedSubviews().front()->isHidden()) << "no icon at all";
}

} // namespace
