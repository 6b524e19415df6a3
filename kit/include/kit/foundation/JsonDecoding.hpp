#pragma once
// Strict decoding of stored JSON records. A record decoder is a plain function from a
// json::Value to its type, written with the readers below. A reader that meets a missing
// required member or a value of the wrong JSON type throws DecodeError, and decode() turns
// that into "unreadable" (none), so one wrong value anywhere makes the whole record
// unreadable. Call the readers only inside decode() (or decodeText(), decodeData()):
// nothing throws out of those.
//
//   std::optional<Crop> crop = json::decodeData(bytes, [](const json::Value& v) {
//       return Crop{json::requiredNumber(v, "x"), json::requiredNumber(v, "y"), ...};
//   });
//
// Members are matched by exact name and other members are ignored. When a key appears
// twice in an object, the last one counts.

#include "kit/base/Geometry.hpp"
#include "kit/foundation/UserDefaults.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kit::json {

using Value = nlohmann::json;

class DecodeError : public std::exception {
public:
    explicit DecodeError(std::string reason) : reason_(std::move(reason)) {}
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string reason_;
};

// For decoders with rules of their own (a raw value no case has, a number out of range).
[[noreturn]] void fail(std::string reason);

// UTF-8 JSON text, any value at the top; none when the text is no JSON (ill-formed UTF-8
// included) or nests arrays and objects more than kMaxDepth deep. Never throws.
inline constexpr int kMaxDepth = 512;
std::optional<Value> parse(std::string_view text);

// Runs `decoder` on a value; none when it threw DecodeError (or a JSON library error, from
// a decoder that used the value directly).
template <class F>
auto decode(const Value& value, F&& decoder) -> std::optional<std::decay_t<std::invoke_result_t<F, const Value&>>> {
    try {
        return std::forward<F>(decoder)(value);
    } catch (const DecodeError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Parses and decodes; none when the text is no JSON or the decoder threw DecodeError.
template <class F>
auto decodeText(std::string_view text, F&& decoder) -> std::optional<std::decay_t<std::invoke_result_t<F, const Value&>>> {
    auto value = parse(text);
    if (!value) return std::nullopt;
    return decode(*value, std::forward<F>(decoder));
}

// The bytes of a data value in the defaults, as UTF-8 JSON text.
template <class F>
auto decodeData(const Bytes& data, F&& decoder) -> std::optional<std::decay_t<std::invoke_result_t<F, const Value&>>> {
    return decodeText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                  std::forward<F>(decoder));
}

// ---- Values ----

// Any JSON number, as a double.
double number(const Value& value);
// A number with no fraction that fits in 64 bits: 2 and 2.0 and 1e2 read, 2.5 does not.
std::int64_t integer(const Value& value);
// Only JSON true and false.
bool boolean(const Value& value);
std::string string(const Value& value);
// Bytes from strict Base64 text (Base64.hpp).
Bytes data(const Value& value);
// The value itself, when it is a JSON object.
const Value& object(const Value& value);
const Value::array_t& array(const Value& value);
// [x, y]; further elements are ignored.
Point point(const Value& value);
// [[x, y], [width, height]].
Rect rect(const Value& value);

// A text that `fromRawValue` (text -> std::optional<T>) knows; any other text fails.
template <class F>
auto rawValue(const Value& value, F&& fromRawValue) {
    auto result = std::forward<F>(fromRawValue)(std::string_view(string(value)));
    if (!result) fail("unknown raw value");
    return *result;
}

// Every element through `element`.
template <class F>
auto arrayOf(const Value& value, F&& element) {
    std::vector<std::decay_t<std::invoke_result_t<F&, const Value&>>> result;
    for (const auto& item : array(value)) result.push_back(element(item));
    return result;
}

// An object key as a signed decimal integer: an optional '+' or '-' and digits, leading
// zeros allowed ("0", "-1", "+2", "007"); anything else ("x", "1.0", " 1", "", "1e2") or a
// number beyond 64 bits fails.
std::int64_t integerKey(std::string_view key);

// An object whose keys are integers (integerKey), each value through `element`. Keys that
// name the same integer ("1" and "01") keep one of their values.
template <class F>
auto integerKeyedMap(const Value& value, F&& element) {
    std::map<std::int64_t, std::decay_t<std::invoke_result_t<F&, const Value&>>> result;
    for (const auto& [key, item] : object(value).items()) result.insert_or_assign(integerKey(key), element(item));
    return result;
}

// ---- Members of an object ----

// A required member: fails when `object` is no object, or the member is missing or null.
const Value& requiredMember(const Value& object, std::string_view key);
// An optional member: nullptr when missing or null; fails when `object` is no object.
const Value* optionalMember(const Value& object, std::string_view key);

template <class F>
auto requiredMember(const Value& object, std::string_view key, F&& decoder) {
    return std::forward<F>(decoder)(requiredMember(object, key));
}

template <class F>
auto optionalMember(const Value& object, std::string_view key, F&& decoder)
    -> std::optional<std::decay_t<std::invoke_result_t<F, const Value&>>> {
    const auto* member = optionalMember(object, key);
    if (!member) return std::nullopt;
    return std::forward<F>(decoder)(*member);
}

double requiredNumber(const Value& object, std::string_view key);
std::optional<double> optionalNumber(const Value& object, std::string_view key);
std::int64_t requiredInteger(const Value& object, std::string_view key);
std::optional<std::int64_t> optionalInteger(const Value& object, std::string_view key);
bool requiredBool(const Value& object, std::string_view key);
std::optional<bool> optionalBool(const Value& object, std::string_view key);
std::string requiredString(const Value& object, std::string_view key);
std::optional<std::string> optionalString(const Value& object, std::string_view key);
Bytes requiredData(const Value& object, std::string_view key);
std::optional<Bytes> optionalData(const Value& object, std::string_view key);
const Value::array_t& requiredArray(const Value& object, std::string_view key);
const Value& requiredObject(const Value& object, std::string_view key);

} // namespace kit::json
