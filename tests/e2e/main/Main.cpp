// Every desktop test process runs on a desktop of its own.
#include "support/Desktop.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

namespace {

bool isListingOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (isListingOnly(argc, argv)) return RUN_ALL_TESTS();
    // A desktop that cannot start is a failure, not a reason to skip.
    if (auto failure = e2e::Desktop::shared().start()) {
        std::cerr << "The test desktop did not start: " << *failure << "\n";
        e2e::Desktop::shared().stop();
        return 1;
    }
    int result = RUN_ALL_TESTS();
    e2e::Desktop::shared().stop();
    return result;
}
