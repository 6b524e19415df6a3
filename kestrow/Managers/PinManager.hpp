#pragma once
// Owns every pin of the application: the listed sessions in creation order, the limit of
// four pins, the capture performance chosen by how many pins capture, the routing of each
// engine's events into its pin's status, and the stops still running for pins that closed
// or lost screen access. Observed by the menu and the menu-bar icon. Main thread only;
// made with make(), as its callbacks hold it weakly.

#include "Capture/ScreenCaptureIssue.hpp"
#include "Models/CaptureSourceMetadata.hpp"
#include "Models/CropState.hpp"
#include "Models/PinSession.hpp"
#include "Windows/PinnedWindowPlacement.hpp"

#include "kit/base/Uuid.hpp"
#include "kit/capture/ContentFilter.hpp"
#include "kit/capture/Stream.hpp"
#include "kit/dispatch/Async.hpp"
#include "kit/dispatch/Task.hpp"
#include "kit/observe/Published.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kit {
class View;
}

namespace kestrow {

class SettingsStore;
class SourceInteractionManager;

class PinManager final : public kit::ObservableObject, public std::enable_shared_from_this<PinManager> {
public:
    static constexpr int kMaximumPins = 4;
    static constexpr kit::Size kCameraPinSize{300, 300};
    inline static const char* const kUnknownSelectionText =
        "ScreenCaptureKit returned a selection update for an unknown pin.";

    // Connects the events of the given sessions and chooses their capture performance.
    static std::shared_ptr<PinManager> make(std::shared_ptr<SettingsStore> settingsStore,
                                            std::vector<std::shared_ptr<PinSession>> activeSessions,
                                            std::shared_ptr<SourceInteractionManager> sourceInteractionManager);
    ~PinManager() override;
    PinManager(const PinManager&) = delete;
    PinManager& operator=(const PinManager&) = delete;

    const kit::Published<std::vector<std::shared_ptr<PinSession>>>& activeSessions() const { return activeSessions_; }

    // A failure to show the user.
    std::function<void(const ScreenCaptureIssue&)> onIssue;
    std::function<void()> onOpenSystemSettingsRequested;
    // A pin asked to choose another window for its stream.
    std::function<void(const kit::Uuid&, const kit::StreamRef&)> onChooseReplacementRequested;
    // Told hasLiveCaptureResources after every change of capture activity.
    std::function<void(bool)> onCaptureActivityChange;

    const std::shared_ptr<SourceInteractionManager>& sourceInteractionManager() const {
        return sourceInteractionManager_;
    }
    const std::shared_ptr<SettingsStore>& settingsStore() const { return settingsStore_; }
    const std::map<kit::Uuid, kit::Task<>>& stoppingTasks() const { return stoppingTasks_; }
    const std::map<kit::Uuid, kit::Task<>>& permissionLossTasks() const { return permissionLossTasks_; }
    const std::set<kit::Uuid>& closingSessionIDs() const { return closingSessionIDs_; }
    bool isClosingAllSessions() const { return isClosingAllSessions_; }
    const std::optional<kit::Task<>>& layoutTask() const { return layoutTask_; }

    bool hasCapacityForNewPin() const;
    // Reports the pin limit when it is reached.
    bool ensureCapacityForNewPin();
    // Some listed pin still has screen access.
    bool hasActiveCapture() const;
    // Active capture, or a stop that has not finished yet.
    bool hasLiveCaptureResources() const;

    // Pins the window of a picked filter; true when a pin was created.
    bool createSession(const kit::ContentFilterRef& filter);
    // The system picker chose another window for an existing stream.
    void updateSelection(const kit::ContentFilterRef& filter, const kit::StreamRef& stream);

    // Per-pin commands; an id that no listed pin has does nothing.
    void showSession(const kit::Uuid& id);
    void moveSession(const kit::Uuid& id, PinnedWindowPlacement placement);
    void beginCropEditing(const kit::Uuid& id);
    void setCropState(const CropState& crop, const kit::Uuid& id);
    void setOpacity(double opacity, const kit::Uuid& id);

    // The window goes at once; the capture stops in a task kept until it has finished.
    void closeSession(const kit::Uuid& id);
    void closeAllSessions();
    // Closes every pin, waits until every capture has stopped, then forgets everything.
    kit::Async<void> stopAllSessions();
    // Returns once no stop is pending, including stops that began while waiting.
    kit::Async<void> waitForPendingCaptureStops();

private:
    PinManager(std::shared_ptr<SettingsStore> settingsStore, std::vector<std::shared_ptr<PinSession>> activeSessions,
               std::shared_ptr<SourceInteractionManager> sourceInteractionManager);

    std::shared_ptr<PinSession> createSession(CaptureSourceMetadata source,
                                              std::shared_ptr<PinCaptureControlling> captureEngine,
                                              std::shared_ptr<kit::View> nativeContentView,
                                              bool nativeSupportsVideoFocus, bool nativeSupportsPlayback,
                                              bool nativeSupportsZoom, bool nativeSupportsAddressBar,
                                              std::function<void(std::function<void(bool)>)> onToggleNativeAddressBar);
    void startCapture(const std::shared_ptr<PinSession>& session, std::shared_ptr<VideoRenderSink> renderSink,
                      double backingScaleFactor);
    void connectCaptureEvents(const std::shared_ptr<PinSession>& session);
    void handle(const CaptureEngineEvent& event, const std::shared_ptr<PinSession>& session);
    void rebalanceCapturePerformance();
    void publishCaptureActivity();
    void notifyObservers() { objectWillChange.emit(); }
    void reportIssue(const ScreenCaptureIssue& issue);
    std::shared_ptr<PinSession> listedSession(const kit::Uuid& id) const;

    void suspendCaptureAfterPermissionLoss(const std::shared_ptr<PinSession>& session);
    void finishClosingSession(const kit::Uuid& id);

    kit::Published<std::vector<std::shared_ptr<PinSession>>> activeSessions_;
    std::shared_ptr<SourceInteractionManager> sourceInteractionManager_;
    std::shared_ptr<SettingsStore> settingsStore_;
    std::map<kit::Uuid, kit::Task<>> stoppingTasks_;
    std::map<kit::Uuid, kit::Task<>> permissionLossTasks_;
    std::set<kit::Uuid> closingSessionIDs_;
    bool isClosingAllSessions_ = false;
    // Nothing starts one; stopping everything still cancels it.
    std::optional<kit::Task<>> layoutTask_;
};

} // namespace kestrow
