#pragma once
// Captures one window on a thread and connection of its own: the window's composite
// pixmap read through shared memory, scaled with its aspect kept into a pool of buffers,
// paced at the minimum frame interval, skipped while nothing was damaged.

#include "kit/x11/CapturedFrame.hpp"
#include "kit/x11/ScreenGeometry.hpp"

#include <xcb/xcb.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kit::x11 {

class CaptureWorker {
public:
    // Called on the worker's thread. After stop() returns, none is called again.
    struct Callbacks {
        std::function<void(CapturedFrame)> onFrame;
        // The stream ended without being asked to: the window vanished or the server went.
        std::function<void(long code)> onStop;
        std::function<void()> onInactive;
        std::function<void()> onActive;
    };

    CaptureWorker(std::string displayName, xcb_window_t window, CoordinateSpace space, CaptureConfiguration configuration,
                  Callbacks callbacks);
    ~CaptureWorker();
    CaptureWorker(const CaptureWorker&) = delete;
    CaptureWorker& operator=(const CaptureWorker&) = delete;

    void start();
    // Any thread; the next frame has the new size and rate.
    void update(CaptureConfiguration configuration);
    // Any thread, also from a callback.
    void stop();

    xcb_window_t window() const { return window_; }

private:
    void run();
    void wake();

    std::string displayName_;
    xcb_window_t window_;
    CoordinateSpace space_;
    Callbacks callbacks_;

    std::mutex mutex_;
    CaptureConfiguration configuration_;
    bool configurationChanged_ = false;

    std::atomic<bool> stopRequested_{false};
    int wakeFd_ = -1;
    std::thread thread_;
};

} // namespace kit::x11
