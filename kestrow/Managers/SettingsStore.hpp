#pragma once
// The application's preferences over the user defaults: read once at construction,
// published for views and services, and written back when a preference is assigned.
// Main thread only.
//
// Each property is a kit::Published read through its accessor (subscribe with
// `store.defaultOpacity().publisher()`). Assignment goes through the matching setter: the
// five preferences persist themselves there; the three flags change only their published
// value and are persisted by the mark operations. The saved layouts are read-only.

#include "Managers/GlobalShortcutPreference.hpp"
#include "Managers/PinSizePreference.hpp"
#include "Models/SavedPinLayout.hpp"
#include "Windows/PinnedWindowPlacement.hpp"

#include "kit/foundation/UserDefaults.hpp"
#include "kit/observe/Published.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kestrow {

class SettingsStore final : public kit::ObservableObject {
public:
    // Keeps `defaults` for the store's life. Never fails and writes nothing.
    explicit SettingsStore(kit::UserDefaults& defaults);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // 0.25 … 1.0.
    const kit::Published<double>& defaultOpacity() const;
    const kit::Published<PinSizePreference>& defaultPinSize() const;
    const kit::Published<PinnedWindowPlacement>& preferredScreenCorner() const;
    const kit::Published<GlobalShortcutPreference>& globalShortcut() const;
    const kit::Published<bool>& showsPinBorder() const;
    const kit::Published<bool>& hasCompletedOnboarding() const;
    const kit::Published<bool>& hasCompletedCameraOnboarding() const;
    const kit::Published<bool>& hasRequestedScreenCaptureAccess() const;
    const kit::Published<std::map<int, SavedPinLayout>>& savedPinLayouts() const;
    const kit::Published<std::map<int, std::string>>& savedPinLayoutNames() const;

    // Publishes `opacity`; when it lies outside 0.25 … 1.0 (or is NaN) it then publishes and
    // writes the clamped value, so observers hear of both.
    void setDefaultOpacity(double opacity);
    // These publish and write on every call, also of an equal value.
    void setDefaultPinSize(PinSizePreference size);
    void setPreferredScreenCorner(PinnedWindowPlacement corner);
    void setGlobalShortcut(GlobalShortcutPreference shortcut);
    void setShowsPinBorder(bool shows);
    // Publish only.
    void setHasCompletedOnboarding(bool completed);
    void setHasCompletedCameraOnboarding(bool completed);
    void setHasRequestedScreenCaptureAccess(bool requested);

    // Publishes and writes every time, so observers hear of each call.
    void markOnboardingCompleted();
    // These write once: later calls do nothing.
    void markCameraOnboardingCompleted();
    void markScreenCaptureAccessRequested();
    // Written just before the application restarts itself.
    void markScreenCaptureRestartPending();
    // True once after a restart was marked; removes the mark.
    bool consumeScreenCaptureRestartPending();

    // The custom name of a slot: trimmed, at most 32 characters, none when empty or equal to
    // the slot's default name ("Layout 1" for slot 0).
    static std::optional<std::string> customLayoutName(const std::string& name, std::int64_t slot);
    static bool isValidLayoutIndex(std::int64_t index);

private:
    kit::UserDefaults& defaults_;
    kit::Published<double> defaultOpacity_;
    kit::Published<PinSizePreference> defaultPinSize_;
    kit::Published<PinnedWindowPlacement> preferredScreenCorner_;
    kit::Published<GlobalShortcutPreference> globalShortcut_;
    kit::Published<bool> showsPinBorder_;
    kit::Published<bool> hasCompletedOnboarding_;
    kit::Published<bool> hasCompletedCameraOnboarding_;
    kit::Published<bool> hasRequestedScreenCaptureAccess_;
    kit::Published<std::map<int, SavedPinLayout>> savedPinLayouts_;
    kit::Published<std::map<int, std::string>> savedPinLayoutNames_;
};

} // namespace kestrow
