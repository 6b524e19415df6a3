#include "kit/x11/X11LoopDriver.hpp"

#include "kit/x11/Connection.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kit::x11 {

X11LoopDriver::X11LoopDriver(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signalFd_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

X11LoopDriver::~X11LoopDriver() {
    if (wakeFd_ >= 0) close(wakeFd_);
    if (signalFd_ >= 0) close(signalFd_);
}

void X11LoopDriver::wake() {
    std::uint64_t one = 1;
    // A full counter still wakes the poll, so a failed write loses nothing.
    [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
}

bool X11LoopDriver::dispatchQueuedEvents() {
    bool any = false;
    auto* xcb = connection_->xcb();
    while (auto* event = xcb_poll_for_event(xcb)) {
        any = true;
        if (onEvent) onEvent(*event);
        std::free(event);
    }
    if (connection_->hasError() && !reportedLoss_) {
        reportedLoss_ = true;
        if (onConnectionLost) onConnectionLost();
        // The hook may have set timers: the loop must work out its next wait again.
        any = true;
    }
    return any;
}

void X11LoopDriver::readSignals() {
    signalfd_siginfo info{};
    while (read(signalFd_, &info, sizeof info) == sizeof info) {
        if (onTerminationRequest) onTerminationRequest(static_cast<int>(info.ssi_signo));
    }
}

void X11LoopDriver::wait(std::optional<double> timeout) {
    auto* xcb = connection_->xcb();
    xcb_flush(xcb);
    // Replies read by earlier requests may have queued events that poll() cannot see; what
    // they do may be new work for the loop.
    if (dispatchQueuedEvents()) return;

    int timeoutMs = -1;
    if (timeout) timeoutMs = static_cast<int>(std::ceil(std::max(0.0, *timeout) * 1000.0));
    pollfd fds[3] = {
        {wakeFd_, POLLIN, 0},
        {signalFd_, POLLIN, 0},
        {reportedLoss_ ? -1 : connection_->fd(), POLLIN, 0},
    };
    int ready = poll(fds, 3, timeoutMs);
    if (ready <= 0) return;
    if (fds[0].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] auto got = read(wakeFd_, &count, sizeof count);
    }
    if (fds[1].revents & POLLIN) readSignals();
    if (fds[2].revents) dispatchQueuedEvents();
}

} // namespace kit::x11
