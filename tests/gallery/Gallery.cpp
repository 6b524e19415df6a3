// Renders the application's declarative views in their main states to PNG files, for a
// person to look at. Not a test.

#include "Windows/CropEditorView.hpp"
#include "Windows/OpacityControlPopover.hpp"
#include "Windows/PinControlShelfView.hpp"
#include "Windows/PinnedWindowView.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Inspection.hpp"

#include <cairo.h>

#include <filesystem>
#include <iostream>
#include <string>

using namespace kit::ui;
using namespace kestrow;
using Kind = CaptureSourceMetadata::Kind;

namespace {

// Set once at the start of main, before the first write, which builds its file paths from it.
std::filesystem::path outputDir;

// Transparent parts show as a checkerboard, so clipped corners can be seen.
void write(const std::string& name, AnyView view, kit::Size size, const std::function<void(Inspector&)>& prepare = nullptr) {
    // The main loop is shared by the whole process, so each picture starts by resetting it rather
    // than inheriting work from the one before.
    kit::MainLoop::main().reset();
    auto graph = ViewGraph::create();
    graph->setRoot(std::move(view));
    graph->setSize(size);
    Inspector in(graph);
    // The view tree is brought up to date before prepare runs, because prepare finds its targets
    // by position or symbol.
    in.flush();
    if (prepare) prepare(in);
    const double scale = 2;
    auto image = in.render(scale);
    // The size is taken from the rendered image, so the background matches it whatever the scale
    // is.
    int w = cairo_image_surface_get_width(image.get()), h = cairo_image_surface_get_height(image.get());
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    // Tiles are 16 pixels, 8 points at scale 2. Tile (0, 0) has an even sum and gets the lighter
    // 0.9, its neighbour (1, 0) the darker 0.78. Tiles that stick out at the right and bottom
    // edges are clipped by cairo.
    for (int y = 0; y < h; y += 16)
        for (int x = 0; x < w; x += 16) {
            double g = ((x / 16 + y / 16) % 2) ? 0.78 : 0.9;
            cairo_set_source_rgb(cr, g, g, g);
            cairo_rectangle(cr, x, y, 16, 16);
            cairo_fill(cr);
        }
    // Painted over the tiles with cairo's default operator, so they show through only where the
    // view is not opaque.
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_paint(cr);
    // The drawing context is released before the file is written; the surface it drew on is needed
    // until after that and is released separately.
    cairo_destroy(cr);
    auto path = outputDir / (name + ".png");
    cairo_surface_write_to_png(out, path.c_str());
    cairo_surface_destroy(out);
    std::cout << path.string() << "\n";
}

// The base state for the pin pictures, which change single fields of it. Each call makes its own
// zoom state, but copies of one returned view share the pointer.
PinnedWindowView pin() {
    PinnedWindowView v;
    v.sourceTitle = "Safari — Kestrow Docs";
    v.statusText = "Live";
    // 1600 by 1000 has the same ratio as the 360 by 225 pictures, 1.6, so the content fits the pin
    // without distortion.
    v.sourceContentSize = {1600, 1000};
    v.zoomState = std::make_shared<LiveZoomState>();
    return v;
}

// Sets just what the shelf pictures vary, and makes a new zoom state for each of them.
PinControlShelfView shelf(Kind kind, double opacity, CropState crop) {
    PinControlShelfView v;
    v.sourceKind = kind;
    v.opacity = opacity;
    v.cropState = crop;
    v.zoomState = std::make_shared<LiveZoomState>();
    return v;
}

} // namespace

// Defined in OnboardingGallery.cpp and declared here by hand, so a change of its signature must be
// made in both places.
void writeOnboardingGallery(const std::filesystem::path& dir);

int main(int argc, char** argv) {
    // The first argument overrides the directory that is fixed at compile time.
    outputDir = argc > 1 ? argv[1] : KESTROW_GALLERY_DIR;
    // Must come before the first picture, since cairo does not create missing directories. It does
    // no harm if the directory exists.
    std::filesystem::create_directories(outputDir);
    const kit::Size pinSize{360, 225};

    write("pin-live", AnyView(pin()), pinSize);
    auto half = pin();
    half.opacity = 0.5;
    write("pin-opacity-50", AnyView(half), pinSize);
    auto starting = pin();
    starting.showsPlaceholder = true;
    starting.statusText = "Starting live mirror…";
    write("pin-placeholder-starting", AnyView(starting), pinSize);
    // Copied from the starting state, not from pin(), so that the placeholder stays on; the
    // recovery state below does the same.
    auto unavailable = starting;
    unavailable.statusText = "Source window unavailable";
    write("pin-placeholder-unavailable", AnyView(unavailable), pinSize);
    auto recovery = starting;
    recovery.statusText = "Screen access was removed";
    recovery.showsScreenAccessRecovery = true;
    write("pin-placeholder-recovery", AnyView(recovery), pinSize);
    auto editing = pin();
    editing.isEditingCrop = true;
    // The crop is given in fractions of the source, not in pixels or points.
    editing.cropState = CropState(0.2, 0.15, 0.55, 0.6);
    write("pin-crop-editor", AnyView(editing), pinSize);
    write("crop-editor-full", AnyView(CropEditorView({1600, 900}, CropState::full(), "Live", false, nullptr, nullptr)), {400, 300});
    auto camera = pin();
    camera.sourceKind = Kind::camera;
    // A square picture, so that the circle fills it and (120, 120) is its centre. The pointer has
    // to be there before the clock moves, as the 0.3 seconds are for what the hover sets off.
    write("pin-camera-circle-hovered", AnyView(camera), {240, 240}, [](Inspector& in) {
        in.hover({120, 120});
        kit::MainLoop::main().advance(0.3);
    });
    // The view was copied into the earlier picture, so changing the shape here affects only the
    // next one, which is drawn without hovering.
    camera.cameraShape = CameraPinShape::roundedSquare;
    write("pin-camera-rounded-square", AnyView(camera), {240, 240});

    write("shelf-window", AnyView(shelf(Kind::window, 1, CropState::full())), {160, 48});
    write("shelf-window-cropped-translucent", AnyView(shelf(Kind::window, 0.5, CropState(0, 0, 0.5, 1))), {160, 48});
    write("shelf-url", AnyView(shelf(Kind::url, 1, CropState::full())), {160, 48});
    // The picture is much larger than the other shelves to leave room for the popover. The button
    // is found by its symbol name, so a new icon on the shelf needs the same change here.
    write("shelf-popover-open", AnyView(shelf(Kind::window, 0.75, CropState::full())), {320, 240},
          [](Inspector& in) { in.tap(in.findSymbol("circle.lefthalf.filled")); });
    write("opacity-popover", AnyView(OpacityControlPopover(0.5, nullptr)), {290, 140});

    // The bindings below capture these pointers by value, so the values live as long as the
    // controls that read and write them.
    auto on = std::make_shared<bool>(true);
    auto level = std::make_shared<double>(0.6);
    // Must be one of the picker's tags; "b" selects Medium.
    auto choice = std::make_shared<std::string>("b");
    write("kit-controls",
          Form({Section("Buttons",
                        {HStack({Button("Default", [] {}), Button("Bordered", [] {}).buttonStyle(ButtonStyle::bordered),
                                 Button("Prominent", [] {}).buttonStyle(ButtonStyle::borderedProminent),
                                 Button("Delete", ButtonRole::destructive, [] {})}),
                         HStack({Button("Small", [] {}).controlSize(ControlSize::small),
                                 Button("Disabled", [] {}).disabled(true), Label("Pinned", "pin.fill")})}),
                Section("Values", {Toggle("Show border", Binding<bool>([on] { return *on; }, [on](const bool& v) { *on = v; })),
                                   LabeledContent("Opacity", Slider(Binding<double>([level] { return *level; }, [level](const double& v) { *level = v; }),
                                                                    0, 1)
                                                                 .frame(180, std::nullopt)),
                                   Picker("Size", Binding<std::string>([choice] { return *choice; }, [choice](const std::string& v) { *choice = v; }),
                                          {{"a", "Small"}, {"b", "Medium"}, {"c", "Large"}}, PickerStyle::segmented)})}),
          {460, 300});
    // Writes into the same directory, so its picture names must differ from those above.
    writeOnboardingGallery(outputDir);
    return 0;
}
