// Streams on a real client window: pixels, scaling, geometry, and the source going away.
#include "support/Desktop.hpp"
#include "support/Snapshot.hpp"
#include "support/StreamRecorder.hpp"

#include "kit/capture/StreamError.hpp"
#include "kit/x11/CaptureWorker.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using e2e::Desktop;
using kit::x11::CaptureConfiguration;
using kit::x11::CaptureWorker;
using kit::x11::CapturedFrame;

// Every test gets a fresh 300x200 xlogo client and an empty recorder; no stream exists until the
// test calls startStream. A test then changes the client from outside, with xdotool or terminate,
// and polls the recorder until the effect shows, because frames and stops arrive some time after
// their cause. The expected numbers in the tests build on the 300x200 geometry given here.
class Capture : public ::testing::Test {
protected:
    void SetUp() override {
        auto client = Desktop::shared().launch({"xlogo", "-title", "kestrow capture", "-geometry", "300x200+200+150"});
        ASSERT_TRUE(client);
        logo = *client;
    }
    void TearDown() override {
        // The worker is null when a test ends before startStream. Stopping it before the client is
        // terminated keeps the teardown itself from being what ends the stream.
        if (worker) worker->stop();
        worker.reset();
        Desktop::shared().terminate(logo.pid);
    }

    // Meant for one call per test: a second call would destroy the first worker without stop(),
    // while both share one recorder.
    void startStream(CaptureConfiguration configuration) {
        worker = std::make_unique<CaptureWorker>(Desktop::shared().displayName(), logo.window, Desktop::shared().space(),
                                                 configuration, recorder.callbacks());
        worker->start();
    }

    // xdotool takes the window as a decimal number in its arguments.
    std::string id() const { return std::to_string(logo.window); }

    e2e::Client logo;
    e2e::StreamRecorder recorder;
    // Declared after the recorder so that it is destroyed first; its callbacks come from the
    // recorder.
    std::unique_ptr<CaptureWorker> worker;
};

// The share of pixels of `frame` (inside its content) that are within `tolerance` of the
// reference scaled the same way (box average over the source pixels each one covers).
double matchingShare(const CapturedFrame& frame, const e2e::Snapshot& reference, int tolerance) {
    const auto& buffer = *frame.buffer;
    auto content = *frame.contentRect;
    // Source pixels per output pixel: content of 150x100 from a 300x200 reference gives 2, content
    // of 600x400 gives 0.5.
    double sx = reference.width / content.width(), sy = reference.height / content.height();
    std::size_t good = 0, total = 0;
    for (int y = 0; y < static_cast<int>(content.height()); ++y) {
        for (int x = 0; x < static_cast<int>(content.width()); ++x) {
            // The content's origin skips the letterbox bars: with content {0, 25, 150, 100}, y = 0
            // reads buffer row 25. Rows are stepped by bytesPerRow, which may be more than width *
            // 4.
            const auto* out = buffer.baseAddress() + (static_cast<std::size_t>(y + content.minY()) * buffer.bytesPerRow()) +
                              static_cast<std::size_t>(x + content.minX()) * 4;
            // The half-open source range of one output pixel. At sx = 2, x = 10 covers 20 and 21.
            // At sx = 0.5, x = 0 would give the empty range 0 to 0, so the maximum keeps at least
            // one source pixel.
            int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
            int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
            // Output alpha has to be fully opaque. Only the three colour bytes are compared with
            // the reference, whose fourth byte is not read here.
            bool ok = out[3] == 0xFF;
            for (int c = 0; c < 3 && ok; ++c) {
                int sum = 0, n = 0;
                for (int yy = y0; yy < y1 && yy < reference.height; ++yy) {
                    for (int xx = x0; xx < x1 && xx < reference.width; ++xx, ++n) sum += reference.pixel(xx, yy)[c];
                }
                // The average is truncated to an integer. If clipping to the reference leaves no
                // source pixel, n is 0 and the maximum prevents a division by zero.
                ok = std::abs(out[c] - sum / std::max(n, 1)) <= tolerance;
            }
            good += ok;
            ++total;
        }
    }
    return total ? static_cast<double>(good) / total : 0;
}

// Exact comparison of all four bytes of each pixel, for unscaled frames only. It goes row by row
// because the buffer may have padding after each row, and the size check comes first so that no
// row is read past its end.
bool samePixels(const kit::PixelBuffer& buffer, const e2e::Snapshot& reference) {
    if (buffer.width() != reference.width || buffer.height() != reference.height) return false;
    for (int y = 0; y < reference.height; ++y) {
        const auto* row = buffer.baseAddress() + static_cast<std::size_t>(y) * buffer.bytesPerRow();
        if (std::memcmp(row, reference.pixel(0, y), static_cast<std::size_t>(reference.width) * 4) != 0) return false;
    }
    return true;
}

TEST_F(Capture, DeliversCompleteBgraFramesThatMatchAnIndependentCapture) {
    startStream({300, 200, 1.0 / 30, 3});
    auto reference = e2e::snapshotWindow(Desktop::shared(), logo.window);
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->width, 300);
    ASSERT_EQ(reference->height, 200);
    std::optional<CapturedFrame> frame;
    // The client may still be drawing its first picture: wait for the stream to show it.
    EXPECT_TRUE(e2e::waitUntil([&] {
        // The frame is kept outside the lambda, so the checks below look at the very frame that
        // matched.
        frame = recorder.lastComplete();
        return frame && samePixels(*frame->buffer, *reference);
    })) << "the frame differs from xwd's picture";
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->buffer->width(), 300);
    EXPECT_EQ(frame->buffer->height(), 200);
    // contentRect is a place inside the output buffer, while screenRect is the window's place on
    // the desktop. With equal sizes there are no bars, so the content fills the buffer.
    EXPECT_EQ(frame->contentRect, (kit::Rect{0, 0, 300, 200}));
    auto bounds = Desktop::shared().window(logo.window)->bounds;
    EXPECT_EQ(frame->screenRect, bounds);
    EXPECT_EQ(frame->screenRect.size, (kit::Size{300, 200}));
}

TEST_F(Capture, ScalesWithTheAspectKeptToTheConfiguredSize) {
    struct Case {
        const char* name;
        CaptureConfiguration configuration;
        kit::Rect content;
    };
    // The scale is the smaller of the two ratios and the rest is split into equal bars. For
    // 150x150 it is min(0.5, 0.75) = 0.5, so 150x100 with (150 - 100) / 2 = 25 above. For 800x400
    // it is min(2.67, 2) = 2, so 600x400 with 100 at the left.
    const Case cases[] = {
        {"half size", {150, 100, 1.0 / 30, 3}, {0, 0, 150, 100}},
        {"square target letterboxes", {150, 150, 1.0 / 30, 3}, {0, 25, 150, 100}},
        {"upscaled into a wide target", {800, 400, 1.0 / 30, 3}, {100, 0, 600, 400}},
    };
    auto reference = e2e::snapshotWindow(Desktop::shared(), logo.window);
    ASSERT_TRUE(reference);
    startStream(cases[0].configuration);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same stream is reconfigured while it runs; the first pass merely repeats the
        // configuration it was started with.
        worker->update(c.configuration);
        std::optional<CapturedFrame> frame;
        // After update the last frame can still have the old size, so the wait covers size,
        // content and pixels together. The order matters: matchingShare runs only once contentRect
        // is known to be set.
        EXPECT_TRUE(e2e::waitUntil([&] {
            frame = recorder.lastComplete();
            return frame && frame->buffer->width() == c.configuration.width && frame->buffer->height() == c.configuration.height &&
                   frame->contentRect == c.content && matchingShare(*frame, *reference, 48) > 0.97;
        }));
        ASSERT_TRUE(frame && frame->contentRect);
        EXPECT_EQ(frame->contentRect, c.content);
        EXPECT_GT(matchingShare(*frame, *reference, 48), 0.97);
        EXPECT_EQ(frame->screenRect.size, (kit::Size{300, 200})) << "the screen rectangle stays the window's";
    }
}

TEST_F(Capture, ResizingTheClientReportsTheNewScreenRectangle) {
    startStream({300, 200, 1.0 / 30, 3});
    ASSERT_TRUE(e2e::waitUntil([&] { return recorder.lastComplete().has_value(); }));
    Desktop::shared().command({"xdotool", "windowsize", "--sync", id(), "420", "260"});
    std::optional<CapturedFrame> frame;
    EXPECT_TRUE(e2e::waitUntil([&] {
        frame = recorder.lastComplete();
        return frame && frame->screenRect.size == kit::Size{420, 260};
    }));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->screenRect, Desktop::shared().window(logo.window)->bounds);
    // The output keeps its configured size; the wider window is letterboxed into it.
    EXPECT_EQ(frame->buffer->width(), 300);
    // 420x260 into 300x200 scales by 300 / 420 = 0.714, so the height is 185.7, rounded to 186,
    // and (200 - 186) / 2 = 7 rows stay free above.
    EXPECT_EQ(frame->contentRect, (kit::Rect{0, 7, 300, 186}));

    Desktop::shared().command({"xdotool", "windowmove", "--sync", id(), "50", "80"});
    EXPECT_TRUE(e2e::waitUntil([&] {
        auto now = recorder.lastComplete();
        auto bounds = Desktop::shared().window(logo.window)->bounds;
        // Without the origin check the wait could end before the move is seen, as the old frame
        // still agrees with the old bounds.
        return now && now->screenRect == bounds && bounds.origin != frame->screenRect.origin;
    }));
}

TEST_F(Capture, UnchangedWindowsGiveIdleFramesUntilTheyChange) {
    startStream({300, 200, 1.0 / 60, 3});
    ASSERT_TRUE(e2e::waitUntil([&] { return recorder.idleCount() > 0; }));
    // Counted once the stream has gone idle, so that a later rise can be put down to the resize
    // below.
    auto complete = recorder.completeCount();
    auto idle = recorder.frames().back();
    EXPECT_EQ(idle.status, kit::FrameStatus::idle);
    EXPECT_EQ(idle.buffer, nullptr);
    Desktop::shared().command({"xdotool", "windowsize", "--sync", id(), "310", "210"});
    EXPECT_TRUE(e2e::waitUntil([&] { return recorder.completeCount() > complete; }));
}

TEST_F(Capture, NeverReusesABufferThatIsStillHeld) {
    startStream({300, 200, 1.0 / 60, 3});
    // Every frame the recorder keeps holds its buffer; the window changes again and again.
    for (int width = 301; width < 310; ++width) {
        Desktop::shared().command({"xdotool", "windowsize", "--sync", id(), std::to_string(width), "200"});
    }
    ASSERT_TRUE(e2e::waitUntil([&] { return recorder.completeCount() >= 3; }));
    // Addresses can stand for identity here: the recorder keeps the buffers alive, so an address
    // found twice means that one buffer was handed out twice.
    std::vector<const kit::PixelBuffer*> held;
    for (const auto& f : recorder.frames()) {
        if (f.buffer) held.push_back(f.buffer.get());
    }
    EXPECT_EQ(held.size(), 3u) << "only as many frames as the queue is deep while all are held";
    // Sorting brings equal addresses together; std::unique then returns the end only if there were
    // no duplicates.
    std::sort(held.begin(), held.end());
    EXPECT_EQ(std::unique(held.begin(), held.end()), held.end());

    // Releasing the held buffers has to let the stream deliver again. The count is read
    // afterwards, so the comparison holds even if dropping were to change it.
    recorder.dropFrames();
    auto before = recorder.completeCount();
    Desktop::shared().command({"xdotool", "windowsize", "--sync", id(), "320", "200"});
    EXPECT_TRUE(e2e::waitUntil([&] { return recorder.completeCount() > before; }));
}

TEST_F(Capture, ClosingTheClientStopsWithNoCaptureSource) {
    startStream({300, 200, 1.0 / 30, 3});
    // Waiting for a first frame makes this the case of a running stream that loses its window,
    // unlike the next test.
    ASSERT_TRUE(e2e::waitUntil([&] { return recorder.lastComplete().has_value(); }));
    Desktop::shared().terminate(logo.pid);
    EXPECT_TRUE(e2e::waitUntil([&] { return !recorder.stops().empty(); }));
    // Comparing the whole list also proves that the stop was reported once.
    EXPECT_EQ(recorder.stops(), std::vector<long>{kit::stream_error::kNoCaptureSource});
}

TEST_F(Capture, AWindowGoneBeforeTheStartStopsWithNoCaptureSource) {
    auto window = logo.window;
    Desktop::shared().terminate(logo.pid);
    // The stream starts only after the desktop has stopped listing the window, so it cannot catch
    // the client while it is closing.
    ASSERT_TRUE(e2e::waitUntil([&] { return !Desktop::shared().window(window); }));
    startStream({300, 200, 1.0 / 30, 3});
    EXPECT_TRUE(e2e::waitUntil([&] { return !recorder.stops().empty(); }));
    EXPECT_EQ(recorder.stops(), std::vector<long>{kit::stream_error::kNoCaptureSource});
}

TEST_F(Capture, IconifyingReportsInactiveAndRestoringActive) {
    startStream({300, 200, 1.0 / 30, 3});
    ASSERT_TRUE(e2e::waitUntil([&] { return recorder.lastComplete().has_value(); }));
    Desktop::shared().command({"xdotool", "windowminimize", "--sync", id()});
    EXPECT_TRUE(e2e::waitUntil([&] { return recorder.inactiveCount() == 1; }));
    // Starting on a visible window is not reported as becoming active; only the return from the
    // inactive state is.
    EXPECT_EQ(recorder.activeCount(), 0);
    auto complete = recorder.completeCount();
    Desktop::shared().command({"xdotool", "windowactivate", "--sync", id()});
    EXPECT_TRUE(e2e::waitUntil([&] { return recorder.activeCount() == 1; }));
    EXPECT_TRUE(e2e::waitUntil([&] { return recorder.completeCount() > complete; })) << "frames come again";
    EXPECT_EQ(recorder.inactiveCount(), 1);
    EXPECT_TRUE(recorder.stops().empty());
}

// Uses a desktop of its own, since killing the shared server would take the display away from the
// other tests.
TEST(CaptureConnection, LosingTheServerStopsWithSystemStopped) {
    Desktop other;
    // start gives a value that tests true on failure, hence ASSERT_FALSE.
    ASSERT_FALSE(other.start({.windowManager = true, .compositor = false, .width = 640, .height = 480}));
    auto client = other.launch({"xlogo", "-geometry", "200x100+10+10"});
    ASSERT_TRUE(client);
    // Declared before the worker so that it outlives it.
    e2e::StreamRecorder recorder;
    CaptureWorker worker(other.displayName(), client->window, other.space(), {200, 100, 1.0 / 30, 3}, recorder.callbacks());
    worker.start();
    ASSERT_TRUE(e2e::waitUntil([&] { return recorder.lastComplete().has_value(); }));
    other.killServer();
    EXPECT_TRUE(e2e::waitUntil([&] { return !recorder.stops().empty(); }));
    // A lost connection has its own code, distinct from the one for a closed window, although the
    // window is gone in both cases.
    EXPECT_EQ(recorder.stops(), std::vector<long>{kit::stream_error::kSystemStoppedStream});
    worker.stop();
}

} // namespace
