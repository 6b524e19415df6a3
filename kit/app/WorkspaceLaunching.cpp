/*
 * Finds and starts applications through the installed launcher, or through a headless fallback
 * that refuses every request. The desktop launcher turns a path into an argument list, taken from
 * a desktop entry's Exec line, a bundle's executable or the path itself, and spawns it. Opening
 * the running bundle as a new instance goes another way: a forked child waits on a pipe until this
 * process ends or a timeout passes, and only then executes the program. The desktop launcher
 * reports its results from detached threads, so completions must not assume the caller's thread.
 */
#include "kit/app/WorkspaceLaunching.hpp"

#include "kit/base/Error.hpp"
#include "kit/foundation/Bundle.hpp"
#include "kit/foundation/FileDefaults.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

extern char** environ;

namespace kit {

namespace fs = std::filesystem;

namespace {

class HeadlessLauncher final : public WorkspaceLauncher {
public:
    std::optional<fs::path> urlForApplication(const std::string&) override { return std::nullopt; }
    void openApplication(const fs::path& url, const OpenConfiguration&, OpenApplicationCompletion completion) override {
        // The failure is delivered synchronously, before this call returns, unlike in the desktop
        // launcher.
        if (completion) completion(std::nullopt, std::make_exception_ptr(Error("kit.workspace", 1, "Cannot open " + url.string())));
    }
};

std::shared_ptr<WorkspaceLauncher>& installed() {
    static std::shared_ptr<WorkspaceLauncher> launcher;
    return launcher;
}

std::exception_ptr openError(const std::string& what) {
    return std::make_exception_ptr(Error("kit.workspace", 2, what));
}

// Spawns argv; the completion is told from a thread of its own, which also reaps the child.
void spawnDetached(const std::vector<std::string>& arguments, OpenApplicationCompletion completion) {
    // The spawn call wants mutable strings, so the arguments are copied. The pointers in argv
    // refer into this copy, which must stay unchanged until the spawn returns.
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // An empty list becomes ENOENT without a spawn, since argv[0] would be null. posix_spawnp
    // returns its error code directly and searches PATH for names without a slash.
    int rc = args.empty() ? ENOENT : posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // Everything is captured by value because this function returns while the thread may still be
    // running.
    std::thread([rc, pid, completion = std::move(completion), name = args.empty() ? std::string() : args[0]] {
        if (completion) {
            if (rc == 0) {
                completion(RunningApplication{pid}, nullptr);
            } else {
                completion(std::nullopt, openError("Cannot start " + name));
            }
        }
        // Reaping comes after the completion and blocks this thread for the child's whole life;
        // without it an exited child would remain a zombie.
        if (rc == 0) waitpid(pid, nullptr, 0);
    }).detach();
}

bool isExecutableFile(const fs::path& path) {
    struct stat st {};
    // The regular-file test matters because directories can pass the X_OK check too.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

WorkspaceLauncher& WorkspaceLauncher::current() {
    static HeadlessLauncher headless;
    // An installed launcher takes precedence. The caller gets a plain reference, so that launcher
    // must stay owned for as long as the reference is used.
    if (auto& l = installed()) return *l;
    return headless;
}

void WorkspaceLauncher::install(std::shared_ptr<WorkspaceLauncher> launcher) { installed() = std::move(launcher); }

// The user's directory comes first, then the system ones in their listed order, and lookups rely
// on that precedence. A variable set to an empty string counts as unset. With only HOME=/home/u
// set, the result is /home/u/.local/share/applications, /usr/local/share/applications and
// /usr/share/applications.
std::vector<fs::path> DesktopWorkspaceLauncher::applicationDirectories() {
    std::vector<fs::path> result;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home) {
        result.push_back(fs::path(home) / "applications");
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        result.push_back(fs::path(h) / ".local/share/applications");
    }
    std::string dirs = std::getenv("XDG_DATA_DIRS") && *std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS")
                                                                                       : "/usr/local/share:/usr/share";
    std::stringstream stream(dirs);
    std::string dir;
    while (std::getline(stream, dir, ':')) {
        if (!dir.empty()) result.push_back(fs::path(dir) / "applications");
    }
    return result;
}

// Returns the arguments of the first Exec line in the main group. An empty result covers an
// unreadable file, a missing Exec line and a line that leaves no arguments.
std::vector<std::string> DesktopWorkspaceLauncher::execArguments(const fs::path& desktopEntry) {
    std::ifstream in(desktopEntry);
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            // Other groups, such as those for extra actions, can have their own Exec lines, which
            // must not be picked up.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.rfind("Exec=", 0) != 0) continue;
        // Split on blanks, honouring double quotes; drop the %f/%u/… field codes.
        std::vector<std::string> args;
        std::string current;
        // The second flag records that a quote was seen, so "" still yields an empty argument
        // instead of vanishing.
        bool quoted = false, any = false;
        // Index 5 is the first character after "Exec=".
        for (std::size_t i = 5; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                quoted = !quoted;
                any = true;
            } else if (c == '\\' && quoted && i + 1 < line.size()) {
                current += line[++i];
            } else if ((c == ' ' || c == '\t') && !quoted) {
                if (any || !current.empty()) args.push_back(current);
                current.clear();
                any = false;
            } else {
                current += c;
            }
        }
        if (any || !current.empty()) args.push_back(current);
        std::vector<std::string> result;
        for (auto& a : args) {
            // A lone field code drops the whole argument: foo "My App" %U gives foo and My App.
            if (a.size() == 2 && a[0] == '%') continue;
            std::string cleaned;
            for (std::size_t i = 0; i < a.size(); ++i) {
                // Codes inside a longer argument are cut out, so --icon=%i becomes --icon= and
                // 100%% becomes 100%. A single % at the very end is kept.
                if (a[i] == '%' && i + 1 < a.size()) {
                    if (a[i + 1] == '%') cleaned += '%';
                    ++i;
                    continue;
                }
                cleaned += a[i];
            }
            result.push_back(cleaned);
        }
        return result;
    }
    return {};
}

std::optional<fs::path> DesktopWorkspaceLauncher::urlForApplication(const std::string& bundleIdentifier) {
    if (auto bundle = Bundle::main(); bundle.bundleIdentifier() == bundleIdentifier && bundle.bundlePath()) {
        return bundle.bundlePath();
    }
    // Apart from the running bundle's own identifier, this is the only one resolved; it is mapped
    // to the settings program of a Linux desktop.
    if (bundleIdentifier != "com.apple.systempreferences") return std::nullopt;
    static const char* const entries[] = {"gnome-control-center.desktop", "org.gnome.Settings.desktop",
                                          "systemsettings.desktop", "kdesystemsettings.desktop",
                                          "xfce-settings-manager.desktop", "xfce4-settings-manager.desktop",
                                          "cinnamon-settings.desktop", "mate-control-center.desktop",
                                          "lxqt-config.desktop"};
    for (const auto& dir : applicationDirectories()) {
        // Directory order outranks entry order: any listed entry in the user's directory wins over
        // all those in system directories. Entries without a usable Exec line are passed over.
        for (const char* entry : entries) {
            std::error_code ec;
            fs::path candidate = dir / entry;
            if (fs::is_regular_file(candidate, ec) && !execArguments(candidate).empty()) return candidate;
        }
    }
    return std::nullopt;
}

fs::path DesktopWorkspaceLauncher::bundleExecutable(const fs::path& bundle) {
    auto info = Bundle::atPath(bundle);
    return bundle / info.infoString("CFBundleExecutable").value_or("kestrow");
}

// Nothing is written to the pipe; its closing is the signal. The parent holds the write end, and
// when the parent ends the kernel closes it, which wakes the child's poll. The returned descriptor
// must therefore stay open, as closing it early releases the child at once.
std::optional<DesktopWorkspaceLauncher::WaitingLaunch> DesktopWorkspaceLauncher::spawnWaiting(const fs::path& executable,
                                                                                               int waitSeconds) {
    if (!isExecutableFile(executable)) return std::nullopt;
    int fds[2];
    // Close-on-exec keeps other spawned programs from inheriting the write end, which would hold
    // the pipe open after this process has ended.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    // Everything the child touches is prepared before the fork: it may only make async-safe calls.
    std::string program = executable.string();
    char* argv[] = {program.data(), nullptr};
    const int readFd = fds[0];
    const int timeoutMs = waitSeconds * 1000;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        // A session of its own detaches the child from the parent's controlling terminal.
        setsid();
        // The child's own copy of the write end would otherwise keep the pipe open, and only the
        // timeout could end the wait.
        close(fds[1]);
        // The parent blocks its termination signals; the new instance must not inherit that.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct pollfd pfd {
            readFd, POLLIN, 0
        };
        char byte;
        while (true) {
            // An interrupted poll or a received byte starts the wait again with the full timeout.
            // End of file, a timeout or another error leaves the loop, and the launch goes ahead.
            int n = poll(&pfd, 1, timeoutMs);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0 && read(readFd, &byte, 1) > 0) continue;
            break;
        }
        close(readFd);
        // Descriptors the parent left open (its X connection, …) stay out of the new instance.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        execve(argv[0], argv, environ);
        // Reached only if execve fails. _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    close(readFd);
    return WaitingLaunch{pid, fds[1]};
}

std::optional<std::int32_t> DesktopWorkspaceLauncher::relaunch(const fs::path& bundle) {
    // Settings are flushed before the fork so that the new instance can read them from the start.
    if (auto defaults = standardUserDefaults()) defaults->flush();
    auto launch = spawnWaiting(bundleExecutable(bundle), kRelaunchWaitSeconds);
    if (!launch) return std::nullopt;
    // The write end stays open (and close-on-exec) until this process ends.
    return launch->processIdentifier;
}

void DesktopWorkspaceLauncher::openApplication(const fs::path& url, const OpenConfiguration& configuration,
                                               OpenApplicationCompletion completion) {
    auto main = Bundle::main().bundlePath();
    // The comparison is purely lexical: /opt/./A.app matches /opt/A.app, but symbolic links are
    // not resolved. Without the new-instance flag, the running bundle is spawned like any other.
    if (main && fs::path(url).lexically_normal() == fs::path(*main).lexically_normal() &&
        configuration.createsNewApplicationInstance) {
        auto pid = relaunch(url);
        std::thread([pid, completion = std::move(completion)] {
            if (!completion) return;
            if (pid) {
                completion(RunningApplication{*pid}, nullptr);
            } else {
                completion(std::nullopt, openError("The application could not be started again."));
            }
        }).detach();
        return;
    }
    std::vector<std::string> args;
    if (url.extension() == ".desktop") {
        // An entry without arguments gives an empty list, which spawnDetached reports to the
        // completion as a failure.
        args = execArguments(url);
    } else if (url.extension() == ".app") {
        args = {bundleExecutable(url).string()};
    } else {
        args = {url.string()};
    }
    spawnDetached(args, std::move(completion));
}

} // namespace kit
