/*
 * Fixes the order, raw texts and display names of the placement, backdrop and camera shape
 * enumerations. Expected lists are compared with what allCases yields, so reordering, renaming or
 * adding a case fails here.
 */
#include "Models/CameraBackdrop.hpp"
#include "Models/CameraPinShape.hpp"
#include "Windows/PinnedWindowPlacement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kestrow;

// Also reads each text back into its value, so every enumeration listed through this helper gets a
// round-trip check. It uses EXPECT because ASSERT macros cannot appear in a function that returns
// a value.
template <typename E>
std::vector<std::string> rawValues() {
    std::vector<std::string> result;
    for (E value : allCases<E>()) {
        result.emplace_back(rawValue(value));
        EXPECT_EQ(fromRawValue<E>(rawValue(value)), value);
    }
    return result;
}

TEST(PinEnumerationTest, CasesInOrderWithTheirRawValues) {
    EXPECT_EQ(rawValues<PinnedWindowPlacement>(),
              (std::vector<std::string>{"topLeft", "topRight", "bottomLeft", "bottomRight"}));
    EXPECT_EQ(rawValues<CameraBackdrop>(), (std::vector<std::string>{"none", "blurred", "midnight", "sunrise"}));
    EXPECT_EQ(rawValues<CameraPinShape>(), (std::vector<std::string>{"circle", "roundedSquare"}));
}

TEST(PinEnumerationTest, UnknownTextsGiveNoValue) {
    // Lookup is exact: wrong case, an inner space or a trailing space is not forgiven.
    for (const char* text : {"", "TopLeft", "top left", "topRight ", "center"}) {
        EXPECT_FALSE(fromRawValue<PinnedWindowPlacement>(text)) << text;
    }
    EXPECT_FALSE(fromRawValue<CameraPinShape>("square"));
    EXPECT_FALSE(fromRawValue<CameraBackdrop>("None"));
}

TEST(PinEnumerationTest, PlacementDisplayNames) {
    std::vector<std::string> names;
    for (auto placement : allCases<PinnedWindowPlacement>()) names.emplace_back(displayName(placement));
    EXPECT_EQ(names, (std::vector<std::string>{"Top Left", "Top Right", "Bottom Left", "Bottom Right"}));
}

} // namespace
