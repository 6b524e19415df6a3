/*
 * Hands a path to the desktop's xdg-open in a child process or, while a recorder is installed,
 * just notes the request there and starts nothing.
 */
#include "kit/app/FileViewer.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace kit::file_viewer {

namespace {

std::shared_ptr<Recorder>& recorder() {
    static std::shared_ptr<Recorder> r;
    return r;
}

bool spawnOpener(const std::filesystem::path& item) {
    std::string program = "xdg-open", argument = item.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Only a failed launch gives false; what the opener does afterwards, its exit code included,
    // is not reported.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Reap it without making the caller wait.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace

void activateSelecting(const std::vector<std::filesystem::path>& items) {
    if (auto r = recorder()) {
        r->selections.push_back(items);
        return;
    }
    if (items.empty()) return;
    // The opener gets one folder, the first item's parent: /a/b.txt opens /a, and further items
    // have no effect.
    spawnOpener(items.front().parent_path());
}

bool open(const std::filesystem::path& item) {
    if (auto r = recorder()) {
        r->opened.push_back(item);
        return true;
    }
    return spawnOpener(item);
}

void setRecorderForTesting(std::shared_ptr<Recorder> r) { recorder() = std::move(r); }

} // namespace kit::file_viewer
