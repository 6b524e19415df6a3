/*
 * Derives a handle's behaviour from its case alone. The four edge tests are the base: the handle's
 * position follows from them, and the crop resize asks them which edges to shift. Sizes and
 * cursors are chosen by case, and the raw name serves as identity and as the root of the spoken
 * name.
 */
#include "Windows/CropHandle.hpp"

#include <algorithm>

namespace kestrow {

// Built once on first use and shared by reference. A new case must be added here as well as in the
// switches, or the editor will not draw it.
const std::array<CropHandle, 8>& CropHandle::allCases() {
    static const std::array<CropHandle, 8> all{Case::topLeading, Case::top,           Case::topTrailing, Case::leading,
                                               Case::trailing,   Case::bottomLeading, Case::bottom,      Case::bottomTrailing};
    return all;
}

std::string_view CropHandle::rawValue() const {
    switch (case_) {
    case Case::topLeading: return "topLeading";
    case Case::top: return "top";
    case Case::topTrailing: return "topTrailing";
    case Case::leading: return "leading";
    case Case::trailing: return "trailing";
    case Case::bottomLeading: return "bottomLeading";
    case Case::bottom: return "bottom";
    case Case::bottomTrailing: return "bottomTrailing";
    }
    // Reached only if the stored value is none of the listed cases.
    return "top";
}

// Compares exactly, including letter case, so "topLeading" is found while "TopLeading" or an empty
// string gives nullopt.
std::optional<CropHandle> CropHandle::fromRawValue(std::string_view raw) {
    for (auto h : allCases())
        if (h.rawValue() == raw) return h;
    return std::nullopt;
}

// No case moves both left and right, or both top and bottom. A corner moves one of each, and a
// side handle moves a single edge.
bool CropHandle::movesLeft() const {
    return case_ == Case::topLeading || case_ == Case::leading || case_ == Case::bottomLeading;
}
bool CropHandle::movesRight() const {
    return case_ == Case::topTrailing || case_ == Case::trailing || case_ == Case::bottomTrailing;
}
bool CropHandle::movesTop() const { return case_ == Case::topLeading || case_ == Case::top || case_ == Case::topTrailing; }
bool CropHandle::movesBottom() const {
    return case_ == Case::bottomLeading || case_ == Case::bottom || case_ == Case::bottomTrailing;
}

// An axis the handle does not move falls to the middle: top gives midX and minY. The top is at
// minY, so y grows downwards here.
kit::Point CropHandle::point(const kit::Rect& rect) const {
    double x = movesLeft() ? rect.minX() : movesRight() ? rect.maxX() : rect.midX();
    double y = movesTop() ? rect.minY() : movesBottom() ? rect.maxY() : rect.midY();
    return {x, y};
}

// Corner targets are 40 square and centred on their corner, so each covers 20 along a side. Taking
// 40 off the side makes the targets meet: 200 wide leaves 160. Short sides stop at 28, so 50 wide
// gives 28 instead of 10, and the targets then overlap.
kit::Size CropHandle::hitTargetSize(const kit::Rect& rect) const {
    switch (case_) {
    case Case::top:
    case Case::bottom: return {std::max(rect.width() - 40, 28.0), 28};
    case Case::leading:
    case Case::trailing: return {28, std::max(rect.height() - 40, 28.0)};
    default: return {40, 40};
    }
}

kit::Cursor CropHandle::cursor() const {
    using P = kit::Cursor::FramePosition;
    switch (case_) {
    case Case::topLeading: return kit::Cursor::frameResize(P::topLeft);
    case Case::top: return kit::Cursor::frameResize(P::top);
    case Case::topTrailing: return kit::Cursor::frameResize(P::topRight);
    case Case::leading: return kit::Cursor::frameResize(P::left);
    case Case::trailing: return kit::Cursor::frameResize(P::right);
    case Case::bottomLeading: return kit::Cursor::frameResize(P::bottomLeft);
    case Case::bottom: return kit::Cursor::frameResize(P::bottom);
    case Case::bottomTrailing: return kit::Cursor::frameResize(P::bottomRight);
    }
    return kit::Cursor::arrow();
}

namespace {
// The search goes on after the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, as it would match at every position and the loop
// would not end.
std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}
} // namespace

// For example, "bottomTrailing" becomes "bottom right", then "Bottom right crop handle".
std::string CropHandle::accessibilityName() const {
    std::string name(rawValue());
    name = replaceAll(name, "Leading", " left");
    name = replaceAll(name, "Trailing", " right");
    name = replaceAll(name, "top", "Top");
    name = replaceAll(name, "bottom", "Bottom");
    return name + " crop handle";
}

} // namespace kestrow
