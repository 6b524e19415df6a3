#pragma once
// Showing files to the user in the desktop's file manager. Fire and forget: nothing waits
// for the file manager. A test installs a recorder and sees every request instead.

#include <filesystem>
#include <memory>
#include <vector>

namespace kit::file_viewer {

// Opens the folder of the first item (the desktop has no portable way to select it).
void activateSelecting(const std::vector<std::filesystem::path>& items);
// Opens a file or folder with the desktop's default handler; false when it could not start.
bool open(const std::filesystem::path& item);

struct Recorder {
    std::vector<std::vector<std::filesystem::path>> selections;
    std::vector<std::filesystem::path> opened;
};
// None goes back to the desktop.
void setRecorderForTesting(std::shared_ptr<Recorder> recorder);

} // namespace kit::file_viewer
