/*
 * Captures one X11 window on its own thread and connection and hands the frames to callbacks on
 * that thread. run subscribes to window and damage events, then loops: it waits, drains events
 * into flags, and once per interval captures, reports idle or does nothing. Other threads
 * influence it only through the configuration under mutex_, the stop flag and the eventfd that
 * ends a wait early.
 */
#include "kit/x11/CaptureWorker.hpp"

#include "kit/capture/StreamError.hpp"
#include "kit/dispatch/Clock.hpp"
#include "kit/x11/Connection.hpp"
#include "kit/x11/FrameScaler.hpp"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shm.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kit::x11 {

namespace {

// XCB replies, events and errors are malloc'ed and belong to the caller. A null reply is fine,
// because unique_ptr then skips the deleter.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> own(Reply* reply) {
    return {reply, &std::free};
}

// The ICCCM value of WM_STATE for a minimised window.
constexpr std::uint32_t kIconicState = 3;

// A shared-memory segment attached to the server, grown as the window grows.
class SharedImage {
public:
    explicit SharedImage(xcb_connection_t* c) : c_(c) {}
    ~SharedImage() { release(); }

    // Only grows, and does not keep the old contents. After a failure the image is empty with size
    // 0, so a later call tries again and the caller can fall back to a plain image request.
    bool reserve(std::size_t bytes) {
        if (bytes <= size_) return true;
        release();
        int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) return false;
        void* address = shmat(id, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        segment_ = xcb_generate_id(c_);
        // The checked request waits for the server's answer, so its attach is settled before the
        // id is removed below.
        auto error = own(xcb_request_check(c_, xcb_shm_attach_checked(c_, segment_, static_cast<std::uint32_t>(id), 0)));
        // Both sides are attached (or the server refused): the id can go now, the memory
        // stays until both detach.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            shmdt(address);
            return false;
        }
        data_ = static_cast<std::uint8_t*>(address);
        size_ = bytes;
        return true;
    }

    xcb_shm_seg_t segment() const { return segment_; }
    const std::uint8_t* data() const { return data_; }

private:
    void release() {
        // data_ is set only after both sides attached, so it also tells whether there is anything
        // to detach.
        if (!data_) return;
        xcb_shm_detach(c_, segment_);
        shmdt(data_);
        data_ = nullptr;
        size_ = 0;
    }

    xcb_connection_t* c_;
    xcb_shm_seg_t segment_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

CaptureWorker::CaptureWorker(std::string displayName, xcb_window_t window, CoordinateSpace space,
                             CaptureConfiguration configuration, Callbacks callbacks)
    : displayName_(std::move(displayName)), window_(window), space_(space), callbacks_(std::move(callbacks)),
      configuration_(configuration) {
    // Non-blocking, so neither wake nor the loop's read can stall; close-on-exec keeps it out of
    // child programs.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CaptureWorker::~CaptureWorker() {
    // Has to come before the close, because the loop polls wakeFd_.
    stop();
    if (wakeFd_ >= 0) close(wakeFd_);
}

void CaptureWorker::start() {
    // Calling start on a worker that is already started does nothing.
    if (thread_.joinable()) return;
    stopRequested_ = false;
    thread_ = std::thread([this] { run(); });
}

void CaptureWorker::update(CaptureConfiguration configuration) {
    {
        std::lock_guard lock(mutex_);
        // Several updates before the loop looks collapse into the latest.
        configuration_ = configuration;
        configurationChanged_ = true;
    }
    wake();
}

void CaptureWorker::stop() {
    // Set before waking, so the loop finds the flag when its poll returns.
    stopRequested_ = true;
    wake();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        // Asked from one of our own callbacks: the loop ends when the callback returns.
        thread_.detach();
        return;
    }
    thread_.join();
}

void CaptureWorker::wake() {
    // An eventfd adds up what is written, so many wakes before the next read end just one wait.
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
}

void CaptureWorker::run() {
    auto connection = Connection::open(displayName_);
    // Stays silent after a requested stop, so onStop only signals an end the owner did not ask
    // for.
    auto report = [this](long code) {
        if (!stopRequested_ && callbacks_.onStop) callbacks_.onStop(code);
    };
    if (!connection) return report(stream_error::kSystemStoppedStream);
    auto* c = connection->xcb();
    const auto& atoms = connection->atoms();

    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Also serves as the check that the window exists: an error here ends the run as a missing
    // source. The mask brings size, map and destroy events as well as WM_STATE changes.
    if (own(xcb_request_check(c, xcb_change_window_attributes_checked(c, window_, XCB_CW_EVENT_MASK, &mask)))) {
        return report(stream_error::kNoCaptureSource);
    }
    // Our own redirect gives the window a pixmap of its own even inside a frame that the
    // compositing manager redirects; the server keeps drawing it.
    if (connection->hasComposite()) {
        xcb_composite_redirect_window(c, window_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    }
    xcb_damage_damage_t damage = XCB_NONE;
    if (connection->hasDamage()) {
        damage = xcb_generate_id(c);
        // At this level the server reports once when the damage becomes non-empty and then stays
        // quiet until capture subtracts it.
        xcb_damage_create(c, damage, window_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    }

    MonotonicClock clock;
    // Declared after the connection, so it is destroyed first and can still detach through it.
    SharedImage shared(c);
    // A private copy lets the loop read settings without holding the lock during a capture.
    CaptureConfiguration configuration;
    {
        std::lock_guard lock(mutex_);
        configuration = configuration_;
        configurationChanged_ = false;
    }
    // A new size or depth gets a new pool; buffers of the old one live on with their holders.
    std::shared_ptr<PixelBufferPool> pool;
    auto makePool = [&] {
        pool = PixelBufferPool::create(std::max(1, configuration.width), std::max(1, configuration.height),
                                       static_cast<std::size_t>(std::max(1, configuration.queueDepth)));
    };
    makePool();

    xcb_pixmap_t pixmap = XCB_NONE;
    bool pixmapStale = true;
    bool dirty = true;
    bool sentIdle = false;
    bool active = true;
    bool mapped = true;
    PixelRect geometry;
    int depth = 24;
    bool geometryStale = true;
    // Far in the past, so the first pass is due immediately.
    double lastFrame = -1e9;

    auto readGeometry = [&]() -> bool {
        auto g = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr));
        // The geometry reply is relative to the parent, which may be a window manager's frame, so
        // the position on screen comes from translating the window's origin to the root.
        auto t = own(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window_, connection->root(), 0, 0), nullptr));
        if (!g || !t) return false;
        geometry = {t->dst_x, t->dst_y, g->width, g->height};
        depth = g->depth;
        return true;
    };
    // Tracks two separate things: mapped follows the map state, while active follows WM_STATE and
    // triggers the callbacks. A window without WM_STATE counts as active. As active starts out
    // true, a window that is already minimised reports onInactive on the first call.
    auto readActive = [&]() {
        auto attributes = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), nullptr));
        mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        auto state = own(xcb_get_property_reply(c, xcb_get_property(c, 0, window_, atoms.WM_STATE, atoms.WM_STATE, 0, 2), nullptr));
        bool iconic = state && state->format == 32 && xcb_get_property_value_length(state.get()) >= 4 &&
                      *static_cast<const std::uint32_t*>(xcb_get_property_value(state.get())) == kIconicState;
        bool nowActive = !iconic;
        if (nowActive == active) return;
        active = nowActive;
        if (stopRequested_) return;
        if (active) {
            dirty = true;
            if (callbacks_.onActive) callbacks_.onActive();
        } else if (callbacks_.onInactive) {
            callbacks_.onInactive();
        }
    };
    auto releasePixmap = [&]() {
        if (pixmap != XCB_NONE) xcb_free_pixmap(c, pixmap);
        pixmap = XCB_NONE;
    };
    // Reads the window, scales it into a pool buffer and delivers it. False means no frame went
    // out; the stale flags and dirty then keep their state, so the next attempt resumes the
    // unfinished work.
    auto capture = [&]() -> bool {
        if (geometryStale) {
            if (!readGeometry()) return false;
            geometryStale = false;
        }
        if (geometry.width <= 0 || geometry.height <= 0) return false;
        if (pixmapStale) {
            // A named pixmap keeps showing the storage it was named for, so after a resize or
            // remap it has to be named again.
            releasePixmap();
            if (connection->hasComposite()) {
                pixmap = xcb_generate_id(c);
                if (own(xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window_, pixmap)))) {
                    pixmap = XCB_NONE;
                    return false;
                }
            }
            pixmapStale = false;
        }
        auto buffer = pool->makeBuffer();
        if (!buffer) return false;
        // Subtracted before the pixels are read: drawing that lands in between raises a new event
        // and costs an extra frame at worst. The other way round, that change could be lost.
        if (damage != XCB_NONE) xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
        xcb_drawable_t drawable = pixmap != XCB_NONE ? pixmap : window_;
        // Four bytes per pixel, so 800 by 600 needs 1,920,000 bytes.
        std::size_t bytes = static_cast<std::size_t>(geometry.width) * geometry.height * 4;
        SourceImage source{nullptr, geometry.width, geometry.height, geometry.width * 4, depth};
        // Declared outside the branch because source.pixels points into this reply until scaling
        // is done.
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> plain(nullptr, &std::free);
        if (connection->hasShm() && shared.reserve(bytes)) {
            auto reply = own(xcb_shm_get_image_reply(
                c, xcb_shm_get_image(c, drawable, 0, 0, geometry.width, geometry.height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, shared.segment(), 0),
                nullptr));
            if (!reply) return false;
            source.pixels = shared.data();
        } else {
            plain.reset(xcb_get_image_reply(
                c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0, geometry.width, geometry.height, ~0u), nullptr));
            // A reply shorter than the computed size would make the scaler read past its end.
            if (!plain || static_cast<std::size_t>(xcb_get_image_data_length(plain.get())) < bytes) return false;
            source.pixels = xcb_get_image_data(plain.get());
        }
        CapturedFrame frame;
        frame.status = FrameStatus::complete;
        frame.contentRect = scaleInto(source, {buffer->baseAddress(), buffer->width(), buffer->height(),
                                               static_cast<int>(buffer->bytesPerRow())});
        frame.buffer = buffer;
        // Drops the local reference, so after the callback only the receiver's hold keeps the
        // buffer in use.
        buffer.reset();
        frame.screenRect = space_.toGlobal(geometry);
        frame.presentationTime = clock.now();
        if (!stopRequested_ && callbacks_.onFrame) callbacks_.onFrame(std::move(frame));
        return true;
    };

    readActive();
    xcb_flush(c);

    while (!stopRequested_) {
        double interval = std::max(0.0, configuration.minimumFrameInterval);
        double due = lastFrame + interval;
        double now = clock.now();
        int timeoutMs = 0;
        // Rounded up so the wait does not end just short of the due time: 16.3 ms becomes 17.
        if (now < due) timeoutMs = static_cast<int>(std::ceil((due - now) * 1000.0));
        pollfd fds[2] = {{connection->fd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        poll(fds, 2, timeoutMs);
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] auto got = read(wakeFd_, &count, sizeof count);
        }
        if (stopRequested_) break;
        {
            std::lock_guard lock(mutex_);
            if (configurationChanged_) {
                configuration = configuration_;
                configurationChanged_ = false;
                // Any configuration change replaces the pool and forces a new frame, even if the
                // picture itself has not changed.
                makePool();
                dirty = true;
            }
        }

        bool destroyed = false;
        bool stateChanged = false;
        // Drains the queue on every pass whatever poll said, because XCB may already have read
        // events from the socket while waiting for a reply.
        while (auto* event = xcb_poll_for_event(c)) {
            // The top bit only marks events sent by another client, so it is masked off before
            // comparing.
            std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CONFIGURE_NOTIFY) {
                auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                if (e->window == window_) {
                    // A plain move keeps the pixmap and needs only new coordinates; a changed size
                    // needs both.
                    if (e->width != geometry.width || e->height != geometry.height) pixmapStale = true;
                    geometryStale = true;
                    dirty = true;
                }
            } else if (type == XCB_DESTROY_NOTIFY) {
                if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window_) destroyed = true;
            } else if (type == XCB_MAP_NOTIFY || type == XCB_UNMAP_NOTIFY) {
                pixmapStale = true;
                geometryStale = true;
                dirty = true;
                stateChanged = true;
            } else if (type == XCB_PROPERTY_NOTIFY) {
                if (reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == atoms.WM_STATE) stateChanged = true;
            } else if (connection->hasDamage() && type == connection->damageEventBase() + XCB_DAMAGE_NOTIFY) {
                dirty = true;
            }
            std::free(event);
        }
        if (connection->hasError()) {
            report(stream_error::kSystemStoppedStream);
            break;
        }
        if (destroyed) {
            report(stream_error::kNoCaptureSource);
            break;
        }
        // Done once after the drain, so a burst of events costs one round of queries.
        if (stateChanged) readActive();

        now = clock.now();
        // An early wake has updated the flags by now, but frames still wait for their time.
        if (now < due) continue;
        if (!active || !mapped) {
            xcb_flush(c);
            // Advancing the time while hidden makes the loop wait a full interval instead of
            // spinning. dirty is left as it is for when the window returns.
            lastFrame = now;
            continue;
        }
        if (dirty) {
            if (capture()) {
                dirty = false;
                sentIdle = false;
                // Keep to the schedule, so waking a little late does not lower the rate.
                lastFrame = now - due < interval ? due : now;
            } else {
                // Nothing to read yet (or no free buffer): try again one interval on.
                lastFrame = now;
            }
        } else {
            // One idle frame, without a buffer, marks the end of a run of changes; no more follow
            // until another capture succeeds.
            if (!sentIdle && !stopRequested_ && callbacks_.onFrame) {
                CapturedFrame idle;
                idle.status = FrameStatus::idle;
                idle.screenRect = space_.toGlobal(geometry);
                idle.presentationTime = now;
                callbacks_.onFrame(std::move(idle));
            }
            sentIdle = true;
            lastFrame = now;
        }
        // Requests without a reply, such as the damage subtraction, may sit in XCB's buffer, and
        // the coming poll would not send them.
        xcb_flush(c);
        if (connection->hasError()) {
            report(stream_error::kSystemStoppedStream);
            break;
        }
    }
    // Server-side resources are released explicitly only while the connection still works.
    if (!connection->hasError()) {
        releasePixmap();
        if (damage != XCB_NONE) xcb_damage_destroy(c, damage);
        if (connection->hasComposite()) xcb_composite_unredirect_window(c, window_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_flush(c);
    }
}

} // namespace kit::x11
