#pragma once
// A desktop of its own for the tests of one process: a virtual X server on a free display,
// a window manager, a compositing manager, and X clients started on demand. Everything
// started here ends when the desktop stops.

#include "support/Process.hpp"

#include "kit/x11/Connection.hpp"
#include "kit/x11/ScreenGeometry.hpp"
#include "kit/x11/WindowList.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct DesktopOptions {
    bool windowManager = true;
    bool compositor = true;
    int width = 1600;
    int height = 1000;
};

struct Client {
    pid_t pid = -1;
    xcb_window_t window = XCB_NONE;
};

class Desktop {
public:
    // The desktop the test environment started.
    static Desktop& shared();

    Desktop() = default;
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Returns an explanation when something could not start.
    std::optional<std::string> start(DesktopOptions options = {});
    void stop();

    const std::string& displayName() const { return displayName_; }
    pid_t serverPid() const { return server_.pid(); }
    kit::x11::Connection& connection() { return *connection_; }
    std::shared_ptr<kit::x11::Connection> connectionRef() { return connection_; }
    kit::x11::CoordinateSpace space() const { return kit::x11::CoordinateSpace({0, 0, options_.width, options_.height}, 1.0); }
    int width() const { return options_.width; }
    int height() const { return options_.height; }

    // Starts an X client on this display and waits for its managed, mapped window.
    std::optional<Client> launch(const std::vector<std::string>& argv);
    // Ends one client started here.
    void terminate(pid_t pid);
    // Kills the X server itself (the desktop is dead afterwards).
    void killServer();

    std::vector<kit::x11::WindowInfo> windows();
    std::optional<kit::x11::WindowInfo> window(xcb_window_t window);
    // Moves the pointer there (xdotool) and waits until it is; a synced move to where the
    // pointer already is would wait for a motion that never comes.
    void movePointer(int x, int y);
    // Runs a command with DISPLAY set to this desktop.
    CommandResult command(std::vector<std::string> argv);

private:
    std::vector<std::string> onDisplay(std::vector<std::string> argv) const;

    DesktopOptions options_;
    std::string displayName_;
    Process server_;
    Process windowManager_;
    Process compositor_;
    std::vector<Process> clients_;
    std::shared_ptr<kit::x11::Connection> connection_;
};

} // namespace e2e
