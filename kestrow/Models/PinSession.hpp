#pragma once
// One running pin: it ties a capture engine to the pin's floating window, keeps the pin's
// observable state (source, status, opacity, crop) and passes every change on to the window
// and the engine. It never acts on its own; the pin manager calls it. Main thread only.

#include "Capture/PerformanceProfile.hpp"
#include "Capture/PinCaptureControlling.hpp"
#include "Capture/VideoRenderSink.hpp"
#include "Models/CameraPinShape.hpp"
#include "Models/CaptureSourceMetadata.hpp"
#include "Models/CropState.hpp"
#include "Models/PinSessionStatus.hpp"
#include "Windows/PinnedWindowPlacement.hpp"

#include "kit/base/Geometry.hpp"
#include "kit/base/Uuid.hpp"
#include "kit/capture/ContentFilter.hpp"
#include "kit/dispatch/Async.hpp"
#include "kit/observe/Published.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace kestrow {

class PinnedWindowController;

class PinSession final : public kit::ObservableObject {
public:
    using Status = PinSessionStatus;

    static constexpr std::array<double, 4> opacityPresets{0.25, 0.5, 0.75, 1.0};
    static double clampedOpacity(double value) { return std::min(std::max(value, 0.25), 1.0); }

    PinSession(kit::Uuid id, CaptureSourceMetadata source, std::shared_ptr<PinCaptureControlling> captureEngine,
               double opacity, CropState cropState, kit::Size windowSize, kit::Point windowPosition = {});
    ~PinSession() override;
    PinSession(const PinSession&) = delete;
    PinSession& operator=(const PinSession&) = delete;

    const kit::Uuid& id() const { return id_; }
    const std::shared_ptr<PinCaptureControlling>& captureEngine() const { return captureEngine_; }
    const kit::Published<CaptureSourceMetadata>& source() const { return source_; }
    const kit::Published<Status>& status() const { return status_; }
    const kit::Published<double>& opacity() const { return opacity_; }
    const kit::Published<CropState>& cropState() const { return cropState_; }
    const kit::Published<bool>& isSourceControlEnabled() const { return isSourceControlEnabled_; }
    const kit::Published<bool>& isKeyboardControlEnabled() const { return isKeyboardControlEnabled_; }
    const kit::Published<CameraPinShape>& cameraShape() const { return cameraShape_; }
    kit::Size windowSize() const { return windowSize_; }
    kit::Point windowPosition() const { return windowPosition_; }
    const std::shared_ptr<PinnedWindowController>& pinnedWindowController() const { return pinnedWindowController_; }
    std::optional<double> lastBackingScaleFactor() const { return lastBackingScaleFactor_; }
    bool hasStoppedCapture() const { return hasStoppedCapture_; }

    // Keeps the controller and brings it up to date with the session.
    void attachWindowController(std::shared_ptr<PinnedWindowController> controller);

    // Starts the engine at the current window size; its failure is passed on unchanged.
    kit::Async<void> startCapture(std::shared_ptr<VideoRenderSink> renderer, double backingScaleFactor);
    // Stops the engine the first time it is asked; later calls return at once.
    kit::Async<void> stopCapture();

    void updateWindowFrame(std::optional<kit::Rect> frame, double backingScaleFactor);
    void setOpacity(double value);
    void setCropState(const CropState& crop);
    void beginCropEditing();
    void showWindow();
    void moveWindow(PinnedWindowPlacement placement);
    void applyPerformanceProfile(const PerformanceProfile& profile);

    // The user chose another window for this pin's stream.
    void updateSource(const kit::ContentFilter& filter);
    // The source window changed size (points).
    void updateSourceContentSize(kit::Size size);

    void markLive();
    void markSourceAvailable();
    void markSourceUnavailable();
    void markScreenAccessRemoved();

    // Only takes effect while source control is on and the pin is live.
    void setKeyboardControlEnabled(bool wanted);

    // Closes and releases the window; the engine keeps running until stopCapture.
    void closeWindow();

private:
    void updatePresentedStatus();

    const kit::Uuid id_;
    const std::shared_ptr<PinCaptureControlling> captureEngine_;
    kit::Published<CaptureSourceMetadata> source_;
    kit::Published<Status> status_;
    kit::Published<double> opacity_;
    kit::Published<CropState> cropState_;
    kit::Published<bool> isSourceControlEnabled_;
    kit::Published<bool> isKeyboardControlEnabled_;
    kit::Published<CameraPinShape> cameraShape_;
    kit::Size windowSize_;
    kit::Point windowPosition_;
    std::shared_ptr<PinnedWindowController> pinnedWindowController_;
    std::optional<double> lastBackingScaleFactor_;
    bool hasStoppedCapture_ = false;
};

} // namespace kestrow
