/*
 * Checks how pin layouts stored as JSON bytes decode into SavedPinLayout, and how two maps under
 * integer keys, one of layouts and one of names, decode. Most tests start from a small slot that
 * reads well, add or damage one member, serialize the result and give it to the decoder, so that a
 * failure points at that member. Decoding is all or nothing: one bad slot, content state or key
 * gives an empty optional, not a partial result. The helpers build a new document on each call, so
 * no state passes from one test to another.
 */
#include "Models/SavedPinLayout.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace kestrow;
using Json = nlohmann::json;

// Copies the characters without a terminator, so "" becomes an empty buffer, which is itself one
// of the unreadable inputs below.
kit::Bytes bytes(const std::string& text) { return kit::Bytes(text.begin(), text.end()); }

// Leaves out sourceKind and contentState, the two members a slot may lack. The frame is a pair of
// pairs, origin and then size, so [[0.1,0.2],[0.3,0.4]] reads as Rect(0.1, 0.2, 0.3, 0.4), while
// the crop is an object with named members.
Json minimalSlot() {
    return Json::parse(R"({"normalizedFrame":[[0.1,0.2],[0.3,0.4]],
                           "crop":{"x":0,"y":0,"width":1,"height":1},
                           "opacity":0.8})");
}

// The bookmark text is Base64: AAEC gives the bytes 00 01 02 and the padded group /w== gives ff,
// four bytes in all.
Json contentState() {
    return Json::parse(R"({"kind":"file","sourceURL":"file:///tmp/report.pdf","fileBookmark":"AAEC/w==",
                           "zoomScale":1.5,"viewport":[10,-20],"playbackTime":3.25,"wasPlaying":true,
                           "isVideoFocused":false,"isAddressBarVisible":true,"documentPageIndex":2})");
}

// The outer braces become a JSON object because their one element is a pair that starts with a
// string; Json::array keeps the inner list an array. The result is empty when the slot is
// unreadable, so callers test it before they touch slots[0].
std::optional<SavedPinLayout> layoutWith(const Json& slot) {
    return SavedPinLayout::decode(bytes(Json{{"slots", Json::array({slot})}}.dump()));
}

TEST(SavedPinLayoutTest, ReadsAFullRecord) {
    Json slot = minimalSlot();
    slot["sourceKind"] = "url";
    slot["contentState"] = contentState();
    slot["crop"] = Json::parse(R"({"x":1.5,"y":0.25,"width":0.5,"height":0.5})");
    // A member the decoder doesn't know must be passed over and not make the slot unreadable.
    slot["unknown"] = {1, 2};
    auto layout = layoutWith(slot);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->slots.size(), 1u);
    const PinLayoutSlot& read = layout->slots[0];
    EXPECT_EQ(read.normalizedFrame, kit::Rect(0.1, 0.2, 0.3, 0.4));
    EXPECT_DOUBLE_EQ(read.crop.x(), 1.5);  // stored crops are not clamped
    EXPECT_DOUBLE_EQ(read.opacity, 0.8);
    EXPECT_EQ(read.sourceKind, CaptureSourceMetadata::Kind::url);
    ASSERT_TRUE(read.contentState);
    const SavedPinContentState& state = *read.contentState;
    EXPECT_EQ(state.kind, SavedPinContentState::Kind::file);
    EXPECT_EQ(state.sourceURL, "file:///tmp/report.pdf");
    EXPECT_EQ(state.fileBookmark, (kit::Bytes{0x00, 0x01, 0x02, 0xff}));
    EXPECT_DOUBLE_EQ(state.zoomScale, 1.5);
    EXPECT_EQ(state.viewport, (kit::Point{10, -20}));
    // The optional is compared with a plain number, which holds only if it has a value and that
    // value is equal, so a missing time fails here too.
    EXPECT_EQ(state.playbackTime, 3.25);
    EXPECT_TRUE(state.wasPlaying);
    EXPECT_FALSE(state.isVideoFocused);
    EXPECT_TRUE(state.isAddressBarVisible);
    EXPECT_EQ(state.documentPageIndex, 2);
}

TEST(SavedPinLayoutTest, OptionalMembersMayBeMissingOrNull) {
    auto missing = layoutWith(minimalSlot());
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->slots[0].sourceKind);
    EXPECT_FALSE(missing->slots[0].contentState);

    Json slot = minimalSlot();
    slot["sourceKind"] = nullptr;
    slot["contentState"] = contentState();
    // An explicit null in these members counts the same as leaving them out. Opacity is different:
    // the next test expects a null there to be refused.
    for (const char* name : {"fileBookmark", "playbackTime", "documentPageIndex"}) slot["contentState"][name] = nullptr;
    auto nulls = layoutWith(slot);
    ASSERT_TRUE(nulls);
    const PinLayoutSlot& read = nulls->slots[0];
    EXPECT_FALSE(read.sourceKind);
    ASSERT_TRUE(read.contentState);
    EXPECT_FALSE(read.contentState->fileBookmark);
    EXPECT_FALSE(read.contentState->playbackTime);
    EXPECT_FALSE(read.contentState->documentPageIndex);
    EXPECT_EQ(read.contentState->sourceURL, "file:///tmp/report.pdf");

    // An empty list is a readable layout with no slots, whereas a missing or null "slots" is an
    // error.
    EXPECT_TRUE(SavedPinLayout::decode(bytes(R"({"slots":[]})")));
}

TEST(SavedPinLayoutTest, AnyWrongOrMissingMemberMakesTheLayoutUnreadable) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer, and they
        // damage the slot in place through the reference.
        void (*change)(Json& slot);
    } cases[] = {
        {"opacity a string", [](Json& s) { s["opacity"] = "0.5"; }},
        {"opacity missing", [](Json& s) { s.erase("opacity"); }},
        {"opacity null", [](Json& s) { s["opacity"] = nullptr; }},
        {"crop without height", [](Json& s) { s["crop"].erase("height"); }},
        {"frame of one pair", [](Json& s) { s["normalizedFrame"] = Json::parse("[[0,0]]"); }},
        {"frame with a text", [](Json& s) { s["normalizedFrame"][1][0] = "1"; }},
        {"frame flat", [](Json& s) { s["normalizedFrame"] = Json::parse("[0,0,1,1]"); }},
        {"unknown source kind", [](Json& s) { s["sourceKind"] = "display"; }},
        {"source kind a number", [](Json& s) { s["sourceKind"] = 0; }},
        {"content state not an object", [](Json& s) { s["contentState"] = "url"; }},
        {"content kind window", [](Json& s) { s["contentState"]["kind"] = "window"; }},
        {"content URL missing", [](Json& s) { s["contentState"].erase("sourceURL"); }},
        {"content URL empty", [](Json& s) { s["contentState"]["sourceURL"] = ""; }},
        {"bookmark not Base64", [](Json& s) { s["contentState"]["fileBookmark"] = "AAE"; }},
        {"bookmark with a line break", [](Json& s) { s["contentState"]["fileBookmark"] = "AAEC\n/w=="; }},
        {"zoom missing", [](Json& s) { s["contentState"].erase("zoomScale"); }},
        {"viewport of one number", [](Json& s) { s["contentState"]["viewport"] = {1}; }},
        {"flag a number", [](Json& s) { s["contentState"]["wasPlaying"] = 1; }},
        {"flag missing", [](Json& s) { s["contentState"].erase("isAddressBarVisible"); }},
        {"page index fractional", [](Json& s) { s["contentState"]["documentPageIndex"] = 1.5; }},
        {"playback time a text", [](Json& s) { s["contentState"]["playbackTime"] = "3"; }},
    };
    for (const auto& c : cases) {
        Json slot = minimalSlot();
        // The content state must be there before the change. Otherwise a case such as a numeric
        // wasPlaying would create a nearly empty object and fail for its missing members, not for
        // the one it names.
        slot["contentState"] = contentState();
        c.change(slot);
        EXPECT_FALSE(layoutWith(slot)) << c.name;
    }
    // Here the document itself is wrong: empty, malformed, cut short, or with "slots" missing or
    // of the wrong shape. The decoder has to answer with an empty optional; an exception leaving
    // it would fail the test.
    for (const char* text : {"", "not json", "[]", R"({"slots":{}})", R"({"slots":[1]})", R"({})", "{\"slots\":[",
                             R"({"slots":null})"}) {
        EXPECT_FALSE(SavedPinLayout::decode(bytes(text))) << text;
    }
}

TEST(SavedPinLayoutTest, IntegralNumbersReadAsPageIndices) {
    // The value counts, not the number's JSON type: 2.0 and 2e0 parse as floating point and still
    // give page 2, while 1.5 is refused in the test above.
    for (const char* page : {"2", "2.0", "2e0"}) {
        Json slot = minimalSlot();
        slot["contentState"] = contentState();
        slot["contentState"]["documentPageIndex"] = Json::parse(page);
        auto layout = layoutWith(slot);
        ASSERT_TRUE(layout) << page;
        EXPECT_EQ(layout->slots[0].contentState->documentPageIndex, 2) << page;
    }
}

TEST(SavedPinLayoutTest, LayoutMapKeysMustBeIntegers) {
    std::string layout = Json{{"slots", Json::array({minimalSlot()})}}.dump();
    auto map = decodeSavedPinLayouts(bytes("{\"0\":" + layout + ",\"7\":" + layout + ",\"-1\":" + layout + "}"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->size(), 3u);
    EXPECT_TRUE(map->count(-1) && map->count(0) && map->count(7));

    // Each bad key sits beside the good key 0, so one bad key must sink the whole map. Keys are
    // stricter than page indices: "1.0" and "1e2" are refused although their values are whole, and
    // the twenty nines exceed the 64-bit range.
    for (const char* key : {"x", "1.0", " 1", "", "1e2", "99999999999999999999"}) {
        EXPECT_FALSE(decodeSavedPinLayouts(bytes("{\"0\":" + layout + ",\"" + key + "\":" + layout + "}"))) << key;
    }
    // Both keys are good here, but the second layout holds a slot without its required members,
    // and that alone loses the first layout as well.
    EXPECT_FALSE(decodeSavedPinLayouts(bytes("{\"0\":" + layout + ",\"1\":{\"slots\":[{}]}}")));
    EXPECT_FALSE(decodeSavedPinLayouts(bytes("[" + layout + "]")));
}

TEST(SavedPinLayoutTest, NameMapNeedsTextsUnderIntegerKeys) {
    // A leading plus sign is accepted, so "+2" becomes the key 2.
    auto names = decodeSavedPinLayoutNames(bytes(R"({"0":"Work","+2":"Play","5":"Far"})"));
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::map<std::int64_t, std::string>{{0, "Work"}, {2, "Play"}, {5, "Far"}}));
    EXPECT_FALSE(decodeSavedPinLayoutNames(bytes(R"({"0":"Work","1":3})")));
    // Null isn't treated as a missing entry here; it makes the whole map unreadable, just as the
    // number does.
    EXPECT_FALSE(decodeSavedPinLayoutNames(bytes(R"({"0":"Work","1":null})")));
    EXPECT_FALSE(decodeSavedPinLayoutNames(bytes(R"({"one":"Work"})")));
}

} // namespace
