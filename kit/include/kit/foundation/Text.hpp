#pragma once
// Unicode text helpers on UTF-8 strings (through ICU).

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// Removes white space and newlines (the Unicode White_Space set) from both ends.
std::string trimmingWhitespaceAndNewlines(std::string_view text);
// Equal after Unicode case folding.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// The first `count` user-perceived characters (extended grapheme clusters).
std::string prefixOfCharacters(std::string_view text, std::size_t count);
std::size_t characterCount(std::string_view text);
// A fraction as a whole percent in the current locale ("29%" for 0.29), rounding half to even.
std::string percentString(double fraction);

} // namespace kit
