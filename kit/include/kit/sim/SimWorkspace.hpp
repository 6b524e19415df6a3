#pragma once
// The simulated workspace launcher: applications registered by identifier, every open
// recorded and held until the test answers it; the answer reaches the completion on a
// thread of its own, as the desktop's would. Installs itself for its lifetime.

#include "kit/app/WorkspaceLaunching.hpp"

#include <memory>
#include <string>
#include <vector>

namespace kit::sim {

class SimWorkspace final : public WorkspaceLauncher {
public:
    struct OpenRequest {
        std::filesystem::path url;
        OpenConfiguration configuration;
        bool isAnswered = false;
    };

    static std::shared_ptr<SimWorkspace> install();
    static void uninstall();

    void registerApplication(const std::string& bundleIdentifier, std::filesystem::path url);
    void unregisterApplication(const std::string& bundleIdentifier);
    // When set, each open succeeds at once with a new process identifier.
    void setAnswersAtOnce(bool atOnce) { answersAtOnce_ = atOnce; }

    const std::vector<OpenRequest>& openRequests() const { return requests_; }
    // Answers the oldest unanswered open; false when none waits.
    bool succeedNextOpen(std::int32_t processIdentifier = 4242);
    bool failNextOpen(const std::string& description = "The application could not be opened.");

    std::optional<std::filesystem::path> urlForApplication(const std::string& bundleIdentifier) override;
    void openApplication(const std::filesystem::path& url, const OpenConfiguration& configuration,
                         OpenApplicationCompletion completion) override;

private:
    bool answer(std::optional<RunningApplication> app, std::exception_ptr error);

    std::vector<std::pair<std::string, std::filesystem::path>> applications_;
    std::vector<OpenRequest> requests_;
    std::vector<OpenApplicationCompletion> completions_;
    bool answersAtOnce_ = false;
};

} // namespace kit::sim
