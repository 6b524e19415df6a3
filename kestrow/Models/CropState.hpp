#pragma once
// The visible part of a pin's source in unit fractions, origin at the top left, y downwards.
// Every crop built here stays inside the unit square and is at least 0.01 wide and high; only
// a stored crop is read back exactly as it was written.

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrow {

class CropState {
public:
    // The whole source.
    constexpr CropState() = default;
    // Clamps into the unit square; any non-finite input gives the whole source.
    CropState(double x, double y, double width, double height);

    static constexpr CropState full() { return CropState(); }

    double x() const { return x_; }
    double y() const { return y_; }
    double width() const { return width_; }
    double height() const { return height_; }

    bool isFull() const;
    // Keeps the size and moves the origin by unit fractions, stopping at the edges.
    CropState movedBy(double dx, double dy) const;

    // {"x", "y", "width", "height"}, in that order.
    nlohmann::ordered_json toJson() const;
    // Needs all four numbers; the values are kept exactly as stored, without clamping.
    static std::optional<CropState> fromJson(const nlohmann::json& json);

    bool operator==(const CropState&) const = default;

private:
    struct Unclamped {};
    constexpr CropState(Unclamped, double x, double y, double width, double height)
        : x_(x), y_(y), width_(width), height_(height) {}

    double x_ = 0;
    double y_ = 0;
    double width_ = 1;
    double height_ = 1;
};

} // namespace kestrow
