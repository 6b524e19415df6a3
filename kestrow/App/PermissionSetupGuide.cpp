/*
 * Guides the user in getting the application into the Applications folder and copies it there when
 * its icon is dropped on the target. An accepted drop opens a save panel; on confirmation the
 * outcome of the copy goes into the view state, and an alert reports it from a later turn of the
 * main loop. These callbacks outlive the calls that create them, so they hold copies of the guide
 * and of the state handles. When the application is already installed, a status row replaces the
 * drop target.
 */
#include "App/PermissionSetupGuide.hpp"

#include "App/ApplicationInstallationLocation.hpp"
#include "App/DraggableApplicationBadge.hpp"

#include "kit/app/Alert.hpp"
#include "kit/app/Application.hpp"
#include "kit/app/DragAndDrop.hpp"
#include "kit/app/FileViewer.hpp"
#include "kit/app/SavePanel.hpp"
#include "kit/app/Window.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/FileManager.hpp"
#include "kit/ui/Controls.hpp"

#include <exception>

namespace kestrow {

using namespace kit::ui;
namespace location = ApplicationInstallationLocation;

// Handles to state kept by the scope, passed by value so that drop, panel and alert all reach the
// same values. The message is the text still to be reported, empty when there is none; the path is
// set only after a successful copy and is what tells success from failure.
struct PermissionSetupGuide::ViewState {
    State<bool> targeted;
    State<std::optional<std::string>> installationMessage;
    State<std::optional<std::filesystem::path>> installedApplicationURL;
};

PermissionSetupGuide::PermissionSetupGuide(std::filesystem::path applicationURL, std::function<void()> onRevealApplication,
                                           std::function<void()> onOpenApplicationsFolder)
    : applicationURL_(std::move(applicationURL)), onRevealApplication_(std::move(onRevealApplication)),
      onOpenApplicationsFolder_(std::move(onOpenApplicationsFolder)) {}

// Judges by the path this guide was given, not by whether a copy exists in the folder, so a
// successful installation does not change the answer.
bool PermissionSetupGuide::isInstalled() const {
    return location::isInApplicationsFolder(applicationURL_, kit::FileManager::defaultManager().homeDirectoryForCurrentUser());
}

// Gives a folder only if the application is outside Applications and is itself among the dropped
// items; other items dropped with it are ignored. Both paths are standardized first, so that
// different spellings of one location match. An empty drop gives nothing.
std::optional<std::filesystem::path> PermissionSetupGuide::installationFolderForDrop(
    const std::vector<std::filesystem::path>& dropped) const {
    kit::assertMainThread();
    if (isInstalled()) return std::nullopt;
    const auto self = location::standardized(applicationURL_);
    bool hasSelf = false;
    for (const auto& url : dropped) hasSelf = hasSelf || location::standardized(url) == self;
    if (!hasSelf) return std::nullopt;
    auto folders = kit::FileManager::defaultManager().applicationsDirectories();
    if (folders.empty()) return std::nullopt;
    return folders.front();
}

// Turns both kinds of copy failure into a result, so that they do not escape into the panel's
// completion. For a filesystem error the message is the system's text for the code, without the
// paths that what() may add.
PermissionSetupGuide::InstallationResult PermissionSetupGuide::completeInstallation(const std::filesystem::path& destination) const {
    kit::assertMainThread();
    try {
        return {location::copyApplication(applicationURL_, destination), successMessage};
    } catch (const location::InstallationError& error) {
        return {std::nullopt, error.what()};
    } catch (const std::filesystem::filesystem_error& error) {
        return {std::nullopt, error.code().message()};
    }
}

// The return value says whether the drop was accepted, not whether the copy worked, which is known
// only after the panel has been answered.
bool PermissionSetupGuide::installDroppedApplication(const std::vector<std::filesystem::path>& urls, const ViewState& state) const {
    auto folder = installationFolderForDrop(urls);
    if (!folder) return false;
    presentSandboxedInstallationPanel(*folder, state);
    return true;
}

// Copies nothing by itself: it proposes a folder and a name, and the completion copies to whatever
// location the panel finally returns.
void PermissionSetupGuide::presentSandboxedInstallationPanel(const std::filesystem::path& folder, const ViewState& state) const {
    kit::assertMainThread();
    // ~/Applications may not exist yet.
    std::error_code ec;
    // The error code keeps a failure from throwing; the panel opens in either case.
    std::filesystem::create_directories(folder, ec);
    auto panel = kit::SavePanel::make();
    panel->setDirectoryURL(folder);
    panel->setNameFieldStringValue(location::standardized(applicationURL_).filename().string());
    panel->setAllowedContentTypes({kit::content_type::applicationBundle});
    panel->setCanCreateDirectories(false);
    panel->setPrompt("Install");
    panel->setTitle("Install Kestrow in Applications");
    panel->setMessage("Click Install to place Kestrow in Applications.");
    const PermissionSetupGuide self = *this;
    // A strong pointer would form a cycle if the panel stores its completion, and neither would
    // then be freed.
    std::weak_ptr<kit::SavePanel> weakPanel = panel;
    auto completion = [self, state, weakPanel](kit::ModalResponse response) {
        kit::assertMainThread();
        auto panel = weakPanel.lock();
        // Cancelling leaves the state untouched, so no alert follows.
        if (response != kit::modal_response::ok || !panel || !panel->URL()) return;
        auto result = self.completeInstallation(*panel->URL());
        // A failure stores an empty path here, which clears one left by an earlier success;
        // otherwise the alert would announce success above an error text.
        state.installedApplicationURL.set(result.installedApplicationURL);
        state.installationMessage.set(result.installationMessage);
        // The alert runs after the panel's completion has returned.
        kit::MainLoop::main().post([state] { presentResult(state); });
    };
    // A sheet needs a window to attach to, so without a key window the panel opens on its own. The
    // completion is the same both ways.
    if (kit::Window* key = kit::Application::shared().keyWindow()) {
        panel->beginSheetModalForWindow(key->shared_from_this(), completion);
    } else {
        panel->beginWithCompletionHandler(completion);
    }
}

void PermissionSetupGuide::presentResult(const ViewState& state) {
    kit::assertMainThread();
    const auto message = state.installationMessage.get();
    if (!message) return;
    const auto installed = state.installedApplicationURL.get();
    kit::Alert alert;
    alert.setAlertStyle(kit::AlertStyle::informational);
    alert.setMessageText(installed ? "Kestrow Is in Applications" : "Couldn’t Install Kestrow");
    alert.setInformativeText(*message);
    if (installed) alert.addButtonWithTitle("Show in Applications");
    alert.addButtonWithTitle("OK");
    const kit::ModalResponse response = alert.runModal();
    // The response alone is not enough: after a failure OK is the first button and gives this same
    // response, so the path has to be present too.
    if (installed && response == kit::modal_response::alertFirstButtonReturn) kit::file_viewer::activateSelecting({*installed});
    // Clearing the message marks the result as reported, and a later call returns early.
    state.installationMessage.set(std::nullopt);
}

// The flag changes the look and the caption: while an item hovers, the border grows from 0.5 to
// 1.5 and takes the accent colour, as do the tint and text.
AnyView PermissionSetupGuide::dropTarget(bool targeted) const {
    auto shape = RoundedRectangle(9, CornerStyle::continuous);
    StrokeStyle dash;
    dash.dash = {5, 4};
    dash.lineWidth = targeted ? 1.5 : 0.5;
    FrameLimits fill;
    fill.maxWidth = infinity;
    fill.minHeight = 58;
    fill.alignment = Alignment::leading();
    return VStack(HorizontalAlignment::leading, 3,
                  {Label("Applications", "folder.fill").fontWeight(Weight::medium),
                   Text(targeted ? "Release to install" : "Drop Kestrow here")
                       .font(Font::caption())
                       .foregroundStyle(targeted ? ShapeStyle::accent() : ShapeStyle::secondary())})
        .frame(fill)
        .padding(Edges::horizontal(), 12)
        .background(targeted ? ShapeStyle::accent().withOpacity(0.14) : ShapeStyle(colors::clear), shape)
        .overlay(shape.stroke(targeted ? ShapeStyle::accent() : ShapeStyle::secondary().withOpacity(0.18), dash))
        .accessibilityLabel(dropTargetName)
        .accessibilityHint("Drop the Kestrow application icon here to copy it into Applications");
}

AnyView PermissionSetupGuide::body(Scope& scope) const {
    // The state is requested before the branch on `installed`, so every build asks for the same
    // values in the same order; the braces guarantee evaluation from left to right.
    ViewState state{scope.state(false), scope.state(std::optional<std::string>()),
                    scope.state(std::optional<std::filesystem::path>())};
    // Kept in the scope so that a later build refills and registers the same drop target instead
    // of adding another.
    auto target = scope.state(std::make_shared<kit::DropTarget>());
    auto targeted = state.targeted;
    const bool installed = isInstalled();
    if (!installed) {
        const PermissionSetupGuide self = *this;
        auto& t = *target.get();
        t.name = dropTargetName;
        t.setTargeted = [targeted](bool on) {
            // Repeated notices of the same value are dropped, so they do not set the state again
            // during a drag.
            if (targeted.get() != on) targeted.set(on);
        };
        t.performDrop = [self, state](const std::vector<std::filesystem::path>& urls) {
            kit::assertMainThread();
            return self.installDroppedApplication(urls, state);
        };
        kit::DragManager::shared().registerDropTarget(target.get());
    }
    AnyView status;
    if (installed) {
        status = HStack(VerticalAlignment::center, 10,
                        {Label("Installed in Applications", "checkmark.circle.fill").foregroundStyle(colors::green), Spacer(),
                         Button("Show in Finder", onRevealApplication_)});
    } else {
        status = HStack(VerticalAlignment::center, 14,
                        {AnyView(DraggableApplicationBadge{applicationURL_}),
                         Image("arrow.right").foregroundStyle(ShapeStyle::tertiary()).accessibilityHidden(), dropTarget(targeted.get()),
                         Menu("Help", {{"Show Kestrow in Finder", onRevealApplication_, true, std::nullopt},
                                       {"Open Applications Folder", onOpenApplicationsFolder_, true, std::nullopt}})
                             .buttonStyle(ButtonStyle::borderless)
                             .fixedSize()});
    }
    auto shape = RoundedRectangle(12, CornerStyle::continuous);
    FrameLimits width;
    width.maxWidth = 470;
    // The card is an accessibility container, so the controls inside it stay separate elements.
    return VStack(HorizontalAlignment::leading, 12,
                  {Label("Can’t see Kestrow in the list?", "plus.app").font(Font::headline()),
                   TextVerbatim(installed ? installedExplanation : outsideExplanation)
                       .font(Font::callout())
                       .foregroundStyle(ShapeStyle::secondary())
                       .fixedSize(false, true),
                   status})
        .padding(14)
        .background(ShapeStyle::quaternary().withOpacity(0.55), shape)
        .overlay(shape.stroke(colors::separator.multipliedAlpha(0.7), 0.5))
        .frame(width)
        .accessibilityElement(Accessibility::Children::contain);
}

} // namespace kestrow
