#pragma once
// Opening other applications and this one anew: finding an application by identifier and
// launching it with a configuration; the completion may come on any thread. The desktop's
// launcher is installed by the program; without one nothing is found and every open fails.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct OpenConfiguration {
    bool activates = false;
    bool createsNewApplicationInstance = false;
    bool operator==(const OpenConfiguration&) const = default;
};

struct RunningApplication {
    std::int32_t processIdentifier = 0;
    bool operator==(const RunningApplication&) const = default;
};

// Either a running application or an error.
using OpenApplicationCompletion = std::function<void(std::optional<RunningApplication>, std::exception_ptr)>;

class WorkspaceLauncher {
public:
    virtual ~WorkspaceLauncher() = default;

    virtual std::optional<std::filesystem::path> urlForApplication(const std::string& bundleIdentifier) = 0;
    virtual void openApplication(const std::filesystem::path& url, const OpenConfiguration& configuration,
                                 OpenApplicationCompletion completion) = 0;

    static WorkspaceLauncher& current();
    // None goes back to the headless launcher.
    static void install(std::shared_ptr<WorkspaceLauncher> launcher);
};

// The Linux desktop: identifiers resolve to .desktop entries under $XDG_DATA_DIRS, the
// main bundle reopens itself once this process has exited, anything else is spawned.
class DesktopWorkspaceLauncher final : public WorkspaceLauncher {
public:
    // How long a relaunched instance waits for this one to exit.
    static constexpr int kRelaunchWaitSeconds = 10;

    std::optional<std::filesystem::path> urlForApplication(const std::string& bundleIdentifier) override;
    void openApplication(const std::filesystem::path& url, const OpenConfiguration& configuration,
                         OpenApplicationCompletion completion) override;

    // The data folders searched for application entries, best first.
    static std::vector<std::filesystem::path> applicationDirectories();
    // The argument vector of a .desktop entry's Exec line, field codes removed; empty when
    // the entry has none.
    static std::vector<std::string> execArguments(const std::filesystem::path& desktopEntry);
    // A child that runs `executable` once `releaseFd` is closed (by the parent's exit), or
    // after `waitSeconds` at the latest.
    struct WaitingLaunch {
        std::int32_t processIdentifier = 0;
        int releaseFd = -1;
    };
    static std::optional<WaitingLaunch> spawnWaiting(const std::filesystem::path& executable, int waitSeconds);
    // Flushes the defaults and starts the bundle's executable once this process has exited.
    static std::optional<std::int32_t> relaunch(const std::filesystem::path& bundle);
    // The executable inside a bundle folder.
    static std::filesystem::path bundleExecutable(const std::filesystem::path& bundle);
};

} // namespace kit
