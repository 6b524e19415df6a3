// How long a whole rebuild and layout of view trees takes: the pinned window view with its
// crop editor, and a settings-like form of nested stacks with text.

#include "Windows/PinnedWindowView.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ViewGraph.hpp"

#include <benchmark/benchmark.h>

using namespace kit::ui;

namespace {

// The timed part holds the call to make() as well as setRoot() and updateIfNeeded(), so building
// the view values counts too. One graph serves the whole run, which keeps its creation out of the
// figures, and each pass replaces the root the pass before it left. Reading root() through
// DoNotOptimize keeps the result in use.
void rebuild(benchmark::State& state, const std::function<AnyView()>& make, kit::Size size) {
    kit::MainLoop::main().reset();
    auto graph = ViewGraph::create();
    graph->setSize(size);
    for (auto _ : state) {
        graph->setRoot(make());
        graph->updateIfNeeded();
        benchmark::DoNotOptimize(graph->root());
    }
}

void BM_PinWithCropEditor(benchmark::State& state) {
    rebuild(
        state,
        [] {
            kestrow::PinnedWindowView v;
            v.sourceTitle = "Notes";
            v.statusText = "Live";
            v.sourceContentSize = {1600, 900};
            v.isEditingCrop = true;
            v.cropState = kestrow::CropState(0.1, 0.1, 0.6, 0.6);
            return AnyView(v);
        },
        {480, 270});
}
BENCHMARK(BM_PinWithCropEditor);

void BM_SettingsForm(benchmark::State& state) {
    // Shared by the bindings of all the toggles, whose closures each hold a reference, so the bool
    // outlives every tree built from them.
    auto flag = std::make_shared<bool>(true);
    rebuild(
        state,
        [flag] {
            Views sections;
            // Four sections of five rows make 20 labelled toggles per rebuild.
            for (int s = 0; s < 4; ++s) {
                Views rows;
                for (int r = 0; r < 5; ++r)
                    rows.push_back(LabeledContent("Setting " + std::to_string(r),
                                                  Toggle("", Binding<bool>([flag] { return *flag; }, [flag](const bool& v) { *flag = v; }))));
                sections.push_back(Section("Section " + std::to_string(s), rows));
            }
            return Form(sections);
        },
        {520, 640});
}
BENCHMARK(BM_SettingsForm);

} // namespace
