/*
 * Checks that a message reaches a sink just while one is installed, and that the sink can read the
 * logger's names.
 */
#include "kit/foundation/Logger.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LoggerTest, MessagesReachOnlyAnInstalledSinkWithTheLoggersNames) {
    kit::Logger logger("app.kestrow.Kestrow", "SourceInteraction");
    EXPECT_EQ(logger.subsystem(), "app.kestrow.Kestrow");
    EXPECT_EQ(logger.category(), "SourceInteraction");
    logger.log("dropped");

    std::vector<std::string> seen;
    kit::Logger::setSink([&](const kit::Logger& l, std::string_view m) {
        seen.push_back(l.subsystem() + "/" + l.category() + ": " + std::string(m));
    });
    logger.log("kept");
    // The sink holds a reference to the local `seen`, so it has to be removed before the test
    // returns.
    kit::Logger::setSink(nullptr);
    logger.log("dropped again");
    EXPECT_EQ(seen, (std::vector<std::string>{"app.kestrow.Kestrow/SourceInteraction: kept"}));
}

} // namespace
