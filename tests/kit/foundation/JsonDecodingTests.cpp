/*
 * Checks the JSON decoding helpers, whose shared rule is that a decode gives either a complete
 * value or nullopt. Tests pass a text and a reader to decodeText, and the reader calls small typed
 * functions for members, numbers, arrays or maps. A mismatch at whatever depth must surface as
 * nullopt from the outer call, never as an exception or a partial result. Base64 is tested both
 * directly and through a JSON member.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/Base64.hpp"
#include "kit/foundation/JsonDecoding.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace json = kit::json;
using kit::Bytes;

// The loop reached through main() is shared between tests, so it is reset at both ends of each
// one.
class JsonDecodingTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }
};

// Decodes the member "v" of `text` with `reader`.
template <class R>
auto member(const std::string& text, R reader) {
    // The member is looked up inside the callback, so a failing lookup or reader comes back as
    // nullopt. The result is therefore an optional of what `reader` returns.
    return json::decodeText(text, [&](const json::Value& v) { return reader(json::requiredMember(v, "v")); });
}

TEST_F(JsonDecodingTest, ParsesOnlyJson) {
    // Among these are a trailing comma, single quotes, a byte that cannot occur in UTF-8, and a
    // second value after a complete first one.
    const char* unreadable[] = {"", "{", "{\"a\": 1", "[1, 2,]", "{'a': 1}", "nul", "{\"a\": \"\xff\"}", "1 2"};
    for (const char* text : unreadable) {
        SCOPED_TRACE(text);
        EXPECT_EQ(json::parse(text), std::nullopt);
    }
    // A bare scalar is a valid document. The text "null" gives an optional that holds a JSON null,
    // which differs from the nullopt of a failed parse.
    EXPECT_EQ(json::parse(" 3 "), json::Value(3));
    EXPECT_EQ(json::parse("null"), json::Value(nullptr));
}

TEST_F(JsonDecodingTest, RefusesTextNestedTooDeep) {
    auto nested = [](int depth, const std::string& inner = "") {
        return std::string(depth, '[') + inner + std::string(depth, ']');
    };
    // The limit is inclusive: kMaxDepth open brackets pass and one more is refused. The far deeper
    // text must be refused in the same orderly way, without exhausting the call stack.
    EXPECT_TRUE(json::parse(nested(json::kMaxDepth)));
    EXPECT_EQ(json::parse(nested(json::kMaxDepth + 1)), std::nullopt);
    EXPECT_EQ(json::parse(nested(200000)), std::nullopt);
    // Brackets inside strings, escaped quotes included, are no nesting.
    EXPECT_TRUE(json::parse(nested(json::kMaxDepth, "\"" + std::string(1000, '[') + "\\\"[\"")));
}

TEST_F(JsonDecodingTest, ReadsNumbersAndIntegers) {
    struct Case {
        const char* value;
        std::optional<double> asNumber;
        std::optional<std::int64_t> asInteger;
    };
    // An integer may be spelled with a fraction or exponent as long as its value is whole: 2.0
    // gives 2 and 1e2 gives 100, but 2.5 is refused. 9223372036854775807 and 9223372036854775808
    // round to the same double, 2^63, yet just the first fits int64, so the range cannot be judged
    // from the rounded double. 1e400 exceeds the range of a double and is refused even as a
    // number.
    const Case cases[] = {
        {"2", 2, 2},
        {"2.0", 2, 2},
        {"1e2", 100, 100},
        {"-0.0", 0, 0},
        {"2.5", 2.5, std::nullopt},
        {"-7", -7, -7},
        {"9223372036854775807", 9223372036854775807.0, 9223372036854775807},
        {"9223372036854775808", 9223372036854775808.0, std::nullopt},
        {"-9223372036854775808", -9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {"1e19", 1e19, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},
        {"\"2\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"[2]", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The value is spliced in as raw JSON, so its exact spelling, such as 2.0 rather than 2,
        // reaches the parser.
        auto text = std::string("{\"v\": ") + c.value + "}";
        EXPECT_EQ(member(text, json::number), c.asNumber);
        EXPECT_EQ(member(text, json::integer), c.asInteger);
    }
}

TEST_F(JsonDecodingTest, ReadsBooleansAndStringsOnlyFromTheirOwnTypes) {
    EXPECT_EQ(member(R"({"v": true})", json::boolean), true);
    EXPECT_EQ(member(R"({"v": false})", json::boolean), false);
    EXPECT_EQ(member(R"({"v": 1})", json::boolean), std::nullopt);
    EXPECT_EQ(member(R"({"v": "true"})", json::boolean), std::nullopt);
    EXPECT_EQ(member(R"({"v": "Layout \u00e9"})", json::string), "Layout é");
    EXPECT_EQ(member(R"({"v": 3})", json::string), std::nullopt);
}

TEST_F(JsonDecodingTest, ReadsStrictBase64) {
    struct Case {
        const char* text;
        std::optional<Bytes> bytes;
    };
    // "QR==" is accepted although its unused bits are not zero: Q is 16 and R is 17, giving 010000
    // 010001, of which the first eight bits are 'A' and the last four are dropped. Padding is
    // required and may stand at the end only, white space is refused, and so are the "-" and "_"
    // of the URL alphabet.
    const Case cases[] = {
        {"", Bytes{}},
        {"QQ==", Bytes{'A'}},
        {"QUI=", Bytes{'A', 'B'}},
        {"QUJD", Bytes{'A', 'B', 'C'}},
        {"AP8/+w==", Bytes{0x00, 0xff, 0x3f, 0xfb}},
        {"QR==", Bytes{'A'}},
        {"QQ", std::nullopt},
        {"QQ=", std::nullopt},
        {"QQ===", std::nullopt},
        {"Q===", std::nullopt},
        {"====", std::nullopt},
        {"QQ==QQ==", std::nullopt},
        {"QU JD", std::nullopt},
        {"QUJD\n", std::nullopt},
        {"QU-_", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kit::base64Decoded(c.text), c.bytes);
        // dump() quotes and escapes the text, so the row with a newline is valid JSON and reaches
        // the base64 reader unchanged.
        EXPECT_EQ(member(json::Value{{"v", c.text}}.dump(), json::data), c.bytes);
    }
}

TEST_F(JsonDecodingTest, Base64RoundTripsEveryLength) {
    Bytes bytes;
    // The check comes before the byte is appended, so lengths 0 to 69 are covered, and with them
    // each of the three padding forms.
    for (int length = 0; length < 70; ++length) {
        EXPECT_EQ(kit::base64Decoded(kit::base64Encoded(bytes)), bytes) << length;
        // The cast keeps the low eight bits: at length 7 the sum is 270, which is stored as 14.
        bytes.push_back(static_cast<std::uint8_t>(length * 37 + 11));
    }
    EXPECT_EQ(kit::base64Encoded(Bytes{'A', 'B'}), "QUI=");
}

TEST_F(JsonDecodingTest, ParsesIntegerKeys) {
    struct Case {
        const char* key;
        std::optional<std::int64_t> value;
    };
    // The whole key must be digits with at most one sign. Leading zeros are allowed, so "007" is
    // 7, but spaces, fractions and exponents are not. A number past the int64 maximum is refused,
    // not clamped.
    const Case cases[] = {
        {"0", 0},
        {"4", 4},
        {"-1", -1},
        {"+2", 2},
        {"007", 7},
        {"-0", 0},
        {"9223372036854775807", 9223372036854775807},
        {"9223372036854775808", std::nullopt},
        {"x", std::nullopt},
        {"1.0", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1e2", std::nullopt},
        {"0x1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The null value is a dummy that the callback ignores. decode is there to turn a refusal
        // by integerKey into nullopt.
        auto parsed = json::decode(json::Value(nullptr), [&](const json::Value&) { return json::integerKey(c.key); });
        EXPECT_EQ(parsed, c.value);
    }
}

TEST_F(JsonDecodingTest, ReadsIntegerKeyedMapsWhole) {
    auto names = [](const std::string& text) {
        return json::decodeText(text, [](const json::Value& v) { return json::integerKeyedMap(v, json::string); });
    };
    using Names = std::map<std::int64_t, std::string>;
    EXPECT_EQ(names(R"({"0": "a", "-1": "b", "7": "c"})"), (Names{{-1, "b"}, {0, "a"}, {7, "c"}}));
    EXPECT_EQ(names(R"({})"), Names{});
    // One bad key or one bad value discards the whole map, including the entries that did read.
    EXPECT_EQ(names(R"({"0": "a", "x": "b"})"), std::nullopt);
    EXPECT_EQ(names(R"({"0": "a", "1": 2})"), std::nullopt);
    EXPECT_EQ(names(R"(["a"])"), std::nullopt);
    // Keys naming one slot twice keep one value, never fail.
    auto twice = names(R"({"1": "a", "01": "b"})");
    // "1" and "01" are different member names to JSON and meet only once both are read as 1. Which
    // of the two texts survives is left open here.
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->size(), 1u);
}

TEST_F(JsonDecodingTest, RequiredAndOptionalMembers) {
    auto read = [](const std::string& text) {
        return json::decodeText(text, [](const json::Value& v) {
            // An optional member that is absent or null gives an empty optional, but one of the
            // wrong type fails the whole decode. Unknown members such as "extra" are ignored.
            return std::pair(json::requiredNumber(v, "r"), json::optionalString(v, "o"));
        });
    };
    using Read = std::pair<double, std::optional<std::string>>;
    EXPECT_EQ(read(R"({"r": 1, "o": "x"})"), (Read{1, "x"}));
    EXPECT_EQ(read(R"({"r": 1})"), (Read{1, std::nullopt}));
    EXPECT_EQ(read(R"({"r": 1, "o": null})"), (Read{1, std::nullopt}));
    EXPECT_EQ(read(R"({"r": 1, "o": null, "extra": [true]})"), (Read{1, std::nullopt}));
    EXPECT_EQ(read(R"({"r": 1, "o": 2})"), std::nullopt) << "an optional member of the wrong type";
    EXPECT_EQ(read(R"({"o": "x"})"), std::nullopt) << "a required member missing";
    EXPECT_EQ(read(R"({"r": null})"), std::nullopt) << "a required member null";
    EXPECT_EQ(read(R"({"R": 1})"), std::nullopt) << "names match exactly";
    EXPECT_EQ(read(R"([1])"), std::nullopt) << "not an object";
    EXPECT_EQ(read(R"({"r": 1, "r": 2})"), (Read{2, std::nullopt})) << "the last duplicate counts";
}

TEST_F(JsonDecodingTest, ReadsPointsAndRects) {
    auto rect = [](const std::string& text) { return json::decodeText(text, json::rect); };
    // A rect is a pair of pairs, origin first and then size. Additional elements in a pair are
    // ignored, as with the 9 in the next case, while missing ones fail the decode.
    EXPECT_EQ(rect("[[1, 2], [3.5, 4]]"), kit::Rect(1, 2, 3.5, 4));
    EXPECT_EQ(rect("[[1, 2, 9], [3, 4]]"), kit::Rect(1, 2, 3, 4));
    EXPECT_EQ(rect("[[1, 2], [3]]"), std::nullopt);
    EXPECT_EQ(rect("[[1, 2]]"), std::nullopt);
    EXPECT_EQ(rect("[1, 2, 3, 4]"), std::nullopt);
    EXPECT_EQ(rect(R"({"x": 1})"), std::nullopt);
    EXPECT_EQ(json::decodeText("[5, -6]", json::point), (kit::Point{5, -6}));
}

enum class Kind { window, url };
// Matches the exact text, case included. The nullopt for an unknown text is what rawValue turns
// into a failed decode.
std::optional<Kind> kindFromRawValue(std::string_view text) {
    if (text == "window") return Kind::window;
    if (text == "url") return Kind::url;
    return std::nullopt;
}

TEST_F(JsonDecodingTest, RawValuesOnlyFromKnownTexts) {
    auto kind = [](const std::string& text) {
        return json::decodeText(text, [](const json::Value& v) { return json::rawValue(v, kindFromRawValue); });
    };
    // The inner quotes belong to the JSON, so the document is a string.
    EXPECT_EQ(kind(R"("url")"), Kind::url);
    EXPECT_EQ(kind(R"("URL")"), std::nullopt);
    EXPECT_EQ(kind(R"(1)"), std::nullopt);
}

TEST_F(JsonDecodingTest, OneWrongValueDeepInsideMakesTheWholeValueUnreadable) {
    auto slots = [](const std::string& text) {
        return json::decodeText(text, [](const json::Value& v) {
            return json::arrayOf(json::requiredMember(v, "slots"),
                                 [](const json::Value& slot) { return json::requiredNumber(slot, "opacity"); });
        });
    };
    // The failure cases below must lose the good first slot too, instead of returning a shorter
    // list. An empty array is a success and gives an empty vector.
    EXPECT_EQ(slots(R"({"slots": [{"opacity": 1}, {"opacity": 0.5}]})"), (std::vector<double>{1, 0.5}));
    EXPECT_EQ(slots(R"({"slots": []})"), std::vector<double>{});
    EXPECT_EQ(slots(R"({"slots": [{"opacity": 1}, {"opacity": "0.5"}]})"), std::nullopt);
    EXPECT_EQ(slots(R"({"slots": {"opacity": 1}})"), std::nullopt);
}

TEST_F(JsonDecodingTest, DecodersThatUseTheLibraryDirectlyNeverThrowOut) {
    // at() throws for a missing key and get<int>() throws for a string. Both are the JSON
    // library's own exceptions, so decodeText has to catch those as well as failures from the
    // helpers.
    auto value = json::decodeText(R"({"a": "text"})", [](const json::Value& v) { return v.at("b").get<int>(); });
    EXPECT_EQ(value, std::nullopt);
    auto wrongType = json::decodeText(R"({"a": "text"})", [](const json::Value& v) { return v.at("a").get<int>(); });
    EXPECT_EQ(wrongType, std::nullopt);
}

TEST_F(JsonDecodingTest, DecodesDataValues) {
    const std::string text = R"({"x": 0.25})";
    Bytes bytes(text.begin(), text.end());
    // 0.25 is exact in binary, so comparing with == is sound.
    EXPECT_EQ(json::decodeData(bytes, [](const json::Value& v) { return json::requiredNumber(v, "x"); }), 0.25);
    EXPECT_EQ(json::decodeData(Bytes{0xff, 0xfe}, json::number), std::nullopt);
}

} // namespace
