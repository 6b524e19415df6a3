/*
 * Pins down the fixed tables behind the pin size and global shortcut preferences: order of the
 * cases, raw values, display names and the numbers derived from them. Each test walks allCases
 * beside an expected table and also converts every raw value back to its case.
 */
#include "Managers/GlobalShortcutPreference.hpp"
#include "Managers/PinSizePreference.hpp"

#include <gtest/gtest.h>

namespace {

using namespace kestrow;

TEST(PreferenceEnumerationTest, PinSizes) {
    struct Case {
        const char* raw;
        const char* name;
        double width;
    } expected[] = {{"compact", "Compact", 320}, {"standard", "Standard", 420}, {"large", "Large", 560}};
    const auto& cases = allCases<PinSizePreference>();
    // Must be an ASSERT: the loop indexes expected by the position in cases, so a longer list
    // would read past the end of the table.
    ASSERT_EQ(cases.size(), std::size(expected));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(expected[i].raw);
        EXPECT_EQ(rawValue(cases[i]), expected[i].raw);
        EXPECT_EQ(fromRawValue<PinSizePreference>(expected[i].raw), cases[i]);
        EXPECT_EQ(displayName(cases[i]), expected[i].name);
        EXPECT_EQ(width(cases[i]), expected[i].width);
    }
    // Raw values are matched with their case, so the display name "Standard" does not stand in for
    // "standard".
    EXPECT_FALSE(fromRawValue<PinSizePreference>("Standard"));
}

TEST(PreferenceEnumerationTest, GlobalShortcuts) {
    struct Case {
        const char* raw;
        const char* key;
        const char* symbols;
        const char* name;
        std::uint32_t keyCode;
        // A mask that depends on the modifiers alone: both option-shift rows share 0x0A00 although
        // their key codes are 35 and 37.
        std::uint32_t modifiers;
    } expected[] = {
        {"optionShiftP", "P", "\u2325\u21E7", "\u2325\u21E7P", 35, 0x0A00},
        {"optionShiftL", "L", "\u2325\u21E7", "\u2325\u21E7L", 37, 0x0A00},
        {"controlOptionP", "P", "\u2303\u2325", "\u2303\u2325P", 35, 0x1800},
    };
    const auto& cases = allCases<GlobalShortcutPreference>();
    ASSERT_EQ(cases.size(), std::size(expected));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(expected[i].raw);
        EXPECT_EQ(rawValue(cases[i]), expected[i].raw);
        EXPECT_EQ(fromRawValue<GlobalShortcutPreference>(expected[i].raw), cases[i]);
        EXPECT_EQ(key(cases[i]), expected[i].key);
        EXPECT_EQ(modifierSymbols(cases[i]), expected[i].symbols);
        EXPECT_EQ(displayName(cases[i]), expected[i].name);
        EXPECT_EQ(keyCode(cases[i]), expected[i].keyCode);
        EXPECT_EQ(carbonModifiers(cases[i]), expected[i].modifiers);
    }
}

} // namespace
