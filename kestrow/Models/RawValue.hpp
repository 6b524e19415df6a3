#pragma once
// Enumerations persisted as text: each one lists its cases in `RawValueCases<E>` and
// names them with `rawValue(E)`; building from a text that names no case yields nothing.

#include <optional>
#include <string_view>

namespace kestrow {

template <typename E>
struct RawValueCases;  // specialised next to each enumeration: `static constexpr std::array<E, N> all`

template <typename E>
constexpr const auto& allCases() {
    return RawValueCases<E>::all;
}

template <typename E>
std::optional<E> fromRawValue(std::string_view raw) {
    for (E value : RawValueCases<E>::all) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

} // namespace kestrow
