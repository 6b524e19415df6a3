// The program: Kestrow on the X11 desktop named by $DISPLAY.
#include "App/KestrowApp.hpp"

#include "kit/app/Application.hpp"
#include "kit/app/StatusItem.hpp"
#include "kit/app/WorkspaceLaunching.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/x11/X11Desktop.hpp"

#include "kit/foundation/FileDefaults.hpp"

#include <unistd.h>

#include <cstdio>

int main() {
    auto desktop = kit::x11::X11Desktop::start();
    if (!desktop) {
        std::fprintf(stderr, "Kestrow needs an X11 display; none could be opened.\n");
        return 1;
    }
    kit::WorkspaceLauncher::install(std::make_shared<kit::DesktopWorkspaceLauncher>());
    kit::Application::shared().setActivationPolicy(kit::ActivationPolicy::accessory);
    kestrow::KestrowApp app;
    {
        // SIGINT and SIGTERM quit as the menu's Quit does, so running pins stop cleanly.
        desktop->onTerminationRequest = [](int) { kit::Application::shared().terminate(); };
        app.menuBarExtra()->showStatusButton();
        kit::Application::shared().finishLaunching();
        kit::MainLoop::main().run();
    }
    // Defaults are written on every change; the windows and the connection go with the
    // process, as tearing them down after the loop would outlive the connection.
    if (auto defaults = kit::standardUserDefaults()) defaults->flush();
    std::fflush(nullptr);
    _exit(0);
}
