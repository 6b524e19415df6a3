#include "App/PermissionSetupGuide.hpp"

#include "App/ApplicationInstallationLocation.hpp"
#include "App/DraggableApplicationBadge.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/foundation/FileManager.hpp"
#include "kit/ui/Controls.hpp"

#include <exception>

namespace kestrow {

using namespace kit::ui;
namespace location = ApplicationInstallationLocation;

PermissionSetupGuide::PermissionSetupGuide(std::filesystem::path applicationURL, std::function<void()> onRevealApplication,
                                           std::function<void()> onOpenApplicationsFolder)
    : applicationURL_(std::move(applicationURL)), onRevealApplication_(std::move(onRevealApplication)),
      onOpenApplicationsFolder_(std::move(onOpenApplicationsFolder)) {}

bool PermissionSetupGuide::isInstalled() const {
    return location::isInApplicationsFolder(applicationURL_, kit::FileManager::defaultManager().homeDirectoryForCurrentUser());
}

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
        .accessibilityLabel("Applications installation drop area")
        .accessibilityHint("Drop the Kestrow application icon here to copy it into Applications");
}

AnyView PermissionSetupGuide::body(Scope& scope) const {
    auto targeted = scope.state(false);
    const bool installed = isInstalled();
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
