#pragma once
// Drives the main loop on the real desktop: waits in poll() on the X connection, an
// eventfd that posts from other threads ring, and a signalfd for SIGINT / SIGTERM.
// Timers stay the main loop's own; the loop passes the next deadline as the timeout.

#include "kit/dispatch/MainLoop.hpp"

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>

namespace kit::x11 {

class Connection;

class X11LoopDriver final : public LoopDriver {
public:
    // Blocks SIGINT and SIGTERM in the calling thread (threads started later inherit
    // that), so they arrive only through the signalfd.
    explicit X11LoopDriver(std::shared_ptr<Connection> connection);
    ~X11LoopDriver() override;
    X11LoopDriver(const X11LoopDriver&) = delete;
    X11LoopDriver& operator=(const X11LoopDriver&) = delete;

    // Every event read from the connection, on the main thread, in order.
    std::function<void(const xcb_generic_event_t&)> onEvent;
    // SIGINT or SIGTERM arrived: the normal termination path starts here.
    std::function<void(int signal)> onTerminationRequest;
    // The X server went away; called once.
    std::function<void()> onConnectionLost;

    void wait(std::optional<double> timeout) override;
    void wake() override;

private:
    bool dispatchQueuedEvents();
    void readSignals();

    std::shared_ptr<Connection> connection_;
    int wakeFd_ = -1;
    int signalFd_ = -1;
    bool reportedLoss_ = false;
};

} // namespace kit::x11
