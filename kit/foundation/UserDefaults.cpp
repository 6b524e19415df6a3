/*
 * Implements the typed getters and setters of UserDefaults on top of lookup() and store(), which
 * the storage classes supply. A getter fetches the value once and converts it from whichever type
 * was stored; where no conversion applies it returns zero, false or none. Text is read with ASCII
 * rules and from_chars, so the locale does not affect the result. Setters keep the type they are
 * given, and conversion happens only on reading.
 */
#include "kit/foundation/UserDefaults.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

namespace kit {

namespace {

constexpr std::string_view kAsciiSpace = " \t\n\v\f\r";

std::string_view trimmedAscii(std::string_view text) {
    auto first = text.find_first_not_of(kAsciiSpace);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(kAsciiSpace);
    return text.substr(first, last - first + 1);
}

// from_chars takes no leading '+'; strip one so "+2" reads like "2".
std::string_view withoutPlus(std::string_view text) {
    // "+-2" and "++2" keep their plus so that from_chars refuses them; stripping it would turn
    // "+-2" into a valid -2.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

// The whole trimmed text must be one integer in range: " +12 " gives 12, while "12abc", "1.5" and
// "" give none.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = withoutPlus(trimmedAscii(text));
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<double> parseDouble(std::string_view text) {
    text = withoutPlus(trimmedAscii(text));
    if (text.empty()) return std::nullopt;
    // Only plain decimal numbers: from_chars would also take "inf" and "nan".
    auto body = text.front() == '-' ? text.substr(1) : text;
    // The first character after an optional minus must be a digit or a point, so ".5" and "-2e3"
    // pass and "-inf" does not.
    if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters and values out of range, such as "1e400", give none.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Drops the fraction toward zero, so -3.9 gives -3. NaN and out-of-range values are handled before
// the cast, for which they would be undefined.
std::int64_t truncated(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Gives the shortest text that reads back as the same double: 0.1 gives "0.1" and 3.0 gives "3".
std::string decimalText(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return {};
    return std::string(buffer, end);
}

// Changes only A to Z, so other bytes must match exactly.
bool equalsAsciiIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// The exact parse comes first because a double cannot hold each large integer: 9007199254740993
// would lose its last digit. Text such as "3.9" or "1e3" then goes through double and gives 3 or
// 1000, and "9223372036854775808" saturates at the largest integer.
std::int64_t integerOfText(const std::string& text) {
    if (auto exact = parseInteger(text)) return *exact;
    if (auto number = parseDouble(text)) return truncated(*number);
    return 0;
}

} // namespace

std::optional<DefaultsValue> UserDefaults::object(const std::string& key) const { return lookup(key); }

// An absent key, text that is no number, and types without a numeric form all read as 0, so
// object() is needed to tell them from a stored 0.
double UserDefaults::doubleValue(const std::string& key) const {
    auto value = lookup(key);
    if (!value) return 0;
    return std::visit(Overloaded{
                          [](double d) { return d; },
                          [](std::int64_t i) { return static_cast<double>(i); },
                          [](bool b) { return b ? 1.0 : 0.0; },
                          [](const std::string& s) { return parseDouble(s).value_or(0.0); },
                          [](const auto&) { return 0.0; },
                      },
                      *value);
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    auto value = lookup(key);
    if (!value) return std::nullopt;
    // For a bool the generic lambda is an exact match and wins over the numeric ones, so a stored
    // bool gives none and not "1". Bytes and OtherValue also give none.
    return std::visit(Overloaded{
                          [](double d) -> std::optional<std::string> { return decimalText(d); },
                          [](std::int64_t i) -> std::optional<std::string> { return std::to_string(i); },
                          [](const std::string& s) -> std::optional<std::string> { return s; },
                          [](const auto&) -> std::optional<std::string> { return std::nullopt; },
                      },
                      *value);
}

// Numbers are true when not zero, except NaN, which is false. Text is true for "yes" or "true" in
// any case, or when its integer part is not zero. So the text "0.5" is false although the stored
// double 0.5 is true.
bool UserDefaults::boolValue(const std::string& key) const {
    auto value = lookup(key);
    if (!value) return false;
    return std::visit(Overloaded{
                          [](double d) { return !std::isnan(d) && d != 0; },
                          [](std::int64_t i) { return i != 0; },
                          [](bool b) { return b; },
                          [](const std::string& s) {
                              auto word = trimmedAscii(s);
                              if (equalsAsciiIgnoringCase(word, "yes") || equalsAsciiIgnoringCase(word, "true")) {
                                  return true;
                              }
                              return integerOfText(s) != 0;
                          },
                          [](const auto&) { return false; },
                      },
                      *value);
}

// Doubles are truncated and saturate at the integer limits. Text follows integerOfText, so "yes"
// gives 0 here although boolValue reads it as true.
std::int64_t UserDefaults::integer(const std::string& key) const {
    auto value = lookup(key);
    if (!value) return 0;
    return std::visit(Overloaded{
                          [](double d) { return truncated(d); },
                          [](std::int64_t i) { return i; },
                          [](bool b) { return std::int64_t{b ? 1 : 0}; },
                          [](const std::string& s) { return integerOfText(s); },
                          [](const auto&) { return std::int64_t{0}; },
                      },
                      *value);
}

// Only stored bytes count: Base64 text saved as a string is not decoded and gives none.
std::optional<Bytes> UserDefaults::data(const std::string& key) const {
    auto value = lookup(key);
    if (!value) return std::nullopt;
    if (auto* bytes = std::get_if<Bytes>(&*value)) return *bytes;
    return std::nullopt;
}

void UserDefaults::setDouble(double value, const std::string& key) { store(key, DefaultsValue{value}); }
void UserDefaults::setInteger(std::int64_t value, const std::string& key) { store(key, DefaultsValue{value}); }
void UserDefaults::setBool(bool value, const std::string& key) { store(key, DefaultsValue{value}); }
void UserDefaults::setString(const std::string& value, const std::string& key) { store(key, DefaultsValue{value}); }
void UserDefaults::setData(const Bytes& value, const std::string& key) { store(key, DefaultsValue{value}); }
void UserDefaults::setObject(const DefaultsValue& value, const std::string& key) { store(key, value); }
// None tells store() to remove the key, after which the getters give their absent-key results.
void UserDefaults::removeObject(const std::string& key) { store(key, std::nullopt); }

} // namespace kit
