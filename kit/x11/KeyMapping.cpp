/*
 * Translates X keysyms in two independent ways: to a numeric key code through a fixed table, and
 * to the UTF-8 text the key produces. Both are plain lookups without state. The code ignores
 * letter case, while the text keeps it.
 */
#include "kit/x11/KeyMapping.hpp"

#include <array>
#include <utility>

namespace kit::x11 {

namespace {

// Zero can't mark a missing key because it is the code of 'a'; no table entry uses this value.
constexpr std::uint16_t kNoCode = 0xFFFF;

// Codes of the keys by their unshifted keysym (lower-case letters, digits, punctuation).
constexpr std::pair<xcb_keysym_t, std::uint16_t> kCodes[] = {
    {'a', 0},   {'s', 1},   {'d', 2},   {'f', 3},   {'h', 4},   {'g', 5},   {'z', 6},   {'x', 7},   {'c', 8},
    {'v', 9},   {'b', 11},  {'q', 12},  {'w', 13},  {'e', 14},  {'r', 15},  {'y', 16},  {'t', 17},  {'1', 18},
    {'2', 19},  {'3', 20},  {'4', 21},  {'6', 22},  {'5', 23},  {'=', 24},  {'9', 25},  {'7', 26},  {'-', 27},
    {'8', 28},  {'0', 29},  {']', 30},  {'o', 31},  {'u', 32},  {'[', 33},  {'i', 34},  {'p', 35},  {'l', 37},
    {'j', 38},  {'\'', 39}, {'k', 40},  {';', 41},  {'\\', 42}, {',', 43},  {'/', 44},  {'n', 45},  {'m', 46},
    {'.', 47},  {'`', 50},  {' ', 49},
    {0xff0d, 36},  // Return
    {0xff09, 48},  // Tab
    {0xff08, 51},  // BackSpace
    {0xff1b, 53},  // Escape
    {0xffff, 117}, // Delete
    {0xff8d, 76},  // KP_Enter
    {0xff51, 123}, // Left
    {0xff53, 124}, // Right
    {0xff54, 125}, // Down
    {0xff52, 126}, // Up
    {0xff50, 115}, // Home
    {0xff57, 119}, // End
    {0xff55, 116}, // Prior
    {0xff56, 121}, // Next
    {0xffbe, 122}, {0xffbf, 120}, {0xffc0, 99},  {0xffc1, 118}, {0xffc2, 96},  {0xffc3, 97}, // F1–F6
    {0xffc4, 98},  {0xffc5, 100}, {0xffc6, 101}, {0xffc7, 109}, {0xffc8, 103}, {0xffc9, 111}, // F7–F12
    {0xffe1, 56},  {0xffe2, 60},  // Shift
    {0xffe3, 59},  {0xffe4, 62},  // Control
    {0xffe9, 58},  {0xffea, 61},  // Alt
    {0xffeb, 55},  {0xffec, 54},  // Super
    {0xffe5, 57},  // Caps_Lock
    {0xff9f, 117}, // KP_Delete
};

// Appends one code point in the shortest UTF-8 form: 0x20AC takes the three-byte branch and
// becomes E2 82 AC. Values from 0x110000 up append nothing.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::uint16_t keyCodeForKeysym(xcb_keysym_t keysym) {
    // The table holds only lower-case letters, so 'A' (0x41) is shifted to 'a' (0x61). Other
    // shifted symbols aren't folded: '!' has no entry and gives kNoCode.
    if (keysym >= 'A' && keysym <= 'Z') keysym += 'a' - 'A';
    // The first match wins, so a keysym needs a single entry, while several keysyms may share a
    // code, as Delete and KP_Delete do with 117.
    for (const auto& [sym, code] : kCodes) {
        if (sym == keysym) return code;
    }
    return kNoCode;
}

std::string charactersForKeysym(xcb_keysym_t keysym) {
    std::string out;
    // Keysyms in these two ranges equal their Latin-1 code points, so they need no table: 0xe9
    // becomes the bytes C3 A9.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
        appendUtf8(out, keysym);
    } else if ((keysym & 0xff000000) == 0x01000000) {
        appendUtf8(out, keysym & 0x00ffffff);
    } else if (keysym == 0xff0d || keysym == 0xff8d) {
        out = "\r";
    } else if (keysym == 0xff09) {
        out = "\t";
    } else if (keysym == 0xff08) {
        // BackSpace yields the DEL character, not 0x08.
        out = "\x7f";
    } else if (keysym == 0xff1b) {
        out = "\x1b";
    }
    // Still empty for keys that matched no branch, such as arrows, function keys and modifiers.
    return out;
}

} // namespace kit::x11
