#pragma once
// The eight handles of the crop editor: which edges each moves, where it sits on the
// selection, how large its hit target is, its resize cursor and its accessibility name.

#include "kit/app/Cursor.hpp"
#include "kit/base/Geometry.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kestrow {

class CropHandle {
public:
    enum class Case { topLeading, top, topTrailing, leading, trailing, bottomLeading, bottom, bottomTrailing };

    constexpr CropHandle(Case c) : case_(c) {}  // NOLINT: a case is a handle
    static const std::array<CropHandle, 8>& allCases();
    static std::optional<CropHandle> fromRawValue(std::string_view raw);

    Case value() const { return case_; }
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }

    bool movesLeft() const;
    bool movesRight() const;
    bool movesTop() const;
    bool movesBottom() const;

    kit::Point point(const kit::Rect& rect) const;
    kit::Size hitTargetSize(const kit::Rect& rect) const;
    kit::Cursor cursor() const;
    std::string accessibilityName() const;

    bool operator==(const CropHandle&) const = default;

private:
    Case case_;
};

} // namespace kestrow
