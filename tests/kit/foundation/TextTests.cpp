/*
 * Checks text helpers that work on UTF-8 strings by Unicode rules: trimming, caseless comparison,
 * counting and cutting by perceived characters, and percent formatting. Most tests run a table of
 * named cases through one helper. Percent texts depend on ICU's default locale, which is shared by
 * the whole process, so the fixture pins it and puts the old one back.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/Text.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::MainLoop::main().reset();
        UErrorCode status = U_ZERO_ERROR;
        // The old default has to be read before the next line replaces it.
        saved_ = icu::Locale::getDefault();
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
        kit::MainLoop::main().reset();
    }

private:
    icu::Locale saved_;
};

TEST_F(TextTest, TrimsUnicodeWhiteSpaceAndNewlinesFromBothEnds) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // Trimming goes by code point: a leading space is removed even when a combining mark follows
    // it, and the mark stays. U+200B is not white space in Unicode despite its name. A byte that
    // is not valid UTF-8 is kept unchanged and does not stop the trimming around it.
    const Case cases[] = {
        {"nothing to trim", "Safari", "Safari"},
        {"ascii spaces and tabs", " \t Safari \t ", "Safari"},
        {"newlines", "\n\r\nSafari\n", "Safari"},
        {"inner spaces stay", "  Big  Sur  ", "Big  Sur"},
        {"no-break space", "\u00A0Safari\u00A0", "Safari"},
        {"line separator", "\u2028Safari\u2029", "Safari"},
        {"next line", "\u0085Safari\u0085", "Safari"},
        {"ideographic space", "\u3000Safari\u3000", "Safari"},
        {"narrow spaces", "\u2009\u202FSafari\u205F", "Safari"},
        {"zero width space is no white space", "\u200BSafari\u200B", "\u200BSafari\u200B"},
        {"only white space", " \u00A0\n\u3000 ", ""},
        {"empty", "", ""},
        {"combining mark after a space stays", " \u0301x ", "\u0301x"},
        {"ill-formed bytes are kept", " \xff ", "\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::trimmingWhitespaceAndNewlines(c.input), c.expected);
    }
}

TEST_F(TextTest, ComparesIgnoringCaseWithFullFolding) {
    struct Case {
        const char* name;
        std::string a;
        std::string b;
        bool equal;
    };
    // Full folding can change the length: "Straße" has six letters and "STRASSE" seven, yet they
    // are equal. Composed and decomposed accents also match, so comparing folded code points alone
    // would not be enough.
    const Case cases[] = {
        {"ascii", "Safari", "SAFARI", true},
        {"different words", "Safari", "Notes", false},
        {"sharp s folds to ss", "Straße", "STRASSE", true},
        {"greek final sigma", "ΟΔΟΣ", "οδος", true},
        {"accented letters", "ÉCOLE", "école", true},
        {"composed and decomposed accent", "caf\u00E9", "CAFE\u0301", true},
        {"accent matters", "cafe", "café", false},
        {"dotted capital I", "\u0130", "i\u0307", true},
        {"white space matters", "Safari ", "safari", false},
        {"zero width space matters", "Saf\u200Bari", "safari", false},
        {"both empty", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::equalsIgnoringCase(c.a, c.b), c.equal);
        // The swapped call makes sure that the result does not depend on the order of the
        // arguments.
        EXPECT_EQ(kit::equalsIgnoringCase(c.b, c.a), c.equal);
    }
}

TEST_F(TextTest, CountsAndCutsUserPerceivedCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t count;
        std::size_t prefixLength;
        std::string prefix;
    };
    // Three emoji and two joiners make five code points and 18 bytes, but one perceived character.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    const std::string flag = "\U0001F1E9\U0001F1EA";
    // Two flags in a row are four regional indicators, which pair up from the left, so the count
    // is 2. A prefix length beyond the end gives the whole text.
    const Case cases[] = {
        {"ascii", "Layout", 6, 3, "Lay"},
        {"combining marks", "e\u0301e\u0301e\u0301", 3, 2, "e\u0301e\u0301"},
        {"emoji zwj sequence is one", family + "ab", 3, 1, family},
        {"regional indicator flag is one", flag + flag, 2, 1, flag},
        {"skin tone modifier", "\U0001F44D\U0001F3FDx", 2, 1, "\U0001F44D\U0001F3FD"},
        {"crlf is one", "a\r\nb", 3, 2, "a\r\n"},
        {"hangul jamo", "\u1100\u1161\u11A8", 1, 1, "\u1100\u1161\u11A8"},
        {"prefix longer than text", "abc", 3, 10, "abc"},
        {"prefix of zero", "abc", 3, 0, ""},
        {"empty", "", 0, 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::characterCount(c.text), c.count);
        EXPECT_EQ(kit::prefixOfCharacters(c.text, c.prefixLength), c.prefix);
    }
}

TEST_F(TextTest, KeepsThirtyTwoCharactersOfALongName) {
    std::string name;
    for (int i = 0; i < 40; ++i) name += "e\u0301";
    auto kept = kit::prefixOfCharacters(name, 32);
    EXPECT_EQ(kit::characterCount(kept), 32u);
    // Each character is an "e" of one byte and an accent of two, so 32 of them take 96 bytes. A
    // limit counted in bytes or code points would keep fewer.
    EXPECT_EQ(kept.size(), 32u * 3);
}

TEST_F(TextTest, FormatsWholePercentRoundingHalfToEven) {
    struct Case {
        double fraction;
        const char* expected;
    };
    // Ties go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and 14.5 gives 14. The double
    // nearest to 0.005 lies slightly above it, yet it counts as the tie 0.5 and gives 0, so
    // rounding follows the decimal value.
    const Case cases[] = {
        {0.29, "29%"}, {0.25, "25%"}, {1.0, "100%"}, {0.0, "0%"},
        {0.125, "12%"}, {0.135, "14%"}, {0.145, "14%"}, {0.005, "0%"},
        {0.999, "100%"}, {0.571, "57%"}, {1.5, "150%"}, {-0.2, "-20%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(kit::percentString(c.fraction), c.expected);
    }
}

TEST_F(TextTest, FormatsPercentInTheCurrentLocale) {
    UErrorCode status = U_ZERO_ERROR;
    // The locale changes between calls, so percentString must look it up each time. German puts a
    // no-break space before the sign, and Turkish puts the sign first.
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    EXPECT_EQ(kit::percentString(0.29), "29\u00A0%");
    icu::Locale::setDefault(icu::Locale("tr_TR"), status);
    EXPECT_EQ(kit::percentString(0.5), "%50");
}

} // namespace
