#pragma once
// The edges of a pin a manual resize drags; top and bottom are the pin's visual ones.

#include <cstdint>

namespace kestrow {

struct PinnedResizeEdges {
    std::uint8_t rawValue = 0;

    static constexpr PinnedResizeEdges left() { return {1}; }
    static constexpr PinnedResizeEdges right() { return {2}; }
    static constexpr PinnedResizeEdges top() { return {4}; }
    static constexpr PinnedResizeEdges bottom() { return {8}; }

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(PinnedResizeEdges e) const { return (rawValue & e.rawValue) == e.rawValue; }
    constexpr void insert(PinnedResizeEdges e) { rawValue = static_cast<std::uint8_t>(rawValue | e.rawValue); }
    constexpr PinnedResizeEdges operator|(PinnedResizeEdges e) const {
        return {static_cast<std::uint8_t>(rawValue | e.rawValue)};
    }
    bool operator==(const PinnedResizeEdges&) const = default;
};

} // namespace kestrow
