#pragma once
// Drives the shared system picker. Before presenting it makes the application a regular
// one in front (when it is not), shows the host panel at the top of the screen under the
// pointer, and waits until the application is in front; when an outcome arrives it hides
// the panel and restores the activation policy it found. The host panel's Finder button
// pins the Finder window that was in front when the presentation began.

#include "Capture/ContentSharingPickerClient.hpp"
#include "Capture/PickerPresentationHostPanel.hpp"

#include "kit/app/Application.hpp"
#include "kit/dispatch/Task.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace kestrow {

class SystemContentSharingPickerClient final : public ContentSharingPickerClient,
                                               public std::enable_shared_from_this<SystemContentSharingPickerClient> {
public:
    static constexpr int kForegroundChecks = 30;
    static constexpr double kForegroundCheckInterval = 0.016;
    static constexpr double kPresentationDelay = 0.08;
    static constexpr double kActivationPolicyFallback = 120;
    static constexpr double kHostPanelGapBelowTop = 18;
    static constexpr double kFinderWindowMinimumWidth = 160;
    static constexpr double kFinderWindowMinimumHeight = 120;
    static constexpr const char* kFinderOwnerName = "Finder";
    static constexpr const char* kFinderBundleIdentifier = "com.apple.finder";

    static std::shared_ptr<SystemContentSharingPickerClient> make();
    // Use make(): the client hands weak references of itself to its tasks.
    SystemContentSharingPickerClient();

    void configure(kit::ContentSharingPickerConfiguration configuration,
                   std::shared_ptr<kit::ContentSharingPickerObserver> observer,
                   std::function<void(ContentSharingPickerClientEvent)> onClientEvent) override;
    void setActive(bool active) override;
    void presentWindowPicker() override;
    void presentWindowPicker(std::shared_ptr<kit::Stream> stream) override;
    void finishPresentation() override;

    // The window number of the front-most Finder window on screen worth pinning.
    static std::optional<std::uint32_t> frontmostFinderWindowID();

    // Read-only views of the state, for tests and diagnostics.
    const std::shared_ptr<PickerPresentationHostPanel>& presentationHostPanel() const { return presentationHostPanel_; }
    std::optional<kit::ActivationPolicy> previousActivationPolicy() const { return previousActivationPolicy_; }
    std::optional<std::uint32_t> foregroundFinderWindowID() const { return foregroundFinderWindowID_; }
    bool hasPendingPresentation() const { return pendingPresentationTask_.has_value(); }
    bool isResolvingFinderWindow() const { return finderResolutionTask_.has_value(); }

private:
    using PresentCallback = std::function<void(kit::ContentSharingPicker&)>;

    void presentWithForegroundHost(PresentCallback present);
    void showPresentationHost(bool hasFinderFallback);
    void restoreForegroundHost();
    void pinForegroundFinderWindow();
    bool isApplicationInFront() const;

    static kit::Async<void> waitForForeground(std::weak_ptr<SystemContentSharingPickerClient> weak,
                                              PresentCallback present);
    static kit::Async<void> restoreAfterFallback(std::weak_ptr<SystemContentSharingPickerClient> weak);
    static kit::Async<void> resolveFinderWindow(std::weak_ptr<SystemContentSharingPickerClient> weak,
                                                std::uint32_t windowID);

    kit::ContentSharingPicker& picker_;
    std::optional<kit::ContentSharingPickerConfiguration> configuration_;
    std::shared_ptr<PickerPresentationHostPanel> presentationHostPanel_;
    std::optional<kit::ActivationPolicy> previousActivationPolicy_;
    std::optional<kit::Task<>> pendingPresentationTask_;
    std::optional<kit::Task<>> activationPolicyFallbackTask_;
    std::optional<kit::Task<>> finderResolutionTask_;
    std::optional<std::uint32_t> foregroundFinderWindowID_;
    std::function<void(ContentSharingPickerClientEvent)> onClientEvent_;
};

} // namespace kestrow
