/*
 * Checks how an application bundle gets into an Applications folder: the path test, the copy, the
 * setup guide that accepts a drop, the panel and alert that follow, and the view the bundle is
 * dragged from. The copy tests work on a real directory tree under the temporary directory, built
 * before each test and removed after it. The guide finds its folders through the shared
 * FileManager, so tests point that at the tree and the teardown clears it again. The flow tests
 * use simulated panels, drags and alerts, and go through drop, panel answer, copy and alert in
 * that order.
 */
#include "App/ApplicationFileDragSource.hpp"
#include "App/ApplicationInstallationLocation.hpp"
#include "App/PermissionSetupGuide.hpp"

#include "OnboardingFixture.hpp"

#include "kit/app/FileViewer.hpp"
#include "kit/foundation/FileManager.hpp"
#include "kit/sim/SimAlerts.hpp"
#include "kit/sim/SimDesktop.hpp"
#include "kit/sim/SimSavePanels.hpp"

#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace location = kestrow::ApplicationInstallationLocation;
using Code = location::InstallationError::Code;

// The folder itself counts as inside, with or without a trailing slash, and so does a bundle
// deeper down. ApplicationsOld and Applications2 show that a plain string prefix is not enough:
// the match must end at a path component. The ".." has to be resolved before the comparison, since
// /home/u/Downloads/../Applications lands in /home/u/Applications.
TEST(ApplicationsFolderTest, InsideMeansTheFolderOrBelowIt) {
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"/Applications", true},
        {"/Applications/Kestrow.app", true},
        {"/Applications/Tools/Kestrow.app", true},
        {"/Applications/", true},
        {"/ApplicationsOld/Kestrow.app", false},
        {"/home/u/Applications/Kestrow.app", true},
        {"/home/u/Applications2/Kestrow.app", false},
        {"/home/u/Downloads/../Applications/Kestrow.app", true},
        {"/home/u/Downloads/Kestrow.app", false},
    };
    // The path is streamed so that a failure names its row.
    for (const auto& c : cases) EXPECT_EQ(location::isInApplicationsFolder(c.path, "/home/u"), c.inside) << c.path;
}

class CopyTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time apart. Tests within one
    // process share the path, so a leftover tree is removed before the new one is built.
    void SetUp() override {
        kit::MainLoop::main().reset();
        root = fs::temp_directory_path() / ("kestrow-install-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Downloads/Kestrow.app/bin");
        // The temporary stream closes at the end of this statement, so the content is written
        // before a test copies the bundle.
        std::ofstream(root / "Downloads/Kestrow.app/bin/kestrow") << "exe";
        fs::create_directories(root / "Applications");
    }
    // The FileManager and the main loop outlive the fixture. Without the two resets a later test
    // would look for its home in a directory that has just been deleted.
    void TearDown() override {
        fs::remove_all(root);
        kit::FileManager::defaultManager().setHomeDirectoryForTesting(std::nullopt);
        kit::FileManager::defaultManager().setApplicationsDirectoriesForTesting(std::nullopt);
        kit::MainLoop::main().reset();
    }
    fs::path root;
};

TEST_F(CopyTest, CopiesTheBundleAndRefusesWhatItMustNot) {
    const fs::path app = root / "Downloads/Kestrow.app";
    // The destination goes in with a "./" and must come back without it, so that callers can
    // compare the result with a plain path.
    auto copied = location::copyApplication(app, root / "Applications/./Kestrow.app");
    EXPECT_EQ(copied, root / "Applications/Kestrow.app");
    EXPECT_TRUE(fs::exists(root / "Applications/Kestrow.app/bin/kestrow"));

    // The first two rows fail on the source: one lacks the .app extension, the other has it but is
    // not on disk. The third has a good source and runs into the copy made above, so it depends on
    // that call having worked.
    struct Case {
        fs::path source, destination;
        Code code;
    } cases[] = {
        {root / "Downloads/Kestrow", root / "Applications/K.app", Code::invalidApplication},
        {root / "Downloads/Missing.app", root / "Applications/M.app", Code::invalidApplication},
        {app, root / "Applications/Kestrow.app", Code::destinationAlreadyExists},
    };
    for (const auto& c : cases) {
        try {
            location::copyApplication(c.source, c.destination);
            // Reached when nothing was thrown; without it, a call that wrongly succeeds would pass
            // unnoticed.
            ADD_FAILURE() << c.source << " copied";
        } catch (const location::InstallationError& e) {
            EXPECT_EQ(e.code(), c.code) << c.source;
        }
    }
    // A capital extension is still a bundle; its own place is a success without a copy.
    fs::rename(app, root / "Downloads/Kestrow.APP");
    // The two paths differ by a trailing slash, which makes them unequal as fs::path values
    // although they name the same bundle. The result must be the form without the slash, not a
    // destinationAlreadyExists error.
    EXPECT_EQ(location::copyApplication(root / "Downloads/Kestrow.APP", root / "Downloads/Kestrow.APP/"), root / "Downloads/Kestrow.APP");
}

// The guide knows the path of the running copy and looks for it among the dropped items, so an
// unrelated item beside it does no harm. The answer is the folder to install into, or nullopt to
// refuse the drop.
TEST_F(CopyTest, GuideAcceptsOnlyADropOfTheRunningCopy) {
    const fs::path app = root / "Downloads/Kestrow.app";
    kit::FileManager::defaultManager().setHomeDirectoryForTesting(root);
    kit::FileManager::defaultManager().setApplicationsDirectoriesForTesting(std::vector<fs::path>{root / "Applications"});
    kestrow::PermissionSetupGuide guide(app, nullptr, nullptr);
    EXPECT_EQ(guide.installationFolderForDrop({root / "Other.app", app}), root / "Applications");
    EXPECT_EQ(guide.installationFolderForDrop({root / "Other.app"}), std::nullopt);
    // With no Applications directory there is nowhere to install, so even the right bundle is
    // refused. The same guide accepted it a moment ago, which shows that the directories are
    // looked up when asked for and not kept from construction.
    kit::FileManager::defaultManager().setApplicationsDirectoriesForTesting(std::vector<fs::path>{});
    EXPECT_EQ(guide.installationFolderForDrop({app}), std::nullopt);

    kestrow::PermissionSetupGuide installed(root / "Applications/Kestrow.app", nullptr, nullptr);
    // The directory list is filled again before the call; with the empty list still in place, a
    // refusal would say nothing about the copy being installed already.
    kit::FileManager::defaultManager().setApplicationsDirectoriesForTesting(std::vector<fs::path>{root / "Applications"});
    EXPECT_EQ(installed.installationFolderForDrop({root / "Applications/Kestrow.app"}), std::nullopt);
}

// Failures come back in the result and are not thrown. The URL is set when the copy worked and is
// nullopt otherwise, while the message has text in both cases.
TEST_F(CopyTest, InstallationResultCarriesTheMessageToShow) {
    kestrow::PermissionSetupGuide guide(root / "Downloads/Kestrow.app", nullptr, nullptr);
    auto ok = guide.completeInstallation(root / "Applications/Kestrow.app");
    EXPECT_EQ(ok.installedApplicationURL, root / "Applications/Kestrow.app");
    EXPECT_EQ(ok.installationMessage, kestrow::PermissionSetupGuide::successMessage);
    // The repeat meets the copy left by the first call.
    auto again = guide.completeInstallation(root / "Applications/Kestrow.app");
    EXPECT_EQ(again.installedApplicationURL, std::nullopt);
    EXPECT_EQ(again.installationMessage, location::InstallationError::description(Code::destinationAlreadyExists));
    // A file system failure shows the system's text.
    auto failed = guide.completeInstallation(root / "Missing/Deeper/Kestrow.app");
    EXPECT_EQ(failed.installedApplicationURL, std::nullopt);
    // The failure comes from the folder Missing/Deeper, which does not exist. Its wording depends
    // on the platform, so the test asks for some text and not for a particular string.
    EXPECT_FALSE(failed.installationMessage.empty());
}

TEST_F(CopyTest, GuideShowsInstalledStatusOrTheDropArea) {
    // Making root the home folder is enough for root/Applications to count as an Applications
    // folder; no directory list is needed here.
    kit::FileManager::defaultManager().setHomeDirectoryForTesting(root);
    auto hostGuide = [](const fs::path& app) {
        auto g = kit::ui::ViewGraph::create();
        g->setRoot(kit::ui::AnyView(kestrow::PermissionSetupGuide(app, nullptr, nullptr)));
        g->setSize({500, 300});
        // The inspectors below read the tree without flushing, so it has to be built before the
        // graph is returned.
        kit::ui::Inspector(g).flush();
        return g;
    };
    kit::ui::Inspector outside(hostGuide(root / "Downloads/Kestrow.app"));
    EXPECT_TRUE(outside.hasText(kestrow::PermissionSetupGuide::outsideExplanation));
    EXPECT_TRUE(outside.hasText("Drop Kestrow here"));
    kit::ui::Inspector inside(hostGuide(root / "Applications/Kestrow.app"));
    EXPECT_TRUE(inside.hasText(kestrow::PermissionSetupGuide::installedExplanation));
    EXPECT_TRUE(inside.hasText("Installed in Applications"));
    EXPECT_TRUE(inside.hasText("Show in Finder"));
    EXPECT_FALSE(inside.findLabel("Applications installation drop area"));
}

} // namespace

namespace {

class InstallFlowTest : public CopyTest {
protected:
    kit::sim::SimDesktop desktop;
    kit::sim::SimSavePanels panels;
    kit::sim::SimDragManager drag;
    // This refers into desktop, so desktop must stay declared above it: members are initialised in
    // order of declaration.
    kit::sim::SimAlerts& alerts = desktop.alerts();

    void SetUp() override {
        CopyTest::SetUp();
        kit::FileManager::defaultManager().setHomeDirectoryForTesting(root);
        kit::FileManager::defaultManager().setApplicationsDirectoriesForTesting(std::vector<fs::path>{root / "Applications"});
        // With the recorder in place, a request to show a file ends up in viewer->selections,
        // where a test can read it.
        kit::file_viewer::setRecorderForTesting(viewer);
    }
    void TearDown() override {
        kit::file_viewer::setRecorderForTesting(nullptr);
        CopyTest::TearDown();
    }
    std::shared_ptr<kit::ui::ViewGraph> guide() {
        auto g = kit::ui::ViewGraph::create();
        g->setRoot(kit::ui::AnyView(kestrow::PermissionSetupGuide(root / "Downloads/Kestrow.app", nullptr, nullptr)));
        g->setSize({500, 300});
        // Flushed before it is returned, so that a test can hover or drop straight away.
        kit::ui::Inspector(g).flush();
        return g;
    }
    std::shared_ptr<kit::file_viewer::Recorder> viewer = std::make_shared<kit::file_viewer::Recorder>();
    const char* area = kestrow::PermissionSetupGuide::dropTargetName;
};

TEST_F(InstallFlowTest, HoverHighlightsAndARefusedDropShowsNothing) {
    auto g = guide();
    kit::ui::Inspector in(g);
    ASSERT_TRUE(drag.hover(area));
    // A hover changes the view's state, and the tree shows the new text after a flush.
    in.flush();
    EXPECT_TRUE(in.hasText("Release to install"));
    drag.hover(area, false);
    in.flush();
    EXPECT_TRUE(in.hasText("Drop Kestrow here"));
    // The guide refuses a bundle that is not its own, and a refused drop must not open a save
    // panel.
    EXPECT_FALSE(drag.drop(area, {root / "Other.app"}));
    EXPECT_TRUE(panels.presented().empty());
}

// An accepted drop does not copy at once. It opens a save panel filled in with the folder and the
// bundle's name, and the copy waits until the panel finishes with ok.
TEST_F(InstallFlowTest, AcceptedDropAsksWhereThenCopiesAndOffersToShowIt) {
    auto g = guide();
    kit::ui::Inspector in(g);
    ASSERT_TRUE(drag.drop(area, {root / "Downloads/Kestrow.app"}));
    auto panel = panels.last();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->directoryURL(), root / "Applications");
    EXPECT_EQ(panel->nameFieldStringValue(), "Kestrow.app");
    EXPECT_EQ(panel->allowedContentTypes(), std::vector<std::string>{kit::content_type::applicationBundle});
    EXPECT_FALSE(panel->canCreateDirectories());
    EXPECT_EQ(panel->prompt(), "Install");
    EXPECT_EQ(panel->title(), "Install Kestrow in Applications");
    EXPECT_EQ(panel->message(), "Click Install to place Kestrow in Applications.");
    EXPECT_FALSE(panel->isSheet());  // no key window

    // The answer is prepared before the panel finishes, because finishing leads to the copy and
    // then to the alert that takes the answer.
    alerts.answer(kit::sim::SimAlertAnswer::button("Show in Applications"));
    panel->finish(kit::modal_response::ok, root / "Applications/Kestrow.app");
    in.flush();
    // ASSERT ends the test when the count is wrong, so the next line does not read an element that
    // is not there.
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].messageText, "Kestrow Is in Applications");
    EXPECT_TRUE(fs::exists(root / "Applications/Kestrow.app/bin/kestrow"));
    ASSERT_EQ(viewer->selections.size(), 1u);
    EXPECT_EQ(viewer->selections[0], std::vector<fs::path>{root / "Applications/Kestrow.app"});
}

TEST_F(InstallFlowTest, FailedCopyOffersOnlyOKAndCancelChangesNothing) {
    auto g = guide();
    kit::ui::Inspector in(g);
    ASSERT_TRUE(drag.drop(area, {root / "Downloads/Kestrow.app"}));
    // Cancel ends the flow before the copy, so there is no outcome to report.
    panels.last()->finish(kit::modal_response::cancel, std::nullopt);
    in.flush();
    EXPECT_TRUE(alerts.alerts().empty());

    // An empty folder with the bundle's name is enough to occupy the destination and make the copy
    // fail.
    fs::create_directories(root / "Applications/Kestrow.app");
    ASSERT_TRUE(drag.drop(area, {root / "Downloads/Kestrow.app"}));
    alerts.answer(kit::sim::SimAlertAnswer::returnKey());
    panels.last()->finish(kit::modal_response::ok, root / "Applications/Kestrow.app");
    in.flush();
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].messageText, "Couldn’t Install Kestrow");
    EXPECT_EQ(alerts.alerts()[0].informativeText, location::InstallationError::description(Code::destinationAlreadyExists));
    // A failed copy leaves nothing to show in the file viewer, so the alert has a single button
    // and Return answers it.
    EXPECT_EQ(alerts.alerts()[0].buttons.size(), 1u);
    EXPECT_TRUE(viewer->selections.empty());
}

} // namespace

namespace {

TEST(ApplicationDragSourceTest, OneDragPerGestureOfferingOnlyACopy) {
    kit::MainLoop::main().reset();
    auto& drags = kit::DragManager::shared();
    auto view = std::make_shared<kestrow::ApplicationFileDragSourceNSView>("/home/u/Kestrow.app");
    view->setFrame({0, 0, 62, 64});
    EXPECT_TRUE(view->acceptsFirstMouse({}));
    // The drag manager is shared by the process, so sessions are counted from this value and not
    // from zero.
    const int before = drags.sessionsBegun();
    view->mouseDown({});
    // Three moves in one gesture must begin one session, not three.
    for (int i = 0; i < 3; ++i) view->mouseDragged({});
    EXPECT_EQ(drags.sessionsBegun(), before + 1);
    ASSERT_EQ(drags.draggedItems().size(), 1u);
    EXPECT_EQ(drags.draggedItems()[0].url, "/home/u/Kestrow.app");
    // The dragged image is 64 by 64 and the view 62 by 64. Centred on the view, the image starts
    // at (62 - 64) / 2 = -1 across and (64 - 64) / 2 = 0 down.
    EXPECT_EQ(drags.draggedItems()[0].draggingFrame, (kit::Rect{-1, 0, 64, 64}));
    // The mask is the same for either argument, so a drop is not offered a move that would take
    // the original bundle away.
    EXPECT_EQ(drags.draggingSource()->draggingSourceOperationMask(true), kit::drag_operation::copy);
    EXPECT_EQ(drags.draggingSource()->draggingSourceOperationMask(false), kit::drag_operation::copy);
    drags.endDraggingSession();
    EXPECT_FALSE(view->isDragging);
    // The next gesture starts another drag.
    view->mouseDown({});
    view->mouseDragged({});
    EXPECT_EQ(drags.sessionsBegun(), before + 2);
    drags.endDraggingSession();
    kit::MainLoop::main().reset();
}

} // namespace
