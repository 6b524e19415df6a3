/*
 * Checks the crop arithmetic with fixed numbers and no view. Crops are fractions of the source
 * from 0 to 1, while drags and rectangles are in points, so the tests follow the conversion both
 * ways: fitting a source into bounds, scaling a crop into it, and turning drag distances back into
 * fractions. They also set the limits, namely a smallest size of 0.01, the source's edges and what
 * happens with an empty source. A last table lists where each handle sits, how large its target is
 * and which name and cursor it has.
 */
#include "Windows/CropGeometry.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace kestrow {
namespace {

using kit::Rect;
using kit::Size;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expectCrop(const CropState& c, double x, double y, double w, double h, const char* name) {
    EXPECT_NEAR(c.x(), x, 1e-9) << name;
    EXPECT_NEAR(c.y(), y, 1e-9) << name;
    EXPECT_NEAR(c.width(), w, 1e-9) << name;
    EXPECT_NEAR(c.height(), h, 1e-9) << name;
}

// The smaller of the two scales is used and the rest is split evenly. For 1600 × 900 in 400 × 300
// the scales are 0.25 and 0.333, so the source is 400 × 225 and starts at y (300 - 225) / 2 =
// 37.5. A source or bounds without a positive size gives the bounds back unchanged.
TEST(CropGeometryTest, SourceRectFitsTheSourceCentred) {
    struct Case {
        const char* name;
        Rect bounds;
        Size source;
        Rect expected;
    } cases[] = {
        {"wide source letterboxed", {0, 0, 400, 300}, {1600, 900}, {0, 37.5, 400, 225}},
        {"square source pillarboxed", {0, 0, 400, 200}, {1000, 1000}, {100, 0, 200, 200}},
        {"equal aspect gives the bounds", {10, 20, 160, 90}, {1600, 900}, {10, 20, 160, 90}},
        {"zero source width", {0, 0, 400, 300}, {0, 900}, {0, 0, 400, 300}},
        {"negative source", {0, 0, 400, 300}, {-5, 900}, {0, 0, 400, 300}},
        {"empty bounds", {0, 0, 0, 300}, {16, 9}, {0, 0, 0, 300}},
    };
    for (auto& c : cases) EXPECT_EQ(CropGeometry::sourceRect(c.bounds, c.source), c.expected) << c.name;
    Rect nanBounds(kNaN, 0, 400, 300);
    Rect r = CropGeometry::sourceRect(nanBounds, {16, 9});
    // NaN is not equal to itself, so the origin needs isnan where the size can be compared as
    // usual.
    EXPECT_TRUE(std::isnan(r.origin.x));
    EXPECT_EQ(r.size, (Size{400, 300}));
}

TEST(CropGeometryTest, SelectionRectScalesTheCropIntoTheSource) {
    // x = 100 + 0.25 * 400 = 200, y = 50 + 0.5 * 200 = 150, width 0.5 * 400 = 200, height 0.25 *
    // 200 = 50.
    EXPECT_EQ(CropGeometry::selectionRect(CropState(0.25, 0.5, 0.5, 0.25), {100, 50, 400, 200}), Rect(200, 150, 200, 50));
}

TEST(CropGeometryTest, ResizeByEachHandle) {
    // A source of 200 × 100 makes a drag of (20, 10) equal to 0.1 in both directions.
    Rect source(0, 0, 200, 100);
    struct Case {
        const char* name;
        CropState crop;
        CropHandle handle;
        // In points. A side handle uses only the part across its edge, so the top handle ignores
        // the 30 sideways.
        Size translation;
        // The opposite edge stays where it was. Dragging the leading edge of x 0.2, width 0.3 far
        // right keeps the right edge at 0.5 and stops at the smallest width: x = 0.5 - 0.01 =
        // 0.49.
        double x, y, w, h;
    } cases[] = {
        {"top leading inwards", CropState::full(), CropHandle::Case::topLeading, {20, 10}, 0.1, 0.1, 0.9, 0.9},
        {"top moves only the top", CropState(0.2, 0.2, 0.5, 0.5), CropHandle::Case::top, {30, 10}, 0.2, 0.3, 0.5, 0.4},
        {"top trailing", CropState(0.2, 0.2, 0.5, 0.5), CropHandle::Case::topTrailing, {20, -10}, 0.2, 0.1, 0.6, 0.6},
        {"leading stops short of the right edge", CropState(0.2, 0, 0.3, 1), CropHandle::Case::leading, {1000, 0}, 0.49, 0, 0.01, 1},
        {"trailing stops at the source edge", CropState(0.2, 0, 0.3, 1), CropHandle::Case::trailing, {1000, 0}, 0.2, 0, 0.8, 1},
        {"top stops at the source edge", CropState(0, 0.5, 1, 0.5), CropHandle::Case::top, {0, -1000}, 0, 0, 1, 1},
        {"bottom leading", CropState(0.2, 0.2, 0.5, 0.5), CropHandle::Case::bottomLeading, {-20, 10}, 0.1, 0.2, 0.6, 0.6},
        {"bottom stops above the top edge", CropState(0, 0.2, 1, 0.5), CropHandle::Case::bottom, {0, -1000}, 0, 0.2, 1, 0.01},
        {"bottom trailing", CropState(0, 0, 0.5, 0.5), CropHandle::Case::bottomTrailing, {40, 20}, 0, 0, 0.7, 0.7},
    };
    for (auto& c : cases) expectCrop(CropGeometry::resized(c.crop, c.handle, c.translation, source), c.x, c.y, c.w, c.h, c.name);
}

TEST(CropGeometryTest, MovesStayInsideTheSource) {
    Rect source(0, 0, 200, 100);
    // Half the width leaves x free between 0 and 1 - 0.5 = 0.5. A drag of 20 points adds 20 / 200
    // = 0.1, giving 0.35. The full height leaves no room to move vertically.
    CropState half(0.25, 0, 0.5, 1);
    expectCrop(CropGeometry::moved(half, {-10000, 0}, source), 0, 0, 0.5, 1, "far left");
    expectCrop(CropGeometry::moved(half, {10000, 0}, source), 0.5, 0, 0.5, 1, "far right");
    expectCrop(CropGeometry::moved(half, {20, 0}, source), 0.35, 0, 0.5, 1, "a little");
}

TEST(CropGeometryTest, ZeroWidthSourceLeavesTheCropUnchanged) {
    CropState crop(0.1, 0.1, 0.5, 0.5);
    // A width of 0 cannot turn points into fractions. The crop comes back untouched even for the
    // top handle, which needs only the height.
    Rect flat(0, 0, 0, 100);
    EXPECT_EQ(CropGeometry::moved(crop, {10, 10}, flat), crop);
    EXPECT_EQ(CropGeometry::resized(crop, CropHandle::Case::top, {10, 10}, flat), crop);
}

TEST(CropHandleTest, PropertiesOfEveryHandle) {
    // Corner targets are 40 × 40. Side targets are 28 thick and 40 shorter than their edge, so
    // they leave room for the corners: 200 - 40 = 160 along the top and 300 - 40 = 260 along the
    // sides.
    Rect sel(100, 50, 200, 300);
    struct Case {
        const char* raw;
        kit::Point point;
        Size target;
        const char* name;
        kit::Cursor::FramePosition cursor;
    } cases[] = {
        {"topLeading", {100, 50}, {40, 40}, "Top left crop handle", kit::Cursor::FramePosition::topLeft},
        {"top", {200, 50}, {160, 28}, "Top crop handle", kit::Cursor::FramePosition::top},
        {"topTrailing", {300, 50}, {40, 40}, "Top right crop handle", kit::Cursor::FramePosition::topRight},
        {"leading", {100, 200}, {28, 260}, "leading crop handle", kit::Cursor::FramePosition::left},
        {"trailing", {300, 200}, {28, 260}, "trailing crop handle", kit::Cursor::FramePosition::right},
        {"bottomLeading", {100, 350}, {40, 40}, "Bottom left crop handle", kit::Cursor::FramePosition::bottomLeft},
        {"bottom", {200, 350}, {160, 28}, "Bottom crop handle", kit::Cursor::FramePosition::bottom},
        {"bottomTrailing", {300, 350}, {40, 40}, "Bottom right crop handle", kit::Cursor::FramePosition::bottomRight},
    };
    // The loop below indexes the table and allCases with the same number, so the count is settled
    // first. The order of the cases is part of what is tested.
    ASSERT_EQ(CropHandle::allCases().size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto& c = cases[i];
        auto h = CropHandle::fromRawValue(c.raw);
        ASSERT_TRUE(h) << c.raw;
        EXPECT_EQ(CropHandle::allCases()[i], *h) << c.raw;
        EXPECT_EQ(h->point(sel), c.point) << c.raw;
        EXPECT_EQ(h->hitTargetSize(sel), c.target) << c.raw;
        EXPECT_EQ(h->accessibilityName(), c.name) << c.raw;
        EXPECT_EQ(h->cursor(), kit::Cursor::frameResize(c.cursor)) << c.raw;
    }
    // Raw values are matched exactly, including upper and lower case. An unknown one gives no
    // handle.
    EXPECT_FALSE(CropHandle::fromRawValue("Top"));
    // 30 - 40 would be negative, so the length never goes below the thickness of 28.
    EXPECT_EQ(CropHandle(CropHandle::Case::leading).hitTargetSize({0, 0, 30, 30}), (Size{28, 28}));
}

} // namespace
} // namespace kestrow
