/*
 * Exercises a settings store that keeps its values in a JSON file, by comparing what the store
 * answers with what is on disk. Each test gets its own temporary folder and a file path inside it.
 * A test then either puts raw text at that path before opening a store, or lets a store write the
 * file and parses the result independently. Several tests open a second store on the same path,
 * since that one can know the values only from the file.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/FileDefaults.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using kit::Bytes;
using kit::DefaultsValue;
using kit::FileDefaults;

// The file lies one level below the temporary folder, in a subfolder that SetUp does not make. A
// test that needs the subfolder calls writeFile or leaves its making to the store.
class FileDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::MainLoop::main().reset();
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string. `folder` is taken from it after the call, when it holds the real name.
        std::string pattern = (fs::temp_directory_path() / "kestrow-defaults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "kestrow" / "defaults.json";
    }
    void TearDown() override {
        fs::remove_all(folder);
        kit::MainLoop::main().reset();
    }

    // Replaces what the file held. The stream is a temporary that closes at the end of its
    // statement, so the text is on disk before a store opens the path.
    void writeFile(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Parsing throws on ill-formed JSON, which fails the calling test. Comparing parsed values
    // instead of text leaves member order and spacing free.
    nlohmann::json document() const { return nlohmann::json::parse(contents(file)); }
    // Every name in the file's folder.
    std::set<std::string> names() const {
        std::set<std::string> result;
        // directory_iterator throws when the folder does not exist, so call this after something
        // has made it.
        for (const auto& entry : fs::directory_iterator(file.parent_path())) result.insert(entry.path().filename());
        return result;
    }

    fs::path folder;
    fs::path file;
};

// Neither reading nor flushing a store without changes may touch the disk: even the subfolder must
// still be absent at the end.
TEST_F(FileDefaultsTest, MissingFileGivesAnEmptyStoreAndMakesNothing) {
    FileDefaults defaults(file);
    EXPECT_TRUE(defaults.snapshot().empty());
    EXPECT_FALSE(defaults.boolValue("showsPinBorder"));
    EXPECT_TRUE(defaults.flush());
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

// The file is inspected right after each setter, with no flush in between, so a setter has to
// finish its write before it returns. The exact set of names would reveal a temporary file left
// behind.
TEST_F(FileDefaultsTest, EveryWriteReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    FileDefaults defaults(file);
    defaults.setDouble(0.5, "defaultOpacity");
    EXPECT_EQ(document(), nlohmann::json::parse(R"({"defaultOpacity": {"type": "double", "value": 0.5}})"));
    EXPECT_EQ(names(), std::set<std::string>{"defaults.json"});

    defaults.setString("large", "defaultPinSize");
    EXPECT_EQ(document(), nlohmann::json::parse(R"({
        "defaultOpacity": {"type": "double", "value": 0.5},
        "defaultPinSize": {"type": "string", "value": "large"}})"));

    defaults.removeObject("defaultOpacity");
    // A removed key vanishes from the document; it is not written as null.
    EXPECT_EQ(document(), nlohmann::json::parse(R"({"defaultPinSize": {"type": "string", "value": "large"}})"));
    EXPECT_EQ(names(), std::set<std::string>{"defaults.json"});
    EXPECT_TRUE(defaults.flush());
}

TEST_F(FileDefaultsTest, WritesEachTypeTagged) {
    FileDefaults defaults(file);
    // JSON comparison treats 1 and 1.0 as equal, so it is the "double" tag that tells this entry
    // from an integer.
    defaults.setDouble(1, "double");
    defaults.setInteger(-3, "integer");
    defaults.setBool(true, "bool");
    defaults.setString("Straße", "string");
    // The two bytes are 16 bits, which fill three base64 characters with one padding sign: "e30=".
    defaults.setData(Bytes{'{', '}'}, "data");
    defaults.setObject(kit::OtherValue{"(1, 2)"}, "other");
    // JSON numbers cannot express NaN or infinities, so these are written as strings while the tag
    // stays "double".
    defaults.setDouble(std::nan(""), "nan");
    defaults.setDouble(-HUGE_VAL, "minusInfinity");
    EXPECT_EQ(document(), nlohmann::json::parse(R"json({
        "double": {"type": "double", "value": 1.0},
        "integer": {"type": "integer", "value": -3},
        "bool": {"type": "bool", "value": true},
        "string": {"type": "string", "value": "Straße"},
        "data": {"type": "data", "value": "e30="},
        "other": {"type": "other", "value": "(1, 2)"},
        "nan": {"type": "double", "value": "nan"},
        "minusInfinity": {"type": "double", "value": "-inf"}})json"));
}

TEST_F(FileDefaultsTest, AnotherStoreReadsBackWhatOneWrote) {
    // -9007199254740993 is -(2^53 + 1), which no double can hold; a detour through double would
    // bring back -9007199254740992. The map also holds an empty byte sequence, which must come
    // back as present but empty.
    std::map<std::string, DefaultsValue> values{
        {"double", 0.1},
        {"whole double", 2.0},
        {"negative zero", -0.0},
        {"integer", std::int64_t{-9007199254740993}},
        {"bool", false},
        {"string", std::string("Layout \u00e9\n\"quoted\"")},
        {"data", Bytes{0x00, 0xff, 0x10}},
        {"empty data", Bytes{}},
        {"other", kit::OtherValue{"[1, 2]"}},
        {"infinity", HUGE_VAL},
    };
    {
        // The inner scope destroys the writer before the reader opens the file.
        FileDefaults writer(file);
        for (const auto& [key, value] : values) writer.setObject(value, key);
        EXPECT_TRUE(writer.flush());
    }
    FileDefaults reader(file);
    EXPECT_EQ(reader.snapshot(), values);
    // -0.0 == 0.0 holds, so the map comparison above cannot notice a lost sign.
    EXPECT_TRUE(std::signbit(reader.doubleValue("negative zero")));
    EXPECT_FALSE(reader.keptAsidePath());

    // NaN is unequal to itself and would make the map comparison fail, so it gets its own check.
    FileDefaults nan(file);
    nan.setDouble(std::nan(""), "nan");
    EXPECT_TRUE(std::isnan(FileDefaults(file).doubleValue("nan")));
}

TEST_F(FileDefaultsTest, AnUnreadableFileIsKeptAsideBeforeTheFirstWrite) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The "empty" row shows that an existing file of zero length counts as unreadable, unlike a
    // missing one. In the ill-formed row, 0xC3 opens a two-byte sequence but 0x28 is no
    // continuation byte. The binary row passes its length of 4 because the text starts with a zero
    // byte, where a C string would end.
    const Case cases[] = {
        {"truncated", R"({"defaultOpacity": {"type": "double", "val)"},
        {"not json", "defaultOpacity = 0.5\n"},
        {"empty", ""},
        {"array at the top", R"([{"type": "double", "value": 0.5}])"},
        {"number at the top", "0.5"},
        {"ill-formed utf-8", "{\"a\": {\"type\": \"string\", \"value\": \"\xc3\x28\"}}"},
        {"binary", std::string("\x00\x01\x02\xff", 4)},
        {"nested too deep", "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the folder stops a file kept aside in one case from being counted in the next.
        fs::remove_all(file.parent_path());
        writeFile(c.text);
        FileDefaults defaults(file);
        EXPECT_TRUE(defaults.snapshot().empty());
        EXPECT_EQ(contents(file), c.text) << "reading alone moves nothing";
        EXPECT_FALSE(defaults.keptAsidePath());

        defaults.setBool(true, "showsPinBorder");
        ASSERT_TRUE(defaults.keptAsidePath());
        EXPECT_EQ(defaults.keptAsidePath()->parent_path(), file.parent_path());
        // rfind with position 0 can match at the very start only, so this tests for a prefix.
        EXPECT_EQ(defaults.keptAsidePath()->filename().string().rfind("defaults.json.unreadable-", 0), 0u);
        EXPECT_EQ(contents(*defaults.keptAsidePath()), c.text);
        EXPECT_EQ(document(), nlohmann::json::parse(R"({"showsPinBorder": {"type": "bool", "value": true}})"));
        // The two names are the newly written defaults.json and the file kept aside.
        EXPECT_EQ(names().size(), 2u);

        // By now the file is the store's own readable one, so a further write must not set it
        // aside as well.
        defaults.setBool(false, "showsPinBorder");
        EXPECT_EQ(names().size(), 2u) << "kept aside once";
    }
}

// Each round overwrites the good file of the previous round with new garbage, so three files are
// set aside in one folder. The sets drop duplicates: a reused name would leave fewer than three
// names, and an overwritten file would lose its text.
TEST_F(FileDefaultsTest, KeepingAsideNeverReplacesAnEarlierKeptFile) {
    std::set<std::string> kept;
    for (int i = 0; i < 3; ++i) {
        writeFile("garbage " + std::to_string(i));
        FileDefaults defaults(file);
        defaults.setInteger(i, "onboardingRevision");
        ASSERT_TRUE(defaults.keptAsidePath());
        kept.insert(defaults.keptAsidePath()->filename());
    }
    EXPECT_EQ(kept.size(), 3u);
    std::set<std::string> texts;
    for (const auto& name : kept) texts.insert(contents(file.parent_path() / name));
    EXPECT_EQ(texts, (std::set<std::string>{"garbage 0", "garbage 1", "garbage 2"}));
}

TEST_F(FileDefaultsTest, EntriesThatDoNotReadAreKeptAsTheyWere) {
    // The document as a whole is valid, so the damage is limited to single entries. The last
    // number is 2^64 - 1, above the int64 maximum of 9223372036854775807.
    const std::string text = R"({
        "defaultOpacity": {"type": "double", "value": 0.5},
        "fromTheFuture": {"type": "date", "value": "2026-12-18"},
        "wrongValue": {"type": "bool", "value": "YES"},
        "noTag": 3,
        "nullValue": {"type": "string", "value": null},
        "badData": {"type": "data", "value": "not base64"},
        "hugeInteger": {"type": "integer", "value": 18446744073709551615}})";
    writeFile(text);
    FileDefaults defaults(file);
    EXPECT_DOUBLE_EQ(defaults.doubleValue("defaultOpacity"), 0.5);
    for (const char* key : {"fromTheFuture", "wrongValue", "noTag", "nullValue", "badData", "hugeInteger"}) {
        SCOPED_TRACE(key);
        auto value = defaults.object(key);
        ASSERT_TRUE(value);
        EXPECT_TRUE(std::holds_alternative<kit::OtherValue>(*value));
        // This holds for "wrongValue" too: its text "YES" would read as true in a string entry,
        // but an entry that does not read is no string.
        EXPECT_FALSE(defaults.boolValue(key));
        EXPECT_EQ(defaults.integer(key), 0);
        EXPECT_EQ(defaults.string(key), std::nullopt);
    }

    defaults.setDouble(0.75, "defaultOpacity");
    defaults.setBool(true, "wrongValue");
    EXPECT_FALSE(defaults.keptAsidePath());
    // Just the two set entries may differ from the input. For "wrongValue" changing the value is
    // enough, as its tag was "bool" already.
    auto expected = nlohmann::json::parse(text);
    expected["defaultOpacity"]["value"] = 0.75;
    expected["wrongValue"]["value"] = true;
    EXPECT_EQ(document(), expected);
}

TEST_F(FileDefaultsTest, AWriteThatFailsIsWrittenByTheNextWriteOrFlush) {
    // A file where the folder should be: the folder cannot be made.
    fs::create_directories(folder);
    std::ofstream(folder / "kestrow") << "in the way";
    FileDefaults defaults(file);
    defaults.setBool(true, "isScreenCaptureRestartPending");
    // The value is readable from memory although its write failed.
    EXPECT_TRUE(defaults.boolValue("isScreenCaptureRestartPending"));
    EXPECT_FALSE(defaults.flush());

    // No setter runs after the obstacle is gone, so flush itself has to remember the unwritten
    // change and write it.
    fs::remove(folder / "kestrow");
    EXPECT_TRUE(defaults.flush());
    EXPECT_TRUE(FileDefaults(file).boolValue("isScreenCaptureRestartPending"));
}

TEST_F(FileDefaultsTest, StandardLocationFollowsXdgConfigHome) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"absolute", "/srv/config", "/srv/config/kestrow/defaults.json"},
        {"unset", std::nullopt, "/home/tester/.config/kestrow/defaults.json"},
        {"empty", "", "/home/tester/.config/kestrow/defaults.json"},
        {"relative", "config", "/home/tester/.config/kestrow/defaults.json"},
    };
    // setenv needs a string, so a variable that was unset before is restored by unsetting it.
    // Unset and empty thus stay distinct.
    auto restore = [](const char* name, const char* value) {
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    };
    std::optional<std::string> oldXdg, oldHome;
    // The values are copied into strings because later setenv calls may invalidate the pointer
    // that getenv returned.
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) oldXdg = v;
    if (const char* v = std::getenv("HOME")) oldHome = v;
    ::setenv("HOME", "/home/tester", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xdg) ::setenv("XDG_CONFIG_HOME", c.xdg->c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
        // A failed EXPECT does not leave the function, so the environment is still restored below.
        EXPECT_EQ(FileDefaults::standardLocation(), fs::path(c.expected));
    }
    restore("XDG_CONFIG_HOME", oldXdg ? oldXdg->c_str() : nullptr);
    restore("HOME", oldHome ? oldHome->c_str() : nullptr);
}

TEST_F(FileDefaultsTest, ConversionsMatchTheMemoryStore) {
    writeFile(R"({
        "opacityText": {"type": "string", "value": "abc"},
        "borderText": {"type": "string", "value": "YES"},
        "pinSizeNumber": {"type": "integer", "value": 3}})");
    // Readings convert between types: the text "YES" gives true and the integer 3 gives "3", while
    // text that is no number gives 0. Bytes are the exception and are not made from a number.
    FileDefaults defaults(file);
    EXPECT_EQ(defaults.doubleValue("opacityText"), 0);
    EXPECT_TRUE(defaults.boolValue("borderText"));
    EXPECT_EQ(defaults.string("pinSizeNumber"), "3");
    EXPECT_EQ(defaults.data("pinSizeNumber"), std::nullopt);
}

} // namespace
