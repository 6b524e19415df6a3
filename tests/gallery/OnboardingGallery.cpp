// Renders the welcome and screen-access pages to PNG files, for a person to look at.

#include "App/ScreenAccessRecoveryView.hpp"
#include "App/WelcomeView.hpp"
#include "Managers/SettingsStore.hpp"

#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/UserDefaults.hpp"
#include "kit/ui/Inspection.hpp"

#include <filesystem>
#include <iostream>

using namespace kit::ui;
using namespace kestrow;

namespace {

// Preflight refuses throughout while the answer to a request can be switched. This is how access
// looks when it has been granted but does not work yet, which the restart pages need.
class Scripted : public ScreenCapturePermissionProviding {
public:
    bool preflightAccess() override { return false; }
    bool requestAccess() override { return answer; }
    bool answer = false;
};

void render(const std::filesystem::path& dir, const std::string& name, AnyView view, kit::Size size,
            const std::function<void(Inspector&)>& prepare = nullptr) {
    auto graph = ViewGraph::create();
    // Together with the second that passes below, this keeps half-finished animations out of the
    // pictures.
    graph->setReduceMotion(true);
    graph->setRoot(std::move(view));
    graph->setSize(size);
    Inspector in(graph);
    in.flush();
    if (prepare) prepare(in);
    // Runs after prepare so that the effects of its key presses settle too; the flush then brings
    // the views up to date before the file is written.
    kit::MainLoop::main().advance(1);
    in.flush();
    auto path = dir / (name + ".png");
    in.writePNG(path.string(), 2);
    std::cout << path.string() << "\n";
}

} // namespace

void writeOnboardingGallery(const std::filesystem::path& dir) {
    // Keeps the pictures independent of the user's own settings. It is declared before the store
    // that uses it, so it is destroyed after it.
    kit::MemoryDefaults defaults;
    auto store = std::make_shared<SettingsStore>(defaults);
    auto provider = std::make_shared<Scripted>();
    auto manager = std::make_shared<ScreenCapturePermissionManager>(store, provider);
    // Each call gives a view on its first page, but all of them share one manager, so permission
    // state carries over between pictures.
    auto welcome = [&] { return AnyView(WelcomeView(manager, "⌥⇧P", nullptr, nullptr, nullptr, nullptr)); };
    // Return presses the page's default button. Time and a flush must follow, or the next key
    // press could still reach the old page.
    auto next = [](Inspector& in) {
        in.pressReturn();
        kit::MainLoop::main().advance(1);
        in.flush();
    };
    render(dir, "welcome-1-welcome", welcome(), {560, 540});
    render(dir, "welcome-2-privacy", welcome(), {560, 540}, next);
    // The second Return, on the privacy page, asks for access and is refused because the answer is
    // still false.
    render(dir, "welcome-3-access-required", welcome(), {560, 540}, [&](Inspector& in) {
        next(in);
        in.pressReturn();
    });
    // Comes after the pictures that need a refusal. Preflight keeps refusing, so a granted request
    // leads to the restart page and not to a finished setup.
    provider->answer = true;
    manager->resolveAfterReturningFromSystemSettings();
    render(dir, "welcome-4-restart", welcome(), {560, 540}, [&](Inspector& in) {
        next(in);
        in.pressReturn();
    });

    auto recovery = [&] {
        return AnyView(ScreenAccessRecoveryView(manager, "⌥⇧P", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    };
    // Uses the restart state left by the steps above. The failure noted next moves the same
    // manager on to the disabled state, so these two pictures cannot be swapped.
    render(dir, "screen-access-restart", recovery(), {580, 560});
    manager->notePermissionFailure();
    render(dir, "screen-access-disabled", recovery(), {580, 560});
}
