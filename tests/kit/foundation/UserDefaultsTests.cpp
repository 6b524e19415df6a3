/*
 * Pins down how a stored setting converts when it is read as another type, using the in-memory
 * store. A table lists stored values with the answer expected from each reader, and a single test
 * runs all rows through a fresh store. The remaining tests cover what a table compared with ==
 * cannot: NaN, the type that each setter stores, and the log of writes.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/UserDefaults.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using kit::Bytes;
using kit::DefaultsValue;
using kit::MemoryDefaults;

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }
};

// One stored value and what each typed reader must return for it. An empty `stored` means that the
// key is never set, which gives the readers' defaults of zero, false and nullopt.
struct ReadingCase {
    const char* name;
    std::optional<DefaultsValue> stored;
    double asDouble;
    std::optional<std::string> asString;
    bool asBool;
    std::int64_t asInteger;
};

// Doubles outside the int64 range are clamped to these limits, as 1e300 is, because converting
// them directly is undefined in C++.
constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();

// Text is trimmed before it is read as a number, and the whole of it must be decimal: "3 cm",
// "inf" and "0x10" give 0. "9007199254740993" is 2^53 + 1, which a double rounds to
// 9007199254740992, while the integer reading stays exact. A double of 0.75 is true because it is
// not zero, but the text "0.5" is false, in line with its integer reading of 0. The words "yes"
// and "true" count in whatever case the rows show, yet give 0 as numbers. "1e30" is clamped as an
// integer, whereas "1e999" fits no double and gives 0.
const ReadingCase kReadings[] = {
    {"absent", std::nullopt, 0, std::nullopt, false, 0},
    {"double", DefaultsValue{0.75}, 0.75, "0.75", true, 0},
    {"whole double", DefaultsValue{3.0}, 3, "3", true, 3},
    {"negative double truncates towards zero", DefaultsValue{-2.9}, -2.9, "-2.9", true, -2},
    {"zero double", DefaultsValue{0.0}, 0, "0", false, 0},
    {"huge double saturates", DefaultsValue{1e300}, 1e300, "1e+300", true, kInt64Max},
    {"huge negative double saturates", DefaultsValue{-1e300}, -1e300, "-1e+300", true, kInt64Min},
    {"integer", DefaultsValue{std::int64_t{7}}, 7, "7", true, 7},
    {"negative integer", DefaultsValue{std::int64_t{-3802}}, -3802, "-3802", true, -3802},
    {"zero integer", DefaultsValue{std::int64_t{0}}, 0, "0", false, 0},
    {"true", DefaultsValue{true}, 1, std::nullopt, true, 1},
    {"false", DefaultsValue{false}, 0, std::nullopt, false, 0},
    {"text number", DefaultsValue{std::string("0.5")}, 0.5, "0.5", false, 0},
    {"text number with spaces", DefaultsValue{std::string(" 2.5\n")}, 2.5, " 2.5\n", true, 2},
    {"text with plus sign", DefaultsValue{std::string("+4")}, 4, "+4", true, 4},
    {"text leading dot", DefaultsValue{std::string(".5")}, 0.5, ".5", false, 0},
    {"text exponent", DefaultsValue{std::string("1e3")}, 1000, "1e3", true, 1000},
    {"text integer beyond double precision", DefaultsValue{std::string("9007199254740993")}, 9007199254740992.0,
     "9007199254740993", true, 9007199254740993},
    {"text integer beyond int64 saturates", DefaultsValue{std::string("1e30")}, 1e30, "1e30", true, kInt64Max},
    {"text no number", DefaultsValue{std::string("abc")}, 0, "abc", false, 0},
    {"text number then word", DefaultsValue{std::string("3 cm")}, 0, "3 cm", false, 0},
    {"text inf", DefaultsValue{std::string("inf")}, 0, "inf", false, 0},
    {"text nan", DefaultsValue{std::string("nan")}, 0, "nan", false, 0},
    {"text hexadecimal", DefaultsValue{std::string("0x10")}, 0, "0x10", false, 0},
    {"text too large for a double", DefaultsValue{std::string("1e999")}, 0, "1e999", false, 0},
    {"text double sign", DefaultsValue{std::string("+-1")}, 0, "+-1", false, 0},
    {"empty text", DefaultsValue{std::string()}, 0, "", false, 0},
    {"text YES", DefaultsValue{std::string("YES")}, 0, "YES", true, 0},
    {"text yes", DefaultsValue{std::string("yes")}, 0, "yes", true, 0},
    {"text True mixed case", DefaultsValue{std::string("True")}, 0, "True", true, 0},
    {"text TRUE with spaces", DefaultsValue{std::string(" TRUE ")}, 0, " TRUE ", true, 0},
    {"text y is no word", DefaultsValue{std::string("y")}, 0, "y", false, 0},
    {"text on is no word", DefaultsValue{std::string("on")}, 0, "on", false, 0},
    {"text NO", DefaultsValue{std::string("NO")}, 0, "NO", false, 0},
    {"text false", DefaultsValue{std::string("false")}, 0, "false", false, 0},
    {"text yesterday", DefaultsValue{std::string("yesterday")}, 0, "yesterday", false, 0},
    {"text one", DefaultsValue{std::string("1")}, 1, "1", true, 1},
    {"text negative", DefaultsValue{std::string("-3")}, -3, "-3", true, -3},
    {"text zero", DefaultsValue{std::string("0")}, 0, "0", false, 0},
    {"bytes", DefaultsValue{Bytes{'1'}}, 0, std::nullopt, false, 0},
    {"other value", DefaultsValue{kit::OtherValue{"(1, 2)"}}, 0, std::nullopt, false, 0},
};

TEST_F(UserDefaultsTest, ReadingsConvertEveryStoredType) {
    for (const auto& c : kReadings) {
        SCOPED_TRACE(c.name);
        MemoryDefaults defaults;
        // A new store for each row keeps one row's value from answering for the absent key.
        if (c.stored) defaults.setObject(*c.stored, "key");
        // The value must come back with its original type; conversion is left to the typed
        // readers.
        EXPECT_EQ(defaults.object("key"), c.stored);
        // This comparison tolerates a few units in the last place, so it does not demand
        // bit-identical doubles.
        EXPECT_DOUBLE_EQ(defaults.doubleValue("key"), c.asDouble);
        EXPECT_EQ(defaults.string("key"), c.asString);
        EXPECT_EQ(defaults.boolValue("key"), c.asBool);
        EXPECT_EQ(defaults.integer("key"), c.asInteger);
        // get_if gives null for another type, so bytes are expected back just where bytes were
        // stored. The optional is tested first because dereferencing an empty one is undefined.
        const auto* bytes = c.stored ? std::get_if<Bytes>(&*c.stored) : nullptr;
        EXPECT_EQ(defaults.data("key"), bytes ? std::optional<Bytes>(*bytes) : std::nullopt);
    }
}

// NaN is unequal to itself, so it would fail the table's comparisons. It also compares unequal to
// zero, so a plain test against zero would wrongly read it as true.
TEST_F(UserDefaultsTest, NotANumberReadsFalseAndZeroButStaysANumber) {
    MemoryDefaults defaults;
    defaults.setDouble(std::nan(""), "key");
    EXPECT_TRUE(std::isnan(defaults.doubleValue("key")));
    EXPECT_FALSE(defaults.boolValue("key"));
    EXPECT_EQ(defaults.integer("key"), 0);
}

TEST_F(UserDefaultsTest, DataOnlyFromBytes) {
    MemoryDefaults defaults;
    defaults.setData(Bytes{0x00, 0xff}, "bytes");
    // "AP8=" is the base64 form of exactly the bytes above, which shows that text is not decoded
    // when data is asked for.
    defaults.setString("AP8=", "text");
    EXPECT_EQ(defaults.data("bytes"), (Bytes{0x00, 0xff}));
    EXPECT_EQ(defaults.data("text"), std::nullopt);
    EXPECT_EQ(defaults.data("absent"), std::nullopt);
}

TEST_F(UserDefaultsTest, SettersStoreTheirTypeAndRemovalForgets) {
    MemoryDefaults defaults;
    defaults.setDouble(1, "d");
    defaults.setInteger(1, "i");
    defaults.setBool(true, "b");
    defaults.setString("x", "s");
    defaults.removeObject("s");
    // The same 1 was stored through three setters. Variants are equal only when they hold the same
    // alternative, so these checks tell 1.0, the integer 1 and true apart.
    EXPECT_EQ(defaults.object("d"), DefaultsValue{1.0});
    EXPECT_EQ(defaults.object("i"), DefaultsValue{std::int64_t{1}});
    EXPECT_EQ(defaults.object("b"), DefaultsValue{true});
    EXPECT_EQ(defaults.object("s"), std::nullopt);
    // Four setters and one removal make five entries in order; the removal is logged as its key
    // with no value.
    ASSERT_EQ(defaults.writes().size(), 5u);
    EXPECT_EQ(defaults.writes().back(), (std::pair<std::string, std::optional<DefaultsValue>>{"s", std::nullopt}));
}

TEST_F(UserDefaultsTest, ReadingsWriteNothing) {
    // The value comes in through the constructor, which must not count as a write, or the log
    // would not be empty at the end.
    MemoryDefaults defaults({{"key", DefaultsValue{std::string("YES")}}});
    (void)defaults.object("key");
    (void)defaults.doubleValue("key");
    (void)defaults.string("key");
    (void)defaults.boolValue("key");
    (void)defaults.integer("key");
    (void)defaults.data("key");
    (void)defaults.boolValue("absent");
    EXPECT_TRUE(defaults.writes().empty());
}

} // namespace
