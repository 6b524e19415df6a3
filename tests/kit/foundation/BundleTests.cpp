/*
 * Checks how a bundle answers questions about itself when its information comes from JSON in
 * memory, from an injected main bundle or from Info.json in a folder. The rule throughout is that
 * only text counts; anything else, including an unreadable or absent file, gives no value instead
 * of an error. The injected main bundle is process-wide state, so the fixture clears it after each
 * test.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/Bundle.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using kit::Bundle;

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override {
        // Done here as well as in the test, so that a test that ends early does not leave its
        // bundle to the next one.
        Bundle::setMainForTesting(std::nullopt);
        kit::MainLoop::main().reset();
    }
};

TEST_F(BundleTest, TestsDoNotRunFromABundle) {
    auto bundle = Bundle::main();
    EXPECT_EQ(bundle.bundlePath(), std::nullopt);
    EXPECT_EQ(bundle.bundleIdentifier(), std::nullopt);
    EXPECT_EQ(bundle.name(), std::nullopt);
}

TEST_F(BundleTest, ReadsOnlyTextInformation) {
    struct Case {
        const char* name;
        nlohmann::json info;
        std::optional<std::string> shortVersion;
    };
    // Empty text is still a value and comes back as "", unlike a missing key. The number 1.2 is
    // not turned into "1.2", and an array has no keys to look up.
    const Case cases[] = {
        {"text", {{"CFBundleShortVersionString", "1.2"}}, "1.2"},
        {"empty text", {{"CFBundleShortVersionString", ""}}, ""},
        {"a number", {{"CFBundleShortVersionString", 1.2}}, std::nullopt},
        {"null", {{"CFBundleShortVersionString", nullptr}}, std::nullopt},
        {"missing", nlohmann::json::object(), std::nullopt},
        {"info that is no object", nlohmann::json::array({"1.2"}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bundle(std::nullopt, c.info).shortVersionString(), c.shortVersion);
    }
}

TEST_F(BundleTest, AnInjectedMainBundleReplacesTheRealOneUntilCleared) {
    // Each key has a different value, so an accessor that reads a neighbouring key, such as the
    // version for the short version, fails its check.
    Bundle::setMainForTesting(Bundle(fs::path("/Applications/Kestrow.app"),
                                     {{"CFBundleIdentifier", "org.example.kestrow"},
                                      {"CFBundleShortVersionString", "1.0"},
                                      {"CFBundleVersion", "42"},
                                      {"CFBundleDisplayName", "Kestrow"},
                                      {"CFBundleName", "KestrowApp"}}));
    auto bundle = Bundle::main();
    EXPECT_EQ(bundle.bundlePath(), fs::path("/Applications/Kestrow.app"));
    EXPECT_EQ(bundle.bundleIdentifier(), "org.example.kestrow");
    EXPECT_EQ(bundle.shortVersionString(), "1.0");
    EXPECT_EQ(bundle.version(), "42");
    EXPECT_EQ(bundle.displayName(), "Kestrow");
    EXPECT_EQ(bundle.name(), "KestrowApp");

    Bundle::setMainForTesting(std::nullopt);
    EXPECT_EQ(Bundle::main().bundleIdentifier(), std::nullopt);
}

TEST_F(BundleTest, ReadsInfoJsonOfABundleFolder) {
    std::string pattern = (fs::temp_directory_path() / "kestrow-bundle-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string must be writable and afterwards
    // holds the real folder name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path app = fs::path(pattern) / "Kestrow.app";
    fs::create_directories(app);

    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. The version is the number 7 and is therefore not reported.
    std::ofstream(app / "Info.json") << R"({"CFBundleIdentifier": "org.example.kestrow", "CFBundleVersion": 7})";
    auto bundle = Bundle::atPath(app);
    EXPECT_EQ(bundle.bundlePath(), app);
    EXPECT_EQ(bundle.bundleIdentifier(), "org.example.kestrow");
    EXPECT_EQ(bundle.version(), std::nullopt);

    // Replaces the file with JSON that is cut off. The information is lost, but the bundle keeps
    // its path; removing the file has the same effect on the identifier.
    std::ofstream(app / "Info.json") << R"({"CFBundleIdentifier": "org.exa)";
    EXPECT_EQ(Bundle::atPath(app).bundleIdentifier(), std::nullopt);
    EXPECT_EQ(Bundle::atPath(app).bundlePath(), app);
    fs::remove(app / "Info.json");
    EXPECT_EQ(Bundle::atPath(app).bundleIdentifier(), std::nullopt);
    fs::remove_all(pattern);
}

} // namespace
