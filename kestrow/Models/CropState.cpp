/*
 * Keeps a crop rectangle inside the unit square, moves it, and converts it to and from JSON. The
 * public constructor does the clamping and movedBy goes through it, while fromJson bypasses it
 * with the private tagged constructor.
 */
#include "Models/CropState.hpp"

#include "kit/foundation/JsonDecoding.hpp"

#include <cmath>

namespace kestrow {

namespace {

// NaN passes through (neither bound wins), so movedBy can still fall back to the full crop.
double clamped(double value, double lower, double upper) {
    double atLeast = lower >= value ? lower : value;
    return upper < atLeast ? upper : atLeast;
}

constexpr double kMaxOrigin = 0.99;
constexpr double kMinExtent = 0.01;
constexpr double kFullTolerance = 0.0001;

} // namespace

CropState::CropState(double x, double y, double width, double height) {
    // Returning here leaves the member defaults, which are the full crop.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return;
    x_ = clamped(x, 0, kMaxOrigin);
    y_ = clamped(y, 0, kMaxOrigin);
    // Must follow the origin, since the room left depends on it: x 0.95 with width 0.3 gives width
    // 0.05. The origin limit of 0.99 leaves room for the minimum extent.
    width_ = clamped(width, kMinExtent, 1 - x_);
    height_ = clamped(height, kMinExtent, 1 - y_);
}

bool CropState::isFull() const {
    return std::abs(x_) < kFullTolerance && std::abs(y_) < kFullTolerance && std::abs(width_ - 1) < kFullTolerance &&
           std::abs(height_ - 1) < kFullTolerance;
}

CropState CropState::movedBy(double dx, double dy) const {
    // With width 0.4, x 0.5 moved by 0.3 stops at 0.6.
    double nx = clamped(x_ + dx, 0, 1 - width_);
    double ny = clamped(y_ + dy, 0, 1 - height_);
    return CropState(nx, ny, width_, height_);
}

nlohmann::ordered_json CropState::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["x"] = x_;
    json["y"] = y_;
    json["width"] = width_;
    json["height"] = height_;
    return json;
}

std::optional<CropState> CropState::fromJson(const nlohmann::json& json) {
    return kit::json::decode(json, [](const kit::json::Value& value) {
        return CropState(Unclamped{}, kit::json::requiredNumber(value, "x"), kit::json::requiredNumber(value, "y"),
                         kit::json::requiredNumber(value, "width"), kit::json::requiredNumber(value, "height"));
    });
}

} // namespace kestrow
