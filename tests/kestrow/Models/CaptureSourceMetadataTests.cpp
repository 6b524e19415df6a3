/*
 * Checks how capture metadata is derived from a content filter, how a display name is picked from
 * two optional texts, and how equality and the kind helpers behave. The filter tests build sample
 * windows, wrap them in a kit::ContentFilter, construct CaptureSourceMetadata from it and compare
 * the result with a value built field by field. They depend on a process-wide switch in
 * kit::ProcessInfo that decides whether a filter's windows are reported, so the fixture puts it
 * back after each test.
 */
#include "Models/CaptureSourceMetadata.hpp"

#include "kit/foundation/ProcessInfo.hpp"

#include <gtest/gtest.h>

namespace {

using kestrow::CaptureSourceMetadata;
using Kind = CaptureSourceMetadata::Kind;

class CaptureSourceMetadataTest : public ::testing::Test {
protected:
    // Runs after a failed test too, so a switch left off cannot leak into a later test and strip
    // the names and IDs it expects.
    void TearDown() override { kit::ProcessInfo::setContentFilterReportsIncludedWindows(true); }

    // A missing application name means no owner at all, and so no process ID in the metadata. A
    // present name gives an owner with process 4321.
    static kit::ShareableWindow window(std::optional<std::string> title, std::optional<std::string> application) {
        kit::ShareableWindow w;
        w.windowID = 77;
        w.title = std::move(title);
        w.frame = {10, 20, 640, 480};
        if (application) w.owningApplication = kit::RunningApplicationInfo{4321, *application, "org.example.app"};
        return w;
    }
};

TEST_F(CaptureSourceMetadataTest, DisplayNameJoinsOrPicksTheNames) {
    using Text = std::optional<std::string>;
    struct Case {
        const char* name;
        Text application;
        Text title;
        std::string expected;
    } cases[] = {
        {"both differ", "Notes", "Groceries", "Notes \u2014 Groceries"},
        {"equal ignoring case", "Safari", "SAFARI", "Safari"},
        {"equal ignoring case beyond ASCII", "\u00DCbersicht", "\u00FCBERSICHT", "\u00DCbersicht"},
        {"only the application", "Notes", std::nullopt, "Notes"},
        {"empty application, a title", "", "Groceries", "Groceries"},
        {"absent application, empty title", std::nullopt, "", "Pinned Window"},
        {"neither", std::nullopt, std::nullopt, "Pinned Window"},
        {"not trimmed here", " Notes", "Notes", " Notes \u2014 Notes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaptureSourceMetadata::displayNameFor(c.application, c.title), c.expected) << c.name;
    }
}

TEST_F(CaptureSourceMetadataTest, FilterGivesTheFirstWindowWithTrimmedNames) {
    auto first = window("\n  Groceries \t", "  Notes\n");
    auto second = window("Other", "Other");
    second.windowID = 99;
    // The filter's 800 by 600 rectangle differs on purpose from the windows' 640 by 480 frames.
    // The expected size shows that the rectangle is used, and that the 2 beside it does not
    // multiply it. Window 99 must leave no trace.
    auto filter = kit::ContentFilter::make(kit::ContentFilterStyle::window, {0, 0, 800, 600}, 2, {first, second});

    CaptureSourceMetadata metadata(*filter);
    EXPECT_EQ(metadata, CaptureSourceMetadata(Kind::window, "Notes \u2014 Groceries", {800, 600}, 77u, 4321));
}

TEST_F(CaptureSourceMetadataTest, FilterWithoutOwnerOrTitleOrWindows) {
    auto noOwner = kit::ContentFilter::forWindow(window("Report", std::nullopt));
    EXPECT_EQ(CaptureSourceMetadata(*noOwner), CaptureSourceMetadata(Kind::window, "Report", {640, 480}, 77u));

    auto untitled = kit::ContentFilter::forWindow(window(std::nullopt, "Finder"));
    EXPECT_EQ(CaptureSourceMetadata(*untitled), CaptureSourceMetadata(Kind::window, "Finder", {640, 480}, 77u, 4321));

    // With no windows to read, the name falls back to "Pinned Window" and both IDs stay empty,
    // while the size still comes from the rectangle. The kind is window even though the filter has
    // the display style.
    auto empty = kit::ContentFilter::make(kit::ContentFilterStyle::display, {0, 0, 1440, 900}, 1, {});
    EXPECT_EQ(CaptureSourceMetadata(*empty), CaptureSourceMetadata(Kind::window, "Pinned Window", {1440, 900}));
}

TEST_F(CaptureSourceMetadataTest, WithoutReportedWindowsOnlyTheSizeIsTaken) {
    // Turned off before the filter is made. The window still has a title and an owner, so the
    // fallback name below can come only from the switch.
    kit::ProcessInfo::setContentFilterReportsIncludedWindows(false);
    auto filter = kit::ContentFilter::forWindow(window("Groceries", "Notes"));
    CaptureSourceMetadata metadata(*filter);
    EXPECT_EQ(metadata, CaptureSourceMetadata(Kind::window, "Pinned Window", {640, 480}));
    EXPECT_FALSE(metadata.windowID);
    EXPECT_FALSE(metadata.processID);
}

TEST_F(CaptureSourceMetadataTest, EqualityComparesEveryField) {
    // Each inequality below changes one field, so a comparison that forgot a field fails on that
    // field's line. The name "a" against "A" shows that equality respects case, unlike the
    // matching in displayNameFor.
    CaptureSourceMetadata base(Kind::window, "A", {1, 2}, 3u, 4);
    EXPECT_EQ(base, CaptureSourceMetadata(Kind::window, "A", {1, 2}, 3u, 4));
    EXPECT_NE(base, CaptureSourceMetadata(Kind::url, "A", {1, 2}, 3u, 4));
    EXPECT_NE(base, CaptureSourceMetadata(Kind::window, "a", {1, 2}, 3u, 4));
    EXPECT_NE(base, CaptureSourceMetadata(Kind::window, "A", {1, 3}, 3u, 4));
    EXPECT_NE(base, CaptureSourceMetadata(Kind::window, "A", {1, 2}, std::nullopt, 4));
    EXPECT_NE(base, CaptureSourceMetadata(Kind::window, "A", {1, 2}, 3u, std::nullopt));
    EXPECT_EQ(CaptureSourceMetadata(Kind::file, "A", {1, 2}), CaptureSourceMetadata(Kind::file, "A", {1, 2}));
}

TEST_F(CaptureSourceMetadataTest, KindProperties) {
    struct Case {
        Kind kind;
        const char* raw;
        bool windowOnly;
        const char* systemImage;
    } cases[] = {
        {Kind::window, "window", true, "macwindow"},
        {Kind::url, "url", false, "link"},
        {Kind::file, "file", false, "doc"},
        {Kind::camera, "camera", false, "video"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(kestrow::rawValue(c.kind), c.raw);
        EXPECT_EQ(kestrow::fromRawValue<Kind>(c.raw), c.kind);
        EXPECT_EQ(kestrow::supportsCropping(c.kind), c.windowOnly);
        EXPECT_EQ(kestrow::isWindowCapture(c.kind), c.windowOnly);
        EXPECT_EQ(kestrow::systemImage(c.kind), c.systemImage);
    }
    // Raw values are matched exactly: a capital letter or an empty text gives no kind, not a
    // default one.
    EXPECT_FALSE(kestrow::fromRawValue<Kind>("Window"));
    EXPECT_FALSE(kestrow::fromRawValue<Kind>(""));
}

} // namespace
