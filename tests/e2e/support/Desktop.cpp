/*
 * Brings up a private X desktop in dependent steps and runs clients and commands on it. start()
 * launches the server, learns its display name, connects, and then waits for the window manager
 * and the compositor to prove themselves over that connection. Everything later relies on the
 * display name and connection set there, so queries and launches need a successful start() first.
 * stop() takes the pieces down in reverse, and the started processes are owned by Process members,
 * which end them.
 */
#include "support/Desktop.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace e2e {

Desktop& Desktop::shared() {
    static Desktop desktop;
    return desktop;
}

Desktop::~Desktop() { stop(); }

std::optional<std::string> Desktop::start(DesktopOptions options) {
    options_ = options;
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    // Only the read end is closed on exec. The server must inherit the write end, because it is
    // told that descriptor's number on its command line.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    server_ = Process::spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                              "-noreset"});
    // With this copy closed, the server holds the last write end, so read() reports end of file if
    // the server exits early.
    close(fds[1]);
    if (server_.pid() <= 0) {
        close(fds[0]);
        return "Xvfb could not be started (is it installed? scripts/install-deps)";
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may arrive in pieces, so only the newline marks it as complete. Polling in slices
    // of 100 ms lets a server that died be noticed well before the 20 seconds are over.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            if (!server_.isRunning()) break;
            continue;
        }
        char chunk[32];
        auto got = read(fds[0], chunk, sizeof chunk);
        if (got <= 0) break;
        number.append(chunk, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return "Xvfb did not report a display";
    // Output of "99\n" becomes the display name ":99". onDisplay() uses it, so it must be set
    // before any other program is spawned.
    number.erase(number.find('\n'));
    displayName_ = ":" + number;

    connection_ = kit::x11::Connection::open(displayName_);
    if (!connection_) return "no connection to " + displayName_;

    if (options.windowManager) {
        windowManager_ = Process::spawn(onDisplay({"openbox", "--sm-disable"}));
        // A running window manager publishes a check window on the root. Until that property
        // exists the reply fails or names no window.
        bool managed = waitUntil([&] {
            xcb_window_t check = XCB_NONE;
            return xcb_ewmh_get_supporting_wm_check_reply(
                       connection_->ewmh(), xcb_ewmh_get_supporting_wm_check(connection_->ewmh(), connection_->root()), &check,
                       nullptr) != 0 &&
                   check != XCB_NONE;
        }, std::chrono::seconds(20));
        if (!managed) return "openbox did not start";
        // The manager announces itself before it takes new windows, and a window mapped in
        // between stays unmanaged: map probes until one is managed.
        auto* x = connection_->xcb();
        // Reads the manager's client list afresh on each call. A failed reply counts as not
        // managed, and the wipe releases the reply's memory once the search is done.
        auto isManaged = [&](xcb_window_t window) {
            xcb_ewmh_get_windows_reply_t list{};
            if (!xcb_ewmh_get_client_list_reply(connection_->ewmh(), xcb_ewmh_get_client_list(connection_->ewmh(), 0), &list, nullptr))
                return false;
            bool found = std::find(list.windows, list.windows + list.windows_len, window) != list.windows + list.windows_len;
            xcb_ewmh_get_windows_reply_wipe(&list);
            return found;
        };
        // Each round maps a new probe, since one that was missed would stay unmanaged. It gets 500
        // ms and is destroyed either way, so no probe is left on the desktop for the tests.
        bool ready = waitUntil([&] {
            xcb_window_t probe = xcb_generate_id(x);
            xcb_create_window(x, XCB_COPY_FROM_PARENT, probe, connection_->root(), 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_map_window(x, probe);
            xcb_flush(x);
            bool managed = waitUntil([&] { return isManaged(probe); }, std::chrono::milliseconds(500));
            xcb_destroy_window(x, probe);
            xcb_flush(x);
            return managed;
        }, std::chrono::seconds(20));
        if (!ready) return "openbox does not manage windows";
    }
    if (options.compositor) {
        compositor_ = Process::spawn(onDisplay({"xcompmgr"}));
        if (!waitUntil([&] { return connection_->hasCompositingManager(); }, std::chrono::seconds(20)))
            return "xcompmgr did not start";
    }
    return std::nullopt;
}

// Clients, compositor and manager go first because they need the server, and the connection is
// dropped before its server ends. A second call, such as the destructor's after an explicit stop,
// finds nothing running and does no harm.
void Desktop::stop() {
    for (auto& client : clients_) client.terminate();
    clients_.clear();
    compositor_.terminate();
    windowManager_.terminate();
    connection_.reset();
    server_.terminate();
}

std::optional<Client> Desktop::launch(const std::vector<std::string>& argv) {
    auto process = Process::spawn(onDisplay(argv));
    if (process.pid() <= 0) return std::nullopt;
    Client client{process.pid(), XCB_NONE};
    // Stored before the wait, so a client that never shows a window is still ended by stop(). Only
    // the pid is kept in `client`, as `process` is moved from here.
    clients_.push_back(std::move(process));
    bool found = waitUntil([&] {
        for (const auto& w : windows()) {
            // Windows are matched by pid, which works because onDisplay() keeps the spawned pid.
            // The width test passes over one-pixel helper windows.
            if (w.processID == client.pid && w.isOnScreen && w.bounds.width() > 1) {
                client.window = w.window;
                return true;
            }
        }
        return false;
    }, std::chrono::seconds(20));
    if (!found) return std::nullopt;
    return client;
}

void Desktop::terminate(pid_t pid) {
    auto it = std::find_if(clients_.begin(), clients_.end(), [pid](Process& p) { return p.pid() == pid; });
    if (it == clients_.end()) return;
    it->terminate();
    clients_.erase(it);
}

// The wait also reaps the server, so a later stop() sees it as ended and sends no signal.
void Desktop::killServer() {
    server_.kill(SIGKILL);
    server_.wait(std::chrono::seconds(5));
}

std::vector<kit::x11::WindowInfo> Desktop::windows() { return kit::x11::queryWindows(*connection_, space()); }

std::optional<kit::x11::WindowInfo> Desktop::window(xcb_window_t window) {
    return kit::x11::queryWindow(*connection_, space(), window);
}

CommandResult Desktop::command(std::vector<std::string> argv) { return run(onDisplay(std::move(argv))); }

void Desktop::movePointer(int x, int y) {
    auto* xcb = connection_->xcb();
    auto* reply = xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, connection_->root()), nullptr);
    // A missing reply counts as being elsewhere, so the move is then attempted. Coordinates are
    // root pixels from the top left, unlike the kit's bottom-left points.
    bool there = reply && reply->root_x == x && reply->root_y == y;
    std::free(reply);
    if (!there) command({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

std::vector<std::string> Desktop::onDisplay(std::vector<std::string> argv) const {
    // env execs the program in place, so the pid stays the program's own.
    argv.insert(argv.begin(), {"env", "DISPLAY=" + displayName_});
    return argv;
}

} // namespace e2e
