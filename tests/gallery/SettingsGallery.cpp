// The Settings window's three tabs, rendered for a person to look at.

#include "Capture/ScreenCapturePermissionManager.hpp"
#include "Interaction/SourceInteractionManager.hpp"
#include "Managers/HotKeyManager.hpp"
#include "Managers/SettingsStore.hpp"
#include "Settings/SettingsView.hpp"

#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/UserDefaults.hpp"
#include "kit/ui/Inspection.hpp"

#include <cairo.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

using namespace kit::ui;
using namespace kestrow;

namespace {

// Gives one answer to both questions for its whole life, so a picture shows either access or no
// access and never a change between them.
class FixedAccess final : public ScreenCapturePermissionProviding {
public:
    explicit FixedAccess(bool granted) : granted_(granted) {}
    bool preflightAccess() override { return granted_; }
    bool requestAccess() override { return granted_; }

private:
    bool granted_;
};

void writeTab(const std::filesystem::path& dir, const std::string& name, const std::string& tab, bool granted,
              double scrolledBy = 0) {
    // Each tab gets a reset loop and its own defaults, store and managers, so pictures do not
    // depend on the order in which they are written.
    kit::MainLoop::main().reset();
    kit::MemoryDefaults defaults;
    auto store = std::make_shared<SettingsStore>(defaults);
    store->setDefaultOpacity(0.75);
    auto permission = std::make_shared<ScreenCapturePermissionManager>(store, std::make_shared<FixedAccess>(granted));
    // Takes the store as a plain pointer. The store is declared earlier and held by this function,
    // so it is still there while the picture is made.
    auto hotKeys = HotKeyManager::make(store.get(), false);
    auto interaction = std::make_shared<SourceInteractionManager>();

    auto graph = ViewGraph::create();
    graph->setRoot(AnyView(SettingsView{store, permission, hotKeys, interaction, nullptr, nullptr, nullptr}));
    graph->setSize({SettingsView::kWidth, SettingsView::kHeight});
    Inspector in(graph);
    in.flush();
    // The tab is found by its visible label, so a renamed tab needs the same change in the calls
    // below. An empty name keeps the tab the window opens with.
    if (!tab.empty()) in.tap(in.findText(tab));
    if (scrolledBy > 0) {
        // The pointer is put in the middle of the window so that the wheel event reaches the
        // page's content. A negative amount moves towards the end of the page.
        graph->scrollWheel({SettingsView::kWidth / 2, SettingsView::kHeight / 2}, 0, -scrolledBy);
        in.flush();
    }
    auto image = in.render(2);
    int w = cairo_image_surface_get_width(image.get()), h = cairo_image_surface_get_height(image.get());
    // On the window's background, as the Settings window shows it.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    kit::Color bg = colors::windowBackground;
    // Fills the whole picture before the view is drawn on it, so transparent parts take the
    // window's colour. The alpha of the colour is not used.
    cairo_set_source_rgb(cr, bg.red, bg.green, bg.blue);
    cairo_paint(cr);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto path = dir / (name + ".png");
    cairo_surface_write_to_png(out, path.c_str());
    cairo_surface_destroy(out);
    std::cout << path.string() << "\n";
}

} // namespace

// Without access and with fresh defaults no request has been recorded yet, so the Privacy tab
// shows the undetermined state and not a refusal. The distance of 1000 is meant to exceed what can
// be scrolled, so the picture ends at the bottom of the page.
void writeSettingsGallery(const std::filesystem::path& dir) {
    writeTab(dir, "settings-general", "", true);
    writeTab(dir, "settings-privacy-not-determined", "Privacy", false);
    writeTab(dir, "settings-privacy-enabled", "Privacy", true);
    writeTab(dir, "settings-privacy-scrolled-to-the-end", "Privacy", false, 1000);
    writeTab(dir, "settings-shortcuts", "Shortcuts", false);
}
