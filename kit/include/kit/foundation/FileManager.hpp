#pragma once
// The user's home and the folders applications are installed in. Linux has no system
// Applications folder: /Applications counts when it exists, else ~/Applications, which the
// installer creates when it needs it.

#include <filesystem>
#include <optional>
#include <vector>

namespace kit {

class FileManager {
public:
    static FileManager& defaultManager();

    std::filesystem::path homeDirectoryForCurrentUser() const;
    // Best first; may be empty.
    std::vector<std::filesystem::path> applicationsDirectories() const;

    // None goes back to the real answers.
    void setHomeDirectoryForTesting(std::optional<std::filesystem::path> home);
    void setApplicationsDirectoriesForTesting(std::optional<std::vector<std::filesystem::path>> directories);

private:
    FileManager() = default;
    std::optional<std::filesystem::path> home_;
    std::optional<std::vector<std::filesystem::path>> applications_;
};

} // namespace kit
