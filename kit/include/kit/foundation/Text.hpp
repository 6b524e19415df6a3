#pragma once
// Unicode text helpers on UTF-8 strings (through ICU). Ill-formed bytes count as U+FFFD
// and are kept as they are.

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// Removes the Unicode White_Space characters from both ends: spaces of every width (U+00A0,
// U+3000 …), tabs and the newlines (U+000A … U+000D, U+0085, U+2028, U+2029). Characters
// that only look empty, such as U+200B, stay.
std::string trimmingWhitespaceAndNewlines(std::string_view text);
// Equal after full Unicode case folding ("Straße" equals "STRASSE"); canonically equivalent
// forms (a composed "é" and e + U+0301) are equal too.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// The first `count` user-perceived characters (extended grapheme clusters).
std::string prefixOfCharacters(std::string_view text, std::size_t count);
std::size_t characterCount(std::string_view text);
// A fraction as a whole percent in the current locale ("29%" for 0.29 in English), rounding
// half to even (0.125 gives "12%", 0.135 gives "14%").
std::string percentString(double fraction);

} // namespace kit
