/*
 * Checks two outputs of the interaction manager: the logger it sets up and the user text of its
 * errors. The first test swaps in a main bundle, builds a manager and reads its starting values;
 * the second calls a static lookup and needs no manager. The swapped bundle is shared state, which
 * the fixture takes back after each test.
 */
#include "Interaction/SourceInteractionManager.hpp"

#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/Bundle.hpp"

#include <gtest/gtest.h>

namespace {

using kestrow::SourceInteractionManager;
using Error = SourceInteractionManager::InteractionError;

class SourceInteractionManagerTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override {
        kit::Bundle::setMainForTesting(std::nullopt);
        kit::MainLoop::main().reset();
    }
};

TEST_F(SourceInteractionManagerTest, StartsDisabledWithALoggerNamedAfterTheBundle) {
    struct Case {
        const char* name;
        nlohmann::json info;
        const char* subsystem;
    };
    // The identifier counts when it is present and a string; a missing one or the number 4 gives
    // the fallback name. The second row needs an explicit empty object, as empty braces would make
    // a JSON null.
    const Case cases[] = {
        {"bundle identifier", {{"CFBundleIdentifier", "app.kestrow.Kestrow"}}, "app.kestrow.Kestrow"},
        {"no identifier", nlohmann::json::object(), "Kestrow.Pro"},
        {"identifier that is no text", {{"CFBundleIdentifier", 4}}, "Kestrow.Pro"},
    };
    for (const auto& c : cases) {
        // The bundle is put in place before the manager is built, and each row builds a new
        // manager, so no logger name carries over from the row before.
        kit::Bundle::setMainForTesting(kit::Bundle(std::nullopt, c.info));
        SourceInteractionManager manager;
        EXPECT_EQ(manager.logger().subsystem(), c.subsystem) << c.name;
        EXPECT_EQ(manager.logger().category(), "SourceInteraction") << c.name;
        EXPECT_EQ(manager.state().get(), SourceInteractionManager::State::disabled) << c.name;
        EXPECT_FALSE(manager.onError) << c.name;
    }
}

TEST_F(SourceInteractionManagerTest, ErrorTextsUseTypographicApostrophes) {
    struct Case {
        Error error;
        const char* text;
    };
    const Case cases[] = {
        {Error::permissionRequired, "Kestrow Pro needs Accessibility permission for this feature."},
        {Error::sourceUnavailable, "Kestrow can\u2019t find the original window."},
        {Error::invalidLocation, "That point is outside the live window content."},
        {Error::eventCreationFailed, "Kestrow couldn\u2019t send this click to the original window."},
        {Error::videoNotFound, "Kestrow Pro couldn\u2019t identify a video player in this window. Show the player "
                               "controls, then try again."},
        {Error::sourceCouldNotBeShown, "Kestrow Pro couldn\u2019t bring the original window forward. It may have "
                                       "closed or stopped responding."},
        {Error::sourceCouldNotBeParked, "Kestrow Pro couldn\u2019t park this window. The application may not allow "
                                        "its window position to be changed."},
        {Error::sourceCouldNotBeRestored, "Kestrow Pro couldn\u2019t restore the source window to its previous "
                                          "position. Use the source application\u2019s Window menu to recover it."},
        {Error::mediaControlNotFound, "Kestrow Pro couldn\u2019t find an exposed Play or Pause control. Move the "
                                      "pointer over the video controls, then try again."},
    };
    for (const auto& c : cases) EXPECT_EQ(SourceInteractionManager::errorDescription(c.error), c.text);
}

} // namespace
