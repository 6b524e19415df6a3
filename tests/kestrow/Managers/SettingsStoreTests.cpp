/*
 * Checks how SettingsStore loads, converts, publishes and writes preferences, using an in-memory
 * defaults object that logs writes in order. makeStore pairs a new store with new defaults, a
 * Recorder collects what a setting publishes, and the write log shows what reached storage.
 * Loading is expected to write nothing, even when a stored value had to be corrected or dropped.
 * The later tests cover saved pin layouts and their names, fed in as JSON bytes under the keys the
 * store reads.
 */
#include "Managers/SettingsStore.hpp"

#include "kit/dispatch/MainLoop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kestrow;
using Value = kit::DefaultsValue;
using Write = std::pair<std::string, std::optional<Value>>;

class SettingsStoreTest : public ::testing::Test {
protected:
    // Reset both before and after each test, so main-loop state left by one test does not carry
    // over into another.
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }

    // Replaces both the defaults and the store, so a reference returned by an earlier call is dead
    // afterwards. The write log also starts empty with each call.
    SettingsStore& makeStore(std::map<std::string, Value> values = {}) {
        defaults = std::make_unique<kit::MemoryDefaults>(std::move(values));
        store = std::make_unique<SettingsStore>(*defaults);
        return *store;
    }

    // Declared before store, so it is destroyed after the store that was built on it.
    std::unique_ptr<kit::MemoryDefaults> defaults;
    std::unique_ptr<SettingsStore> store;
};

// The values observers are told of after subscribing.
template <typename T>
struct Recorder {
    // dropFirst skips the value delivered on subscribing, leaving only later assignments. The sink
    // captures this, so a Recorder has to stay where it was constructed; a copy would not receive
    // the values.
    explicit Recorder(const kit::Published<T>& published)
        : subscription(published.publisher().dropFirst().sink([this](const T& v) { values.push_back(v); })) {}
    std::vector<T> values;
    // Declared after values, so the vector exists before the sink is connected and outlives the
    // subscription.
    kit::Subscription subscription;
};

TEST_F(SettingsStoreTest, EmptyDefaultsGiveTheDefaultsAndWriteNothing) {
    SettingsStore& s = makeStore();
    EXPECT_EQ(s.defaultOpacity().get(), 1.0);
    EXPECT_EQ(s.defaultPinSize().get(), PinSizePreference::standard);
    EXPECT_EQ(s.preferredScreenCorner().get(), PinnedWindowPlacement::topRight);
    EXPECT_EQ(s.globalShortcut().get(), GlobalShortcutPreference::optionShiftP);
    EXPECT_TRUE(s.showsPinBorder().get());
    EXPECT_FALSE(s.hasCompletedOnboarding().get());
    EXPECT_FALSE(s.hasCompletedCameraOnboarding().get());
    EXPECT_FALSE(s.hasRequestedScreenCaptureAccess().get());
    EXPECT_TRUE(s.savedPinLayouts()->empty());
    EXPECT_TRUE(s.savedPinLayoutNames()->empty());
    EXPECT_TRUE(defaults->writes().empty());
}

// Distinguishes a missing value from an unusable one. An unknown or non-text size, corner or
// shortcut falls back to its default, but an unusable opacity or border value does not: opacity
// becomes 0.25 rather than 1.0, and the border turns off rather than on.
TEST_F(SettingsStoreTest, StoredValuesAreConvertedAsTheDefaultsReadThem) {
    struct Case {
        const char* name;
        std::map<std::string, Value> stored;
        // The initialisers from here on are the results for empty defaults, so a row lists values
        // only as far as the last one that differs. Rows are positional; reordering these fields
        // changes their meaning.
        double opacity = 1.0;
        bool border = true;
        // True needs both the completed flag and a revision of at least 1. The flag alone, the
        // flag with revision 0, or revision 1 without the flag all read as not completed.
        bool onboarding = false;
        PinSizePreference size = PinSizePreference::standard;
        PinnedWindowPlacement corner = PinnedWindowPlacement::topRight;
        GlobalShortcutPreference shortcut = GlobalShortcutPreference::optionShiftP;
    } cases[] = {
        {"opacity below the range", {{"defaultOpacity", 0.1}}, 0.25},
        {"opacity above the range", {{"defaultOpacity", std::int64_t{3}}}, 1.0},
        {"opacity inside", {{"defaultOpacity", 0.6}}, 0.6},
        {"opacity a numeric text", {{"defaultOpacity", std::string("0.5")}}, 0.5},
        {"opacity not a number", {{"defaultOpacity", std::string("opaque")}}, 0.25},
        {"opacity data", {{"defaultOpacity", kit::Bytes{1}}}, 0.25},
        {"opacity NaN", {{"defaultOpacity", std::numeric_limits<double>::quiet_NaN()}}, 0.25},
        {"size and corner and shortcut",
         {{"defaultPinSize", std::string("large")},
          {"preferredScreenCorner", std::string("bottomLeft")},
          {"globalShortcut", std::string("controlOptionP")}},
         1.0, true, false, PinSizePreference::large, PinnedWindowPlacement::bottomLeft,
         GlobalShortcutPreference::controlOptionP},
        {"unknown texts",
         {{"defaultPinSize", std::string("huge")},
          {"preferredScreenCorner", std::string("center")},
          {"globalShortcut", std::string("optionShiftp")}}},
        {"numbers instead of texts",
         {{"defaultPinSize", std::int64_t{2}}, {"preferredScreenCorner", 1.0}, {"globalShortcut", true}}},
        {"border off", {{"showsPinBorder", false}}, 1.0, false},
        {"border an unknown word", {{"showsPinBorder", std::string("maybe")}}, 1.0, false},
        {"border a true word", {{"showsPinBorder", std::string("YES")}}, 1.0, true},
        {"border data", {{"showsPinBorder", kit::Bytes{}}}, 1.0, false},
        {"onboarding without revision", {{"hasCompletedOnboarding", true}}},
        {"onboarding at revision 0", {{"hasCompletedOnboarding", true}, {"onboardingRevision", std::int64_t{0}}}},
        {"onboarding at revision 1",
         {{"hasCompletedOnboarding", true}, {"onboardingRevision", std::int64_t{1}}},
         1.0, true, true},
        {"onboarding at a later revision",
         {{"hasCompletedOnboarding", true}, {"onboardingRevision", std::int64_t{2}}},
         1.0, true, true},
        {"revision 1 but not completed", {{"onboardingRevision", std::int64_t{1}}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore& s = makeStore(c.stored);
        EXPECT_DOUBLE_EQ(s.defaultOpacity().get(), c.opacity);
        EXPECT_EQ(s.defaultPinSize().get(), c.size);
        EXPECT_EQ(s.preferredScreenCorner().get(), c.corner);
        EXPECT_EQ(s.globalShortcut().get(), c.shortcut);
        EXPECT_EQ(s.showsPinBorder().get(), c.border);
        EXPECT_EQ(s.hasCompletedOnboarding().get(), c.onboarding);
        // A stored opacity of 0.1 reads as 0.25, but the corrected value is not written back.
        EXPECT_TRUE(defaults->writes().empty());
    }
}

TEST_F(SettingsStoreTest, StoredFlagsAreRead) {
    // One flag is stored as a bool and the other as the integer 1; both read as true. Neither
    // needs a revision beside it, unlike hasCompletedOnboarding.
    SettingsStore& s = makeStore({{"hasCompletedCameraOnboarding", true},
                                  {"hasRequestedScreenCaptureAccess", std::int64_t{1}}});
    EXPECT_TRUE(s.hasCompletedCameraOnboarding().get());
    EXPECT_TRUE(s.hasRequestedScreenCaptureAccess().get());
}

TEST_F(SettingsStoreTest, OpacityOutsideTheRangeIsPublishedThenClamped) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double assigned;
        // An assignment inside 0.25 to 1.0 publishes once. Outside it, observers first get the raw
        // value and then the clamped one: 0.1 gives 0.1, 0.25. An observer must therefore cope
        // with a value out of range for a moment.
        std::vector<double> published;
        double stored;
    } cases[] = {
        {0.6, {0.6}, 0.6},
        {0.25, {0.25}, 0.25},
        {1.0, {1.0}, 1.0},
        {0.1, {0.1, 0.25}, 0.25},
        {3, {3, 1.0}, 1.0},
        {-std::numeric_limits<double>::infinity(), {-std::numeric_limits<double>::infinity(), 0.25}, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assigned);
        SettingsStore& s = makeStore();
        Recorder<double> recorder(s.defaultOpacity());
        int willChange = 0;
        auto sub = s.objectWillChange.connect([&] { ++willChange; });
        s.setDefaultOpacity(c.assigned);
        EXPECT_EQ(recorder.values, c.published);
        // objectWillChange fires once for each published value, so twice when the assignment is
        // clamped.
        EXPECT_EQ(willChange, static_cast<int>(c.published.size()));
        EXPECT_EQ(s.defaultOpacity().get(), c.stored);
        // Only the clamped value is written, and only once, although two values were published.
        EXPECT_EQ(defaults->writes(), (std::vector<Write>{{"defaultOpacity", Value(c.stored)}}));
    }

    // NaN is tested apart from the table because it compares unequal to itself, so comparing whole
    // vectors would fail even with the right result. It clamps to the lower bound, 0.25.
    SettingsStore& s = makeStore();
    Recorder<double> recorder(s.defaultOpacity());
    s.setDefaultOpacity(kNaN);
    ASSERT_EQ(recorder.values.size(), 2u);
    EXPECT_TRUE(std::isnan(recorder.values[0]));
    EXPECT_EQ(recorder.values[1], 0.25);
    EXPECT_EQ(defaults->writes(), (std::vector<Write>{{"defaultOpacity", Value(0.25)}}));
}

TEST_F(SettingsStoreTest, PreferencesWriteOnEveryAssignment) {
    SettingsStore& s = makeStore();
    Recorder<GlobalShortcutPreference> shortcuts(s.globalShortcut());
    s.setDefaultPinSize(PinSizePreference::compact);
    // Assigning the current value again is deliberate: these setters do not filter out repeats.
    s.setDefaultPinSize(PinSizePreference::compact);
    s.setPreferredScreenCorner(PinnedWindowPlacement::bottomRight);
    s.setGlobalShortcut(GlobalShortcutPreference::optionShiftL);
    s.setGlobalShortcut(GlobalShortcutPreference::optionShiftL);
    s.setShowsPinBorder(false);
    s.setShowsPinBorder(false);
    // Seven assignments give seven writes in call order, with enumerations stored as their raw
    // text and the border as a bool.
    EXPECT_EQ(defaults->writes(), (std::vector<Write>{
                                      {"defaultPinSize", Value(std::string("compact"))},
                                      {"defaultPinSize", Value(std::string("compact"))},
                                      {"preferredScreenCorner", Value(std::string("bottomRight"))},
                                      {"globalShortcut", Value(std::string("optionShiftL"))},
                                      {"globalShortcut", Value(std::string("optionShiftL"))},
                                      {"showsPinBorder", Value(false)},
                                      {"showsPinBorder", Value(false)},
                                  }));
    // The repeated shortcut is also published twice, so observers cannot take a notification as
    // proof of a change.
    EXPECT_EQ(shortcuts.values.size(), 2u);

    // What was written reads back.
    SettingsStore reread(*defaults);
    EXPECT_EQ(reread.defaultPinSize().get(), PinSizePreference::compact);
    EXPECT_EQ(reread.preferredScreenCorner().get(), PinnedWindowPlacement::bottomRight);
    EXPECT_EQ(reread.globalShortcut().get(), GlobalShortcutPreference::optionShiftL);
    EXPECT_FALSE(reread.showsPinBorder().get());
}

// The plain setters for these three flags change the value in memory and nothing more. Storing
// them is the work of the mark methods tested below.
TEST_F(SettingsStoreTest, AssigningAFlagOnlyPublishes) {
    SettingsStore& s = makeStore();
    Recorder<bool> onboarding(s.hasCompletedOnboarding());
    s.setHasCompletedOnboarding(true);
    s.setHasCompletedCameraOnboarding(true);
    s.setHasRequestedScreenCaptureAccess(true);
    EXPECT_EQ(onboarding.values, (std::vector<bool>{true}));
    EXPECT_TRUE(s.hasCompletedCameraOnboarding().get());
    EXPECT_TRUE(s.hasRequestedScreenCaptureAccess().get());
    EXPECT_TRUE(defaults->writes().empty());
}

TEST_F(SettingsStoreTest, MarkingOnboardingCompletedWritesAndNotifiesEveryTime) {
    SettingsStore& s = makeStore();
    Recorder<bool> recorder(s.hasCompletedOnboarding());
    s.markOnboardingCompleted();
    s.markOnboardingCompleted();
    // The second call publishes true again even though the flag was already set.
    EXPECT_EQ(recorder.values, (std::vector<bool>{true, true}));
    // One call writes three keys in this order. The revision matters for loading: without it, the
    // completed flag would read back as false.
    std::vector<Write> once{
        {"hasCompletedOnboarding", Value(true)},
        {"onboardingRevision", Value(std::int64_t{1})},
        {"hasSeenPinOnboarding", Value(true)},
    };
    std::vector<Write> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(defaults->writes(), twice);
    // A second store over the same defaults shows that the flag and revision written together are
    // enough to count as completed.
    EXPECT_TRUE(SettingsStore(*defaults).hasCompletedOnboarding().get());
}

TEST_F(SettingsStoreTest, OneTimeMarksWriteOnce) {
    struct Case {
        const char* key;
        // Pointers to members let both flags go through the same steps; mark and flag in a row
        // must refer to the same setting as key.
        void (SettingsStore::*mark)();
        const kit::Published<bool>& (SettingsStore::*flag)() const;
    } cases[] = {
        {"hasCompletedCameraOnboarding", &SettingsStore::markCameraOnboardingCompleted,
         &SettingsStore::hasCompletedCameraOnboarding},
        {"hasRequestedScreenCaptureAccess", &SettingsStore::markScreenCaptureAccessRequested,
         &SettingsStore::hasRequestedScreenCaptureAccess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        SettingsStore& s = makeStore();
        Recorder<bool> recorder((s.*c.flag)());
        (s.*c.mark)();
        (s.*c.mark)();
        // Two marks yield one publication and one write, unlike markOnboardingCompleted, which
        // repeats both.
        EXPECT_EQ(recorder.values, (std::vector<bool>{true}));
        EXPECT_EQ(defaults->writes(), (std::vector<Write>{{c.key, Value(true)}}));

        // Already set when read: nothing more happens.
        SettingsStore& again = makeStore({{c.key, true}});
        (again.*c.mark)();
        // This looks at the new defaults made for again, so the write from the first half of the
        // case is not in the log.
        EXPECT_TRUE(defaults->writes().empty());
    }
}

// Consuming returns the pending mark and clears it, so one mark is reported to one caller only.
TEST_F(SettingsStoreTest, RestartPendingIsConsumedOnce) {
    SettingsStore& s = makeStore();
    EXPECT_FALSE(s.consumeScreenCaptureRestartPending());
    // With nothing pending, consuming does not even log a removal.
    EXPECT_TRUE(defaults->writes().empty());

    s.markScreenCaptureRestartPending();
    EXPECT_TRUE(s.consumeScreenCaptureRestartPending());
    EXPECT_FALSE(s.consumeScreenCaptureRestartPending());
    // The nullopt entry is the removal of the key by the first successful consume. The second
    // consume finds no key and adds no entry.
    EXPECT_EQ(defaults->writes(), (std::vector<Write>{
                                      {"isScreenCaptureRestartPending", Value(true)},
                                      {"isScreenCaptureRestartPending", std::nullopt},
                                  }));

    // A false value stays where it is.
    SettingsStore& stored = makeStore({{"isScreenCaptureRestartPending", false}});
    EXPECT_FALSE(stored.consumeScreenCaptureRestartPending());
    EXPECT_TRUE(defaults->writes().empty());
    // Only a true value is removed; a stored false returns false and its key remains.
    EXPECT_TRUE(defaults->object("isScreenCaptureRestartPending"));
}

// The name is trimmed first, then judged. A blank name or the slot's own default name gives
// nullopt, and what remains is cut to 32 characters.
TEST_F(SettingsStoreTest, CustomLayoutNames) {
    std::string forty(40, 'a');
    std::string accented;  // e + combining acute: one character, three bytes
    // Forty characters in 120 bytes. The expected result keeps 32 * 3 = 96 bytes, which shows that
    // the limit counts whole characters and never splits a letter from its accent.
    for (int i = 0; i < 40; ++i) accented += "e\u0301";
    struct Case {
        std::string name;
        // Zero-based, while default names count from one: "Layout 3" is the default of slot 2 and
        // gives nullopt there, but is a custom name in slot 0. The comparison respects case, so
        // "layout 1" is kept in slot 0.
        int slot;
        std::optional<std::string> expected;
    } cases[] = {
        {"  Work \n", 0, "Work"},
        {"Layout 3", 2, std::nullopt},
        {"Layout 3", 0, "Layout 3"},
        {"  Layout 1\t", 0, std::nullopt},
        {"layout 1", 0, "layout 1"},
        {forty, 1, std::string(32, 'a')},
        {accented, 1, accented.substr(0, 32 * 3)},
        {"\u00A0Work\u3000", 0, "Work"},
        {"    ", 3, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsStore::customLayoutName(c.name, c.slot), c.expected) << "'" << c.name << "' at " << c.slot;
    }
}

TEST_F(SettingsStoreTest, ValidLayoutIndicesAreZeroToFour) {
    // Both ends of the range are included, so there are five slots.
    for (std::int64_t index : {0, 1, 4}) EXPECT_TRUE(SettingsStore::isValidLayoutIndex(index)) << index;
    for (std::int64_t index : {-1, 5, 7}) EXPECT_FALSE(SettingsStore::isValidLayoutIndex(index)) << index;
}

// Stored layout records under their keys.
std::string slotJson(double opacity) {
    // to_string prints six decimals, so 0.3 becomes 0.300000. That is the same decimal number,
    // which lets the tests compare the loaded opacities exactly.
    return R"({"normalizedFrame":[[0,0],[0.5,0.5]],"crop":{"x":0,"y":0,"width":1,"height":1},"opacity":)" +
           std::to_string(opacity) + "}";
}
// The slots array here holds the pins of one layout; the numbered layout slots are the keys of the
// surrounding map.
std::string layoutJson(double opacity) { return R"({"slots":[)" + slotJson(opacity) + "]}"; }
// Layouts and names are read only from stored bytes. The same JSON stored as a text value counts
// as unreadable, as the "not data" rows show.
Value jsonData(const std::string& text) { return kit::Bytes(text.begin(), text.end()); }

// Reduces each loaded layout to the opacity of its first pin, so a plain map shows which slots
// were loaded and from which record. A layout without pins shows as -1, which no opacity used here
// equals.
std::map<int, double> opacities(const SettingsStore& s) {
    std::map<int, double> result;
    for (const auto& [index, layout] : s.savedPinLayouts().get()) {
        result[index] = layout.slots.empty() ? -1 : layout.slots.front().opacity;
    }
    return result;
}

// The map under savedPinLayouts is decoded as a whole: one non-integer key or one opacity given as
// text discards all of it, and the legacy layout is loaded into slot 0 instead. Integer keys
// outside 0 to 4 are dropped one by one after decoding.
TEST_F(SettingsStoreTest, SavedLayoutsLoadRules) {
    // Its opacity of 0.9 occurs in none of the maps, so a 0.9 in the result can only come from the
    // legacy record.
    std::string legacy = layoutJson(0.9);
    struct Case {
        const char* name;
        std::map<std::string, Value> stored;
        // An empty map is expected when decoding succeeds but leaves no valid slot, as with the
        // single key 5. The legacy layout is a fallback for an absent or unreadable map, not for
        // an empty one.
        std::map<int, double> expected;  // slot to the opacity of its first pin
    } cases[] = {
        {"slots 0, 4 and 7 keep 0 and 4",
         {{"savedPinLayouts",
           jsonData(R"({"0":)" + layoutJson(0.3) + R"(,"4":)" + layoutJson(0.4) + R"(,"7":)" + layoutJson(0.7) + "}")}},
         {{0, 0.3}, {4, 0.4}}},
        {"negative slot dropped", {{"savedPinLayouts", jsonData(R"({"-1":)" + layoutJson(0.3) + R"(,"2":)" + layoutJson(0.5) + "}")}},
         {{2, 0.5}}},
        {"a non-integer slot name falls back to the legacy layout",
         {{"savedPinLayouts", jsonData(R"({"0":)" + layoutJson(0.3) + R"(,"x":)" + layoutJson(0.5) + "}")},
          {"savedPinLayout", jsonData(legacy)}},
         {{0, 0.9}}},
        {"an opacity text falls back to the legacy layout",
         {{"savedPinLayouts", jsonData(R"({"1":{"slots":[{"normalizedFrame":[[0,0],[1,1]],)"
                                   R"("crop":{"x":0,"y":0,"width":1,"height":1},"opacity":"0.5"}]}})")},
          {"savedPinLayout", jsonData(legacy)}},
         {{0, 0.9}}},
        {"only invalid slots: empty, legacy not read",
         {{"savedPinLayouts", jsonData(R"({"5":)" + layoutJson(0.3) + "}")}, {"savedPinLayout", jsonData(legacy)}},
         {}},
        {"legacy when the map is absent", {{"savedPinLayout", jsonData(legacy)}}, {{0, 0.9}}},
        {"legacy when the map is not data",
         {{"savedPinLayouts", Value(std::string(R"({"1":)" + layoutJson(0.3) + "}"))}, {"savedPinLayout", jsonData(legacy)}},
         {{0, 0.9}}},
        {"both unreadable", {{"savedPinLayouts", jsonData("{")}, {"savedPinLayout", jsonData("[]")}}, {}},
        {"legacy not data", {{"savedPinLayout", Value(legacy)}}, {}},
        {"null source kind reads",
         {{"savedPinLayouts",
           jsonData(R"({"3":{"slots":[{"normalizedFrame":[[0,0],[1,1]],"crop":{"x":1.5,"y":0,"width":1,"height":1},)"
                R"("opacity":0.2,"sourceKind":null}]}})")}},
         {{3, 0.2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore& s = makeStore(c.stored);
        EXPECT_EQ(opacities(s), c.expected);
        EXPECT_TRUE(defaults->writes().empty());
    }

    SettingsStore& s = makeStore({{"savedPinLayouts",
                                   jsonData(R"({"3":{"slots":[{"normalizedFrame":[[0,0],[1,1]],)"
                                        R"("crop":{"x":1.5,"y":0,"width":1,"height":1},"opacity":0.2}]}})")}});
    // The crop's x of 1.5 is kept as stored, with no clamping on load. The table compares only
    // opacities, so this needs a store of its own, here with sourceKind left out instead of null.
    EXPECT_EQ(s.savedPinLayouts()->at(3).slots.front().crop.x(), 1.5);
}

// Loaded names follow the trimming and default-name rules of customLayoutName, and indices outside
// 0 to 4 are dropped. "Layout 2" disappears from slot 1, where it is the default, but survives in
// slot 4.
TEST_F(SettingsStoreTest, SavedLayoutNamesLoadRules) {
    struct Case {
        const char* name;
        // nullopt leaves the key out altogether, which differs from storing something unreadable,
        // though both load as no names.
        std::optional<Value> stored;
        // A bad entry is dropped alone only if it is text. A number among the values makes the
        // whole record unreadable, so even the valid "Work" beside it is lost.
        std::map<int, std::string> expected;
    } cases[] = {
        {"trimmed, default name and out of range dropped",
         jsonData(R"({"0":"  Work  ","1":"Layout 2","5":"Far","4":"Layout 2"})"), {{0, "Work"}, {4, "Layout 2"}}},
        {"blank names dropped", jsonData(R"({"2":" \n ","-1":"Below"})"), {}},
        {"a name that is no text makes all unreadable", jsonData(R"({"0":"Work","1":2})"), {}},
        {"not an object", jsonData(R"(["Work"])"), {}},
        {"not data", Value(std::string(R"({"0":"Work"})")), {}},
        {"absent", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, Value> stored;
        if (c.stored) stored.emplace("savedPinLayoutNames", *c.stored);
        SettingsStore& s = makeStore(stored);
        EXPECT_EQ(s.savedPinLayoutNames().get(), c.expected);
        EXPECT_TRUE(defaults->writes().empty());
    }
}

} // namespace
