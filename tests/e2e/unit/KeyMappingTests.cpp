/*
 * Checks the two lookups from X keysyms, key code and text, against one table, so a key's code and
 * its characters are tested together.
 */
#include "kit/x11/KeyMapping.hpp"

#include <gtest/gtest.h>

namespace {

TEST(KeyMapping, KeysymsGiveTheKitsKeyCodesAndCharacters) {
    struct Case {
        const char* name;
        xcb_keysym_t keysym;
        std::uint16_t code;
        std::string characters;
    };
    // A key without a code gives 0xFFFF but can still have text: 0x010020ac is 0x01000000 plus the
    // code point U+20AC, which becomes three UTF-8 bytes. Arrows have a code and no text.
    const Case cases[] = {
        {"p", 'p', 35, "p"},
        {"shifted L", 'L', 37, "L"},
        {"digit", '1', 18, "1"},
        {"space", ' ', 49, " "},
        {"return", 0xff0d, 36, "\r"},
        {"escape", 0xff1b, 53, "\x1b"},
        {"backspace deletes backwards", 0xff08, 51, "\x7f"},
        {"tab", 0xff09, 48, "\t"},
        {"left arrow", 0xff51, 123, ""},
        {"up arrow", 0xff52, 126, ""},
        {"Latin-1 letter", 0xe9, 0xFFFF, "\xc3\xa9"},
        {"Unicode keysym", 0x010020ac, 0xFFFF, "\xe2\x82\xac"},
        {"unknown function key", 0xff13, 0xFFFF, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::x11::keyCodeForKeysym(c.keysym), c.code);
        EXPECT_EQ(kit::x11::charactersForKeysym(c.keysym), c.characters);
    }
}

} // namespace
