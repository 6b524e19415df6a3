/*
 * Sets up a clean main loop and desktop for each test and takes them down in a fixed order. Tests
 * build a controller from configuration() and callbacks(), either directly or through make() and
 * makeShown(), and keep it in the controller member. The callbacks write to the fixture's counters
 * and vectors, which the tests then compare.
 */
#pragma once
// A pinned window controller on the simulated desktop (one 1440 × 900 screen, visible
// frame 1440 × 875, scale 2), with every callback recorded.

#include "Windows/PinnedWindowController.hpp"

#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrow::testing {

class PinnedWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main loop is shared by the whole process, so it is reset before and after each test.
        kit::MainLoop::main().reset();
        desktop = std::make_unique<kit::sim::SimDesktop>();
    }
    void TearDown() override {
        // The controller goes before the desktop its panels are on. Dropping it here also matters
        // because the vectors its callbacks write to are declared after it and would be destroyed
        // first.
        if (controller) controller->close();
        controller.reset();
        desktop.reset();
        kit::MainLoop::main().reset();
    }

    PinnedWindowController::Configuration configuration(CaptureSourceMetadata::Kind kind =
                                                            CaptureSourceMetadata::Kind::window) {
        PinnedWindowController::Configuration c;
        c.sourceTitle = "Notes — Groceries";
        c.sourceKind = kind;
        // Source and initial size are both 2:1, so the first frame needs no correction for shape.
        c.sourceContentSize = {1000, 500};
        c.initialSize = {420, 210};
        c.cascadeIndex = 0;
        c.initialPlacement = PinnedWindowPlacement::topRight;
        return c;
    }

    PinnedWindowController::Callbacks callbacks() {
        PinnedWindowController::Callbacks cb;
        cb.onClose = [this] { ++closes; };
        cb.onBeginCrop = [this] { ++beginCrops; };
        cb.onCropChange = [this](CropState crop) { cropChanges.push_back(crop); };
        cb.onOpacityChange = [this](double o) { opacityChanges.push_back(o); };
        cb.onSetKeyboardControlEnabled = [this](bool on) { keyboardRequests.push_back(on); };
        cb.onToggleAddressBar = [this](std::function<void(bool)> completion) {
            ++addressBarToggles;
            // Answers before returning, so a test must set addressBarAnswer before the toggle.
            completion(addressBarAnswer);
        };
        cb.onFrameChange = [this](kit::Rect frame, double scale) {
            reports.push_back(frame);
            scales.push_back(scale);
        };
        return cb;
    }

    // Builds the controller without showing it. An earlier controller should be closed first,
    // since assigning only drops the reference.
    std::shared_ptr<PinnedWindowController> make(CaptureSourceMetadata::Kind kind = CaptureSourceMetadata::Kind::window) {
        controller = PinnedWindowController::make(configuration(kind), callbacks());
        return controller;
    }
    std::shared_ptr<PinnedWindowController> makeShown(CaptureSourceMetadata::Kind kind = CaptureSourceMetadata::Kind::window) {
        make(kind);
        controller->show();
        kit::MainLoop::main().runUntilIdle();
        // Removes frames reported while showing, so tests see later changes only.
        reports.clear();
        return controller;
    }

    // Both accessors dereference the controller, so they need one that has not been reset. A
    // closed one still works.
    kit::Panel& panel() { return *controller->window(); }
    PinnedControlShelfPanel& shelf() { return *controller->controlShelfPanel(); }
    kit::Point pinCentre() { return {panel().frame().midX(), panel().frame().midY()}; }
    void advance(double seconds) { kit::MainLoop::main().advance(seconds); }

    std::unique_ptr<kit::sim::SimDesktop> desktop;
    std::shared_ptr<PinnedWindowController> controller;
    int closes = 0;
    int beginCrops = 0;
    int addressBarToggles = 0;
    bool addressBarAnswer = false;
    std::vector<CropState> cropChanges;
    std::vector<double> opacityChanges;
    std::vector<bool> keyboardRequests;
    std::vector<kit::Rect> reports;
    std::vector<double> scales;
};

} // namespace kestrow::testing
