#pragma once
// The user-defaults store: property-list values under text keys, with the readings and
// conversions the application relies on. Two stores share one interface: one in memory
// (tests) and one persisted to a file (FileDefaults.hpp).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit {

using Bytes = std::vector<std::uint8_t>;

// A value of a type the readings do not convert (an array, a dictionary, a date…).
struct OtherValue {
    std::string description;
    bool operator==(const OtherValue&) const = default;
};

using DefaultsValue = std::variant<double, std::int64_t, bool, std::string, Bytes, OtherValue>;

class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The stored value, if any, whatever its type.
    std::optional<DefaultsValue> object(const std::string& key) const;
    // A number as a double (a Boolean as 0 / 1). A text is read as a decimal number: white
    // space around it is allowed, the rest must be the whole number ("0.5", "-2", "1e3",
    // "+.5"); "inf", "nan", hexadecimal, "3 cm" or a number too large for a double read 0, as
    // do bytes, other values and an absent key.
    double doubleValue(const std::string& key) const;
    // A text when a text is stored; an integer or a double reads as its decimal text ("3",
    // "0.25"). Booleans, bytes, other values and an absent key read as none.
    std::optional<std::string> string(const std::string& key) const;
    // true for a true Boolean; a number that is not zero (NaN reads false); a text that is
    // "yes" or "true" in any letter case, or whose integer reading is not zero ("1", "-3",
    // "2.5"). Everything else, an absent key included, is false ("no", "y", "on", "0.5").
    bool boolValue(const std::string& key) const;
    // An integer: a double truncated towards zero (saturated at the integer limits, NaN 0),
    // a Boolean as 0 / 1, a text read as an integer when it is one ("-12") and otherwise as
    // its double reading truncated ("2.9" gives 2). Anything else, an absent key included, 0.
    std::int64_t integer(const std::string& key) const;
    // Bytes only when bytes are stored.
    std::optional<Bytes> data(const std::string& key) const;

    void setDouble(double value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setString(const std::string& value, const std::string& key);
    void setData(const Bytes& value, const std::string& key);
    void setObject(const DefaultsValue& value, const std::string& key);
    void removeObject(const std::string& key);

    // Every stored value (tests, persistence).
    virtual std::map<std::string, DefaultsValue> snapshot() const = 0;

protected:
    virtual std::optional<DefaultsValue> lookup(const std::string& key) const = 0;
    virtual void store(const std::string& key, std::optional<DefaultsValue> value) = 0;
};

// In memory, with a log of writes so a test can tell that nothing was written.
class MemoryDefaults final : public UserDefaults {
public:
    MemoryDefaults() = default;
    explicit MemoryDefaults(std::map<std::string, DefaultsValue> values) : values_(std::move(values)) {}

    std::map<std::string, DefaultsValue> snapshot() const override { return values_; }
    // One entry per write or removal, in order: the key and the value written (none for a removal).
    const std::vector<std::pair<std::string, std::optional<DefaultsValue>>>& writes() const { return writes_; }

protected:
    std::optional<DefaultsValue> lookup(const std::string& key) const override;
    void store(const std::string& key, std::optional<DefaultsValue> value) override;

private:
    std::map<std::string, DefaultsValue> values_;
    std::vector<std::pair<std::string, std::optional<DefaultsValue>>> writes_;
};

} // namespace kit
