/*
 * Drives the content query, the sharing picker, the window list and the camera and screen
 * permissions against a simulated desktop. The fixture builds one desktop per test; a test scripts
 * its answers, makes the call under test and reads back what arrived. Awaited calls move only when
 * the main loop is pumped: one pass carries the task as far as its request, the desktop then
 * answers, and a second pass lets the task resume. The picker tests need no pumping, because
 * observers are called from another thread.
 */
#include "kit/capture/CameraAuthorization.hpp"
#include "kit/capture/ContentSharingPicker.hpp"
#include "kit/capture/ShareableContent.hpp"
#include "kit/capture/StreamError.hpp"
#include "kit/capture/WindowList.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/dispatch/Task.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using kit::MainLoop;
using kit::Task;

// Tests depend on the starting state: application 501 owns window 7, and that is the only window
// until a test adds more.
class CaptureKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main loop is shared by the whole process, so work left by an earlier test has to go
        // before a new desktop exists.
        MainLoop::main().reset();
        desktop = std::make_unique<kit::sim::SimDesktop>();
        desktop->addApplication({501, "Finder", "com.apple.finder"});
        desktop->addWindow({7, "Documents", 501, 0, 1, {100, 100, 400, 300}, true});
    }
    void TearDown() override {
        // The desktop goes first, so that whatever its destruction may leave on the loop is
        // cleared by the reset after it.
        desktop.reset();
        MainLoop::main().reset();
    }
    std::unique_ptr<kit::sim::SimDesktop> desktop;
};

TEST_F(CaptureKitTest, ShareableContentWaitsForTheDesktopsAnswer) {
    auto task = Task<std::vector<kit::ShareableWindow>>::run([]() -> kit::Async<std::vector<kit::ShareableWindow>> {
        auto content = co_await kit::ShareableContent::current();
        co_return content.windows();
    });
    // Runs the task up to its await. Before this pass the body has not started and the desktop
    // would have no request to count.
    MainLoop::main().runUntilIdle();
    EXPECT_FALSE(task.isFinished());
    ASSERT_EQ(desktop->pendingShareableContentRequests(), 1u);
    desktop->resolveShareableContent();
    MainLoop::main().runUntilIdle();
    ASSERT_TRUE(task.isFinished());
    auto windows = task.get();
    // Fatal on purpose: the lines below index element 0, which an empty vector does not have.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].windowID, 7u);
    EXPECT_EQ(windows[0].owningApplication->bundleIdentifier, "com.apple.finder");
}

TEST_F(CaptureKitTest, ShareableContentFailsWithTheStreamErrorCode) {
    auto task = Task<long>::run([]() -> kit::Async<long> {
        // The error is caught inside the task and becomes its value, so the final get() returns
        // the code instead of rethrowing.
        try {
            co_await kit::ShareableContent::current();
        } catch (const kit::Error& e) {
            EXPECT_EQ(e.domain(), kit::stream_error::kDomain);
            co_return e.code();
        }
        co_return 0;
    });
    MainLoop::main().runUntilIdle();
    desktop->failShareableContent(kit::stream_error::kUserDeclined);
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(task.get(), kit::stream_error::kUserDeclined);
}

// Counts each kind of callback and notes the thread it came on. The counters are atomic because
// the callbacks arrive on another thread than the one that reads them.
class RecordingObserver : public kit::ContentSharingPickerObserver {
public:
    void contentSharingPickerDidUpdate(kit::ContentFilterRef filter, std::shared_ptr<kit::Stream>) override {
        onMainThread = onMainThread && isMain();
        updates++;
        lastStyle = filter->style();
    }
    void contentSharingPickerDidCancel(std::shared_ptr<kit::Stream>) override {
        onMainThread = onMainThread && isMain();
        cancels++;
    }
    void contentSharingPickerStartDidFail(std::exception_ptr) override {
        onMainThread = onMainThread && isMain();
        failures++;
    }
    bool isMain() const { return std::this_thread::get_id() == main; }
    // Taken at construction, so the observer must be created on the test's own thread for isMain()
    // to mean anything.
    std::thread::id main = std::this_thread::get_id();
    std::atomic<int> updates{0}, cancels{0}, failures{0};
    // Starts true and can only fall: one callback from another thread makes it false, and later
    // ones cannot raise it again.
    std::atomic<bool> onMainThread{true};
    kit::ContentFilterStyle lastStyle = kit::ContentFilterStyle::none;
};

TEST_F(CaptureKitTest, PickerPresentsOnlyWhileActiveAndReportsFromTheFrameworkThread) {
    auto& picker = kit::ContentSharingPicker::shared();
    auto observer = std::make_shared<RecordingObserver>();
    picker.addObserver(observer);
    kit::ContentSharingPickerConfiguration config;
    config.allowedPickerModes = kit::picker_mode::singleWindow;
    config.excludedBundleIDs = {"com.example.self"};
    picker.setDefaultConfiguration(config);

    // Presenting while inactive is dropped, not postponed. The count of exactly one after
    // activation would be two if this call were replayed.
    picker.present(kit::PickerContentStyle::window);
    EXPECT_TRUE(desktop->pickerPresentations().empty()) << "an inactive picker shows nothing";
    picker.setActive(true);
    picker.present(kit::PickerContentStyle::window);
    ASSERT_EQ(desktop->pickerPresentations().size(), 1u);
    EXPECT_EQ(desktop->pickerPresentations()[0].configuration, config);
    EXPECT_EQ(desktop->pickerPresentations()[0].stream, nullptr);

    // Two choices give two updates. The display comes second, so lastStyle also shows that the
    // later choice was reported last.
    desktop->pickerChoosesWindow(desktop->shareableWindow(7));
    desktop->pickerChoosesDisplay();
    desktop->pickerCancels();
    desktop->pickerFailsToStart(kit::stream_error::kUserDeclined);
    EXPECT_EQ(observer->updates, 2);
    EXPECT_EQ(observer->lastStyle, kit::ContentFilterStyle::display);
    EXPECT_EQ(observer->cancels, 1);
    EXPECT_EQ(observer->failures, 1);
    EXPECT_FALSE(observer->onMainThread) << "observers hear on the framework's thread";

    // The picker must not keep its observers alive. Once the test gives up its reference, the weak
    // pointer expires, and the next cancel finds nobody to tell.
    std::weak_ptr<RecordingObserver> weak = observer;
    observer.reset();
    desktop->pickerCancels();  // a released observer is not told
    EXPECT_TRUE(weak.expired());
}

TEST(WindowListEntry, ReadersAnswerOnlyForTheirType) {
    using E = kit::WindowListEntry;
    EXPECT_EQ(E::asInteger(kit::WindowInfoValue{std::int64_t{4}}), 4);
    EXPECT_EQ(E::asInteger(kit::WindowInfoValue{3.0}), 3) << "a whole floating-point number is an integer";
    EXPECT_FALSE(E::asInteger(kit::WindowInfoValue{2.5}));
    EXPECT_FALSE(E::asInteger(kit::WindowInfoValue{std::string("4")}));
    EXPECT_FALSE(E::asInteger(std::nullopt));
    EXPECT_EQ(E::asNumber(kit::WindowInfoValue{std::int64_t{1}}), 1.0);
    EXPECT_FALSE(E::asNumber(kit::WindowInfoValue{true}));
    EXPECT_EQ(E::asText(kit::WindowInfoValue{std::string("Finder")}), "Finder");
    EXPECT_FALSE(E::asText(kit::WindowInfoValue{std::int64_t{0}}));
    auto full = E::boundsDictionary({1, 2, 3, 4});
    EXPECT_EQ(E::asRect(kit::WindowInfoValue{full}), kit::Rect(1, 2, 3, 4));
    // A rectangle needs all four entries; with one gone the result is empty, not a rectangle of
    // height 0.
    full.erase("Height");
    EXPECT_FALSE(E::asRect(kit::WindowInfoValue{full}));
    EXPECT_FALSE(E::asRect(kit::WindowInfoValue{std::string("{0,0,10,10}")}));
}

TEST_F(CaptureKitTest, WindowListIsFrontToBackWithServerBounds) {
    desktop->addWindow({8, "Front", 501, 0, 1, {0, 800, 200, 100}, true});
    // The last argument marks the window as off screen, so it is left out: three windows exist,
    // but the list holds two.
    desktop->addWindow({9, "Hidden", 501, 0, 1, {0, 0, 200, 100}, false});
    auto list = kit::copyOnScreenWindowList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(kit::WindowListEntry::asInteger((*list)[0].number), 8);
    // The desktop measures y upwards and the list downwards. This window spans 800 to 900 from the
    // bottom and comes out at y 0, so the screen is 900 high: 900 - (800 + 100) = 0.
    EXPECT_EQ(kit::WindowListEntry::asRect((*list)[0].bounds), kit::Rect(0, 0, 200, 100)) << "y down from the top";
    EXPECT_EQ(kit::WindowListEntry::asText((*list)[1].ownerName), "Finder");

    // An override without a value stands for a list that could not be had, which callers must tell
    // apart from an empty list.
    desktop->setWindowListOverride(std::nullopt);
    EXPECT_FALSE(kit::copyOnScreenWindowList());
}

TEST_F(CaptureKitTest, CameraAuthorizationIsScripted) {
    auto& camera = desktop->cameraAuthorization();
    camera.setStatus(kit::CameraAuthorizationStatus::notDetermined);
    camera.setRequestAnswer(true);
    // The answer to the request and the status that follows it are scripted separately, so both
    // have to be set to describe a grant.
    camera.setStatusAfterRequest(kit::CameraAuthorizationStatus::authorized);
    auto task = Task<bool>::run([]() -> kit::Async<bool> { co_return co_await kit::CameraAuthorization::requestAccess(); });
    MainLoop::main().runUntilIdle();
    EXPECT_TRUE(task.get());
    EXPECT_EQ(kit::CameraAuthorization::status(), kit::CameraAuthorizationStatus::authorized);
    EXPECT_EQ(camera.requestCount(), 1);
}

// Uses no fixture, so no desktop is installed and the status comes from the fallback.
TEST(CameraAuthorization, WithoutASimulatedDesktopTheCameraIsAuthorized) {
    EXPECT_EQ(kit::CameraAuthorization::status(), kit::CameraAuthorizationStatus::authorized);
}

TEST_F(CaptureKitTest, ScriptedPreflightIsSafeFromManyThreads) {
    auto& access = desktop->screenCaptureAccess();
    access.setPreflightAnswer(false);
    // Each scripted answer is used once, then the fixed answer false takes over. Of 4 x 25 = 100
    // calls exactly 2 are granted; an answer handed to two threads would raise that number, and a
    // lost one would lower it.
    access.scriptPreflightAnswers({true, true});
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int j = 0; j < 25; ++j) granted += kit::preflightScreenCaptureAccess() ? 1 : 0;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(granted, 2);
    EXPECT_EQ(access.preflightCount(), 100);
}

} // namespace
