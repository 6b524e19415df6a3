/*
 * Acts as the workspace launcher, looking up applications in a registered list and recording
 * requests to open them. Each request waits for succeedNextOpen or failNextOpen, which answer the
 * oldest open one, unless immediate answers are switched on.
 */
#include "kit/sim/SimWorkspace.hpp"

#include "kit/base/Error.hpp"

#include <thread>

namespace kit::sim {

std::shared_ptr<SimWorkspace> SimWorkspace::install() {
    auto workspace = std::make_shared<SimWorkspace>();
    WorkspaceLauncher::install(workspace);
    return workspace;
}

void SimWorkspace::uninstall() { WorkspaceLauncher::install(nullptr); }

void SimWorkspace::registerApplication(const std::string& bundleIdentifier, std::filesystem::path url) {
    // Dropping the old entry first keeps one URL per bundle identifier.
    unregisterApplication(bundleIdentifier);
    applications_.emplace_back(bundleIdentifier, std::move(url));
}

void SimWorkspace::unregisterApplication(const std::string& bundleIdentifier) {
    std::erase_if(applications_, [&](const auto& entry) { return entry.first == bundleIdentifier; });
}

std::optional<std::filesystem::path> SimWorkspace::urlForApplication(const std::string& bundleIdentifier) {
    for (const auto& [identifier, url] : applications_) {
        if (identifier == bundleIdentifier) return url;
    }
    return std::nullopt;
}

void SimWorkspace::openApplication(const std::filesystem::path& url, const OpenConfiguration& configuration,
                                   OpenApplicationCompletion completion) {
    // Requests and completions share an index, so both lists must grow together.
    requests_.push_back({url, configuration, false});
    completions_.push_back(std::move(completion));
    // The request is already in the list, so the first one gets process identifier 4243.
    if (answersAtOnce_) succeedNextOpen(static_cast<std::int32_t>(4242 + requests_.size()));
}

bool SimWorkspace::answer(std::optional<RunningApplication> app, std::exception_ptr error) {
    for (std::size_t i = 0; i < requests_.size(); ++i) {
        if (requests_[i].isAnswered) continue;
        // Marked, and its completion moved out, before the callback runs: a callback that opens
        // another application may grow both lists.
        requests_[i].isAnswered = true;
        auto completion = std::move(completions_[i]);
        // The completion runs on another thread, as a caller must expect, and the immediate join
        // keeps the captured references valid. An empty completion still counts as answered.
        if (completion) std::thread([&] { completion(app, error); }).join();
        return true;
    }
    return false;
}

bool SimWorkspace::succeedNextOpen(std::int32_t processIdentifier) {
    return answer(RunningApplication{processIdentifier}, nullptr);
}

bool SimWorkspace::failNextOpen(const std::string& description) {
    return answer(std::nullopt, std::make_exception_ptr(Error("kit.workspace", 2, description)));
}

} // namespace kit::sim
