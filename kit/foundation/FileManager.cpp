/*
 * Resolves the home and applications folders, each from a testing override if set and otherwise
 * from the system. One shared instance carries the overrides, so setting one affects each user of
 * defaultManager().
 */
#include "kit/foundation/FileManager.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace kit {

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

std::filesystem::path FileManager::homeDirectoryForCurrentUser() const {
    if (home_) return *home_;
    // An empty HOME counts as unset and falls through to the user database, then to "/".
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::vector<std::filesystem::path> FileManager::applicationsDirectories() const {
    if (applications_) return *applications_;
    std::error_code ec;
    // The error_code form makes a failed check count as "no such folder" instead of throwing. The
    // fallback below is returned whether or not it exists.
    if (std::filesystem::is_directory("/Applications", ec)) return {"/Applications"};
    return {homeDirectoryForCurrentUser() / "Applications"};
}

void FileManager::setHomeDirectoryForTesting(std::optional<std::filesystem::path> home) { home_ = std::move(home); }

void FileManager::setApplicationsDirectoriesForTesting(std::optional<std::vector<std::filesystem::path>> directories) {
    applications_ = std::move(directories);
}

} // namespace kit
