/*
 * Parses JSON text and turns parsed values into checked C++ types. parse() reports bad text as
 * none, while the converters throw DecodeError through fail() at the first mismatch. The member
 * functions combine a look-up with a converter, so a required field goes through requiredMember
 * and then, say, number. References returned here point into the value passed in, which must
 * outlive them.
 */
#include "kit/foundation/JsonDecoding.hpp"

#include "kit/foundation/Base64.hpp"

#include <charconv>
#include <cmath>

namespace kit::json {

// Does not return, so code after a call can rely on the condition that was checked.
void fail(std::string reason) { throw DecodeError(std::move(reason)); }

namespace {

// Copying and printing a parsed value recurse once per level, so a deep enough value from
// a corrupt file would overflow the stack; such text is refused before it is parsed.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // Counts open brackets outside strings: {"a":"[["} has depth 1. Mismatched brackets are not
    // judged here; the parser refuses them.
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

std::optional<Value> parse(std::string_view text) {
    if (nestsTooDeep(text)) return std::nullopt;
    auto value = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// Accepts integers as well as fractions; integers beyond 2^53 may be rounded to the nearest
// double.
double number(const Value& value) {
    if (!value.is_number()) fail("expected a number");
    auto result = value.get<double>();
    if (!std::isfinite(result)) fail("number out of range");
    return result;
}

// Accepts whole numbers however they are stored: 3 and 3.0 both give 3, while 3.5 fails.
std::int64_t integer(const Value& value) {
    // The library's is_number_integer() is also true for unsigned values, which need the range
    // check below before the cast.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) fail("integer out of range");
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_float()) {
        auto d = value.get<double>();
        // 2^63 is exactly representable; the range is [-2^63, 2^63).
        constexpr double limit = 9223372036854775808.0;
        // The range test must come before the cast, which is undefined for a double outside the
        // target's range. -2^63 passes and 2^63 does not.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -limit && d < limit) return static_cast<std::int64_t>(d);
        fail("expected an integer");
    }
    fail("expected an integer");
}

bool boolean(const Value& value) {
    if (!value.is_boolean()) fail("expected true or false");
    return value.get<bool>();
}

std::string string(const Value& value) {
    if (!value.is_string()) fail("expected a string");
    return value.get<std::string>();
}

Bytes data(const Value& value) {
    auto bytes = base64Decoded(string(value));
    if (!bytes) fail("expected Base64 data");
    return *bytes;
}

const Value& object(const Value& value) {
    if (!value.is_object()) fail("expected an object");
    return value;
}

const Value::array_t& array(const Value& value) {
    if (!value.is_array()) fail("expected an array");
    return value.get_ref<const Value::array_t&>();
}

Point point(const Value& value) {
    const auto& items = array(value);
    // Elements after the second are ignored.
    if (items.size() < 2) fail("expected [x, y]");
    return Point{number(items[0]), number(items[1])};
}

Rect rect(const Value& value) {
    const auto& items = array(value);
    if (items.size() < 2) fail("expected [[x, y], [width, height]]");
    auto origin = point(items[0]);
    // The size pair has the same form as a point, so x holds the width and y the height. Negative
    // sizes are not refused.
    auto size = point(items[1]);
    return Rect(origin.x, origin.y, size.x, size.y);
}

// Reads an object key as a whole decimal integer with an optional sign. "+5" gives 5 and "-5"
// gives -5; "", "+", "+-5" and " 5" fail. The digit check comes first, so that a failure in
// from_chars can only mean overflow.
std::int64_t integerKey(std::string_view key) {
    auto digits = key;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) fail("expected an integer key");
    for (char c : digits) {
        if (c < '0' || c > '9') fail("expected an integer key");
    }
    // from_chars takes '-' but not '+'.
    if (key.front() == '+') key.remove_prefix(1);
    std::int64_t result = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), result);
    if (ec != std::errc() || end != key.data() + key.size()) fail("integer key out of range");
    return result;
}

// A member that is null fails as missing too, because optionalMember treats it so.
const Value& requiredMember(const Value& value, std::string_view key) {
    const auto* member = optionalMember(value, key);
    if (!member) fail("missing member " + std::string(key));
    return *member;
}

// Returns a pointer into `value`, or null when the key is absent or holds JSON null. A `value`
// that is not an object still throws.
const Value* optionalMember(const Value& value, std::string_view key) {
    const auto& members = object(value);
    auto it = members.find(std::string(key));
    if (it == members.end() || it->is_null()) return nullptr;
    return &*it;
}

double requiredNumber(const Value& o, std::string_view key) { return number(requiredMember(o, key)); }
std::optional<double> optionalNumber(const Value& o, std::string_view key) { return optionalMember(o, key, number); }
std::int64_t requiredInteger(const Value& o, std::string_view key) { return integer(requiredMember(o, key)); }
std::optional<std::int64_t> optionalInteger(const Value& o, std::string_view key) {
    return optionalMember(o, key, integer);
}
bool requiredBool(const Value& o, std::string_view key) { return boolean(requiredMember(o, key)); }
std::optional<bool> optionalBool(const Value& o, std::string_view key) { return optionalMember(o, key, boolean); }
std::string requiredString(const Value& o, std::string_view key) { return string(requiredMember(o, key)); }
std::optional<std::string> optionalString(const Value& o, std::string_view key) {
    return optionalMember(o, key, string);
}
Bytes requiredData(const Value& o, std::string_view key) { return data(requiredMember(o, key)); }
std::optional<Bytes> optionalData(const Value& o, std::string_view key) { return optionalMember(o, key, data); }
const Value::array_t& requiredArray(const Value& o, std::string_view key) { return array(requiredMember(o, key)); }
const Value& requiredObject(const Value& o, std::string_view key) { return object(requiredMember(o, key)); }

} // namespace kit::json
