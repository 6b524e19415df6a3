// Every desktop test process runs on a desktop of its own.
#include "support/Desktop.hpp"

#include <gtest/gtest.h>

namespace {

class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        auto failure = e2e::Desktop::shared().start();
        ASSERT_FALSE(failure) << *failure;
    }
    void TearDown() override { e2e::Desktop::shared().stop(); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);
    return RUN_ALL_TESTS();
}
