#pragma once
// "Can’t see Kestrow in the list?": tells whether the running copy sits in an Applications
// folder and, when it does not, offers its icon to drag there and a drop area that installs it.

#include "kit/ui/View.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrow {

class PermissionSetupGuide {
public:
    PermissionSetupGuide(std::filesystem::path applicationURL, std::function<void()> onRevealApplication,
                         std::function<void()> onOpenApplicationsFolder);

    kit::ui::AnyView body(kit::ui::Scope& scope) const;

    static constexpr const char* installedExplanation =
        "Kestrow is installed correctly. Click Add Kestrow to System Settings above; macOS will register it and open Privacy "
        "settings if approval is still needed.";
    static constexpr const char* outsideExplanation =
        "Kestrow is running outside Applications. Drag the icon below into Applications, then quit this copy and open the "
        "installed one before enabling Screen Access.";
    static constexpr const char* successMessage =
        "Kestrow was copied successfully. Quit this copy, then open Kestrow from Applications so macOS can keep its permission "
        "linked to the installed app.";

    // The Applications folder a drop of `dropped` installs into, or none when the drop is refused.
    std::optional<std::filesystem::path> installationFolderForDrop(const std::vector<std::filesystem::path>& dropped) const;

    struct InstallationResult {
        std::optional<std::filesystem::path> installedApplicationURL;
        std::string installationMessage;
    };
    // Copies the running bundle to the confirmed destination and says how it went.
    InstallationResult completeInstallation(const std::filesystem::path& destination) const;

    bool isInstalled() const;

    static constexpr const char* dropTargetName = "Applications installation drop area";

private:
    struct ViewState;
    kit::ui::AnyView dropTarget(bool targeted) const;
    bool installDroppedApplication(const std::vector<std::filesystem::path>& urls, const ViewState& state) const;
    void presentSandboxedInstallationPanel(const std::filesystem::path& folder, const ViewState& state) const;
    static void presentResult(const ViewState& state);

    std::filesystem::path applicationURL_;
    std::function<void()> onRevealApplication_;
    std::function<void()> onOpenApplicationsFolder_;
};

} // namespace kestrow
