#pragma once
// The simulated desktop's backend: it records what the kit applies and answers from the
// state the test sets up. Tests reach it through SimDesktop.

#include "kit/backend/Backend.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kit::sim {

// What the backend knows of one kit window.
struct SimWindowState {
    std::uint32_t number = 0;
    Rect frame;
    bool visible = false;
    WindowLevel level = 0;
    CollectionBehavior collectionBehavior = 0;
    StyleMask styleMask = 0;
    std::string title;
    std::string identifier;
    double alpha = 1;
    bool opaque = true;
    bool hasShadow = true;
    bool ignoresMouseEvents = false;
    std::optional<Size> minFrameSize, maxFrameSize, aspect;
    int focusRequests = 0;
    int invalidations = 0;
};

class SimBackend final : public backend::DesktopBackend, public std::enable_shared_from_this<SimBackend> {
public:
    SimBackend();

    std::vector<Screen> screens() override { return screens_; }
    Point mouseLocation() override { return mouse_; }
    std::unique_ptr<backend::WindowBackend> createWindow(Window& window) override;
    void restack(const std::vector<Window*>& frontToBack) override { stacking_ = frontToBack; }
    void setCursor(Cursor cursor) override { cursor_ = cursor; }
    void setActivationPolicy(ActivationPolicy policy) override { policyChanges_.push_back(policy); }
    void activate(bool ignoringOtherApps) override;
    void deactivate() override;
    bool isActive() override;
    std::optional<RunningApplicationInfo> frontmostApplication() override;
    bool reduceMotion() override { return reduceMotion_; }
    std::optional<std::vector<WindowListEntry>> onScreenWindowList() override;
    void requestShareableContent(std::function<void(backend::ShareableContentResult)> done) override;
    void setPickerActive(bool active) override;
    void presentPicker(const backend::PickerRequest& request) override;

    // State the test drives (through SimDesktop).
    std::vector<Screen> screens_;
    std::uint64_t nextScreenID_ = 1;
    Point mouse_;
    std::map<std::int32_t, RunningApplicationInfo> applications_;
    std::vector<SimForeignWindow> foreignWindows_;  // front to back
    std::optional<std::int32_t> frontmost_;
    bool hasWindowListOverride_ = false;
    std::optional<std::vector<WindowListEntry>> windowListOverride_;
    ActivationBehavior activationBehavior_;
    bool active_ = false;
    std::optional<int> pollsUntilActive_;
    int activationRequests_ = 0;
    int isActivePolls_ = 0;
    std::vector<ActivationPolicy> policyChanges_;
    bool reduceMotion_ = false;
    Cursor cursor_ = Cursor::arrow();
    std::vector<Window*> stacking_;
    std::map<std::uint32_t, SimWindowState*> windowStates_;
    std::uint32_t nextWindowNumber_ = 1000;
    std::vector<std::function<void(backend::ShareableContentResult)>> pendingShareableContent_;
    bool pickerActive_ = false;
    std::vector<backend::PickerRequest> pickerPresentations_;

    void becomeActive(bool notifyNow);
    void resignActive(std::optional<std::int32_t> frontmostPID);
    // The frame of a kit window as the window server reports bounds (y down from the top
    // of the primary screen).
    Rect serverBounds(Rect frame) const;
};

} // namespace kit::sim
