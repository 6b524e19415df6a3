#pragma once
// A random (version 4) universally unique identifier, compared by value. Its text form
// is the standard one: upper-case hexadecimal in groups of 8-4-4-4-12.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kit {

class Uuid {
public:
    // A fresh random identifier.
    Uuid();
    static std::optional<Uuid> fromString(std::string_view text);

    std::string uuidString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    auto operator<=>(const Uuid&) const = default;
    bool operator==(const Uuid&) const = default;

private:
    explicit Uuid(std::array<std::uint8_t, 16> bytes) : bytes_(bytes) {}
    std::array<std::uint8_t, 16> bytes_{};
};

std::ostream& operator<<(std::ostream&, const Uuid&);

} // namespace kit

template <>
struct std::hash<kit::Uuid> {
    std::size_t operator()(const kit::Uuid& u) const noexcept;
};
