/*
 * Pins down how a crop, held as an origin and size in fractions of a unit square, is clamped,
 * moved, compared and stored. Values passed to the constructor are forced into range, and movedBy
 * shifts the origin without changing the size. JSON is the exception: fromJson keeps the numbers
 * it reads, so a loaded crop can hold values the constructor would never produce.
 */
#include "Models/CropState.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kestrow::CropState;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Values {
    double x, y, width, height;
};

// Compares with a tolerance of four units in the last place, because sums such as 0.1 + 0.2 do not
// give exactly the double written as 0.3.
void expectCrop(const CropState& crop, Values expected) {
    EXPECT_DOUBLE_EQ(crop.x(), expected.x);
    EXPECT_DOUBLE_EQ(crop.y(), expected.y);
    EXPECT_DOUBLE_EQ(crop.width(), expected.width);
    EXPECT_DOUBLE_EQ(crop.height(), expected.height);
}

TEST(CropStateTest, ConstructorClampsIntoTheUnitSquare) {
    // The origin is limited to 0 to 0.99 first, then the size to between 0.01 and the room left.
    // So x 0.995 becomes 0.99 and width 0.5 is cut to 1 - 0.99. That is written as a subtraction
    // because its rounded result lies five units in the last place from 0.01, one more than the
    // comparison allows.
    struct Case {
        const char* name;
        Values input;
        Values expected;
    } cases[] = {
        {"inside stays", {0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3, 0.4}},
        {"origin past 0.99 leaves the minimum width", {0.995, 0, 0.5, 1}, {0.99, 0, 1 - 0.99, 1}},
        {"negative origin becomes 0", {-0.3, -2, 0.5, 0.5}, {0, 0, 0.5, 0.5}},
        {"size beyond the far edge is cut", {0.25, 0.5, 1, 1}, {0.25, 0.5, 0.75, 0.5}},
        {"tiny and negative sizes become 0.01", {0, 0, 0.001, -1}, {0, 0, 0.01, 0.01}},
        {"origin 1 keeps a sliver", {1, 1, 1, 1}, {0.99, 0.99, 1 - 0.99, 1 - 0.99}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectCrop(CropState(c.input.x, c.input.y, c.input.width, c.input.height), c.expected);
    }
}

TEST(CropStateTest, AnyNonFiniteInputGivesTheFullCrop) {
    // One NaN or infinity discards all four values. An infinite width is not cut at the far edge
    // as a merely large one would be.
    Values inputs[] = {
        {kNaN, 0, 1, 1}, {0, kNaN, 1, 1}, {0, 0, kNaN, 1}, {0, 0, 1, kNaN},
        {kInf, 0, 0.5, 0.5}, {0, -kInf, 0.5, 0.5}, {0.1, 0.1, kInf, 0.5}, {0.1, 0.1, 0.5, -kInf},
    };
    for (const auto& v : inputs) {
        EXPECT_EQ(CropState(v.x, v.y, v.width, v.height), CropState::full());
    }
    expectCrop(CropState::full(), {0, 0, 1, 1});
    EXPECT_EQ(CropState(), CropState::full());
}

TEST(CropStateTest, MovedByKeepsTheSizeAndStopsAtTheEdges) {
    struct Case {
        const char* name;
        Values start;
        double dx, dy;
        Values expected;
    } cases[] = {
        {"free move", {0.1, 0.1, 0.5, 0.5}, 0.2, 0.1, {0.3, 0.2, 0.5, 0.5}},
        {"stops at the right edge", {0.4, 0, 0.5, 1}, 0.3, 0, {0.5, 0, 0.5, 1}},
        {"stops at the left edge", {0.4, 0, 0.5, 1}, -1, 0, {0, 0, 0.5, 1}},
        {"stops at the bottom edge", {0, 0.2, 1, 0.6}, 0, 5, {0, 0.4, 1, 0.6}},
        {"infinite delta goes to the far edge", {0.1, 0.1, 0.25, 0.25}, kInf, -kInf, {0.75, 0, 0.25, 0.25}},
        {"NaN delta gives the full crop", {0.1, 0.1, 0.25, 0.25}, kNaN, 0, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CropState start(c.start.x, c.start.y, c.start.width, c.start.height);
        expectCrop(start.movedBy(c.dx, c.dy), c.expected);
    }
}

TEST(CropStateTest, IsFullAllowsATenThousandthOfSlack) {
    // The values pass through the constructor first. In the third row y 0.00009 leaves room for a
    // height of 0.99991, still within 0.0001 of 1. In the fourth, x 0.0002 is already too far from
    // 0.
    struct Case {
        Values crop;
        bool isFull;
    } cases[] = {
        {{0, 0, 1, 1}, true},
        {{0.00005, 0, 0.99995, 1}, true},
        {{0, 0.00009, 1, 0.99995}, true},
        {{0.0002, 0, 1, 1}, false},
        {{0, 0, 0.9998, 1}, false},
        {{0, 0, 1, 0.5}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CropState(c.crop.x, c.crop.y, c.crop.width, c.crop.height).isFull(), c.isFull)
            << c.crop.x << " " << c.crop.y << " " << c.crop.width << " " << c.crop.height;
    }
}

TEST(CropStateTest, EqualityIsExact) {
    EXPECT_EQ(CropState(0.1, 0.2, 0.3, 0.4), CropState(0.1, 0.2, 0.3, 0.4));
    // This crop passes isFull but does not equal full(), so code that wants the slack has to call
    // isFull.
    EXPECT_NE(CropState(0.00005, 0, 0.99995, 1), CropState::full());
}

TEST(CropStateTest, StoredFormIsWrittenInOrderAndReadBackWithoutClamping) {
    CropState crop(0.125, 0.25, 0.5, 0.75);
    // A plain nlohmann::json object sorts its keys and would write height first, so this order
    // needs an ordered one. The numbers are exact binary fractions, which keeps the text short and
    // predictable.
    EXPECT_EQ(crop.toJson().dump(), R"({"x":0.125,"y":0.25,"width":0.5,"height":0.75})");
    EXPECT_EQ(CropState::fromJson(nlohmann::json::parse(crop.toJson().dump())), crop);

    // Key order and unknown keys do not matter when reading. The constructor would have turned
    // these numbers into 0.99, 0, 0.01 and 1.
    auto outside = CropState::fromJson(nlohmann::json::parse(R"({"height":2,"width":-1,"y":0,"x":1.5,"extra":true})"));
    ASSERT_TRUE(outside);
    expectCrop(*outside, {1.5, 0, -1, 2});
}

TEST(CropStateTest, StoredFormNeedsAllFourNumbers) {
    // A missing key, null, a numeric string and a boolean are each refused without conversion, and
    // so is an array holding the four numbers in the right order. Refusal is an empty result, not
    // an exception.
    const char* unreadable[] = {
        R"({"x":0,"y":0,"width":1})",
        R"({"x":0,"y":0,"width":1,"height":null})",
        R"({"x":0,"y":0,"width":1,"height":"1"})",
        R"({"x":0,"y":0,"width":1,"height":true})",
        R"([0,0,1,1])",
        R"(1)",
    };
    for (const char* text : unreadable) {
        EXPECT_FALSE(CropState::fromJson(nlohmann::json::parse(text))) << text;
    }
}

} // namespace
