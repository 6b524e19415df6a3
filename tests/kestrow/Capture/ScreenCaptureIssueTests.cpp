/*
 * Checks how capture failures become issues that can be shown to a user, each with a title, a
 * message, a button and sometimes a recovery action. An exception is classified by its error
 * domain and code, and for a stopped stream also by whether screen access is still granted. The
 * resulting issues are values compared by case and payload, and they can themselves be thrown and
 * caught as standard exceptions.
 */
#include "Capture/ScreenCaptureIssue.hpp"

#include "kit/base/Error.hpp"
#include "kit/capture/StreamError.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using kestrow::ScreenCaptureIssue;
using Recovery = ScreenCaptureIssue::RecoveryAction;

// Wraps a code in the stream error domain, in the form in which the classifier receives errors.
// The domain matters, because the same code elsewhere is not recognised.
std::exception_ptr streamError(long code) {
    return std::make_exception_ptr(kit::Error(kit::stream_error::kDomain, code));
}

TEST(ScreenCaptureIssueTest, ClassifiesStreamErrorCodes) {
    namespace se = kit::stream_error;
    // Several codes share one issue where the user can do the same about them. A code without a
    // case of its own, including 0, becomes unexpected and keeps its domain and number as "domain
    // code" for diagnosis.
    struct Case {
        long code;
        ScreenCaptureIssue expected;
    } cases[] = {
        {se::kUserDeclined, ScreenCaptureIssue::permissionDenied()},
        {se::kFailedApplicationConnectionInvalid, ScreenCaptureIssue::sourceUnavailable()},
        {se::kFailedApplicationConnectionInterrupted, ScreenCaptureIssue::sourceUnavailable()},
        {se::kNoWindowList, ScreenCaptureIssue::sourceUnavailable()},
        {se::kNoCaptureSource, ScreenCaptureIssue::sourceUnavailable()},
        {se::kUserStopped, ScreenCaptureIssue::captureEnded()},
        {se::kSystemStoppedStream, ScreenCaptureIssue::captureEnded()},
        {se::kFailedToStart, ScreenCaptureIssue::unexpected("SCStreamErrorDomain -3802")},
        {0, ScreenCaptureIssue::unexpected("SCStreamErrorDomain 0")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenCaptureIssue::fromError(streamError(c.code)), c.expected) << c.code;
    }
}

TEST(ScreenCaptureIssueTest, OtherDomainsAreUnexpectedWithDomainAndCode) {
    EXPECT_EQ(ScreenCaptureIssue::fromError(std::make_exception_ptr(kit::Error("NSCocoaErrorDomain", 4))),
              ScreenCaptureIssue::unexpected("NSCocoaErrorDomain 4"));
    // The stream codes mean nothing outside their own domain.
    EXPECT_EQ(ScreenCaptureIssue::fromError(std::make_exception_ptr(kit::Error("Other", -3801))),
              ScreenCaptureIssue::unexpected("Other -3801"));
    // A plain standard exception has neither domain nor code, so it is reported under the generic
    // domain with code 0. Its own text, "boom", is not part of the payload.
    EXPECT_EQ(ScreenCaptureIssue::fromError(std::make_exception_ptr(std::runtime_error("boom"))),
              ScreenCaptureIssue::unexpected(std::string(kit::kGenericErrorDomain) + " 0"));
}

TEST(ScreenCaptureIssueTest, StoppedStreamWithoutAccessIsPermissionDenied) {
    namespace se = kit::stream_error;
    // Missing access replaces the cause only where it can explain the failure: no capture source
    // and a failed start become permissionDenied. A stream ended by the user or the system stays
    // captureEnded without access, and a declined permission stays permissionDenied even with it.
    struct Case {
        long code;
        bool hasAccess;
        ScreenCaptureIssue expected;
    } cases[] = {
        {se::kNoCaptureSource, true, ScreenCaptureIssue::sourceUnavailable()},
        {se::kNoCaptureSource, false, ScreenCaptureIssue::permissionDenied()},
        {se::kUserStopped, true, ScreenCaptureIssue::captureEnded()},
        {se::kUserStopped, false, ScreenCaptureIssue::captureEnded()},
        {se::kSystemStoppedStream, false, ScreenCaptureIssue::captureEnded()},
        {se::kUserDeclined, true, ScreenCaptureIssue::permissionDenied()},
        {se::kFailedToStart, true, ScreenCaptureIssue::unexpected("SCStreamErrorDomain -3802")},
        {se::kFailedToStart, false, ScreenCaptureIssue::permissionDenied()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenCaptureIssue::stoppedStreamIssue(streamError(c.code), c.hasAccess), c.expected)
            << c.code << (c.hasAccess ? " with access" : " without access");
    }
}

TEST(ScreenCaptureIssueTest, AlertTextsAndRecoveryPerCase) {
    // Issues without a recovery action have a plain "OK" button, while the others name their
    // action on the button. The payload of an unexpected issue is kept out of the message, so the
    // user does not see "-3802".
    struct Case {
        ScreenCaptureIssue issue;
        const char* title;
        std::string message;
        const char* button;
        std::optional<Recovery> recovery;
    } cases[] = {
        {ScreenCaptureIssue::pinLimitReached(4), "Kestrow limit reached.",
         "Kestrow currently supports up to 4 kestrows.", "OK", std::nullopt},
        {ScreenCaptureIssue::savedLayoutSourceUnavailable("Safari"), "Kestrow couldn\u2019t restore this layout item.",
         "Safari was moved, removed, or is no longer available. Choose it again to continue.", "OK", std::nullopt},
        {ScreenCaptureIssue::unexpected("SCStreamErrorDomain -3802"), "Kestrow couldn\u2019t pin this window.",
         "Choose the window again. If the problem continues, quit and reopen Kestrow.", "Choose Again",
         Recovery::chooseAgain},
        {ScreenCaptureIssue::permissionDenied(), "Kestrow needs screen access.",
         "Allow screen access in System Settings \u2192 Privacy & Security \u2192 Screen & System Audio Recording, "
         "then choose the window again.",
         "Open System Settings", Recovery::openSystemSettings},
        {ScreenCaptureIssue::sourceUnavailable(), "Kestrow lost access to this window.",
         "Choose the window again to continue.", "Choose Again", Recovery::chooseAgain},
        {ScreenCaptureIssue::captureEnded(), "Window sharing ended.",
         "Choose the window again whenever you\u2019re ready.", "Choose Again", Recovery::chooseAgain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.issue.title(), c.title);
        // what() returns a C string, so its characters are compared rather than its address.
        EXPECT_STREQ(c.issue.what(), c.title);
        EXPECT_EQ(c.issue.message(), c.message);
        EXPECT_EQ(c.issue.primaryButtonTitle(), c.button);
        EXPECT_EQ(c.issue.recoveryAction(), c.recovery);
    }
    // A second limit shows that the number in the text comes from the payload and is not fixed at
    // 4.
    EXPECT_EQ(ScreenCaptureIssue::pinLimitReached(12).message(), "Kestrow currently supports up to 12 kestrows.");
}

TEST(ScreenCaptureIssueTest, EqualByCaseAndPayload) {
    EXPECT_EQ(ScreenCaptureIssue::sourceUnavailable(), ScreenCaptureIssue::sourceUnavailable());
    // The payload takes part in the comparison, which is what lets the classification tests above
    // check the domain and code text.
    EXPECT_NE(ScreenCaptureIssue::unexpected("a"), ScreenCaptureIssue::unexpected("b"));
    EXPECT_EQ(ScreenCaptureIssue::unexpected("a"), ScreenCaptureIssue::unexpected("a"));
    EXPECT_NE(ScreenCaptureIssue::pinLimitReached(4), ScreenCaptureIssue::pinLimitReached(5));
    // Both hold the same string "a", so only the case can tell them apart.
    EXPECT_NE(ScreenCaptureIssue::savedLayoutSourceUnavailable("a"), ScreenCaptureIssue::unexpected("a"));
    EXPECT_NE(ScreenCaptureIssue::sourceUnavailable(), ScreenCaptureIssue::captureEnded());
}

TEST(ScreenCaptureIssueTest, ThrownAndCaughtAsAnError) {
    try {
        throw ScreenCaptureIssue::pinLimitReached(4);
    } catch (const std::exception& error) {
        const auto* issue = dynamic_cast<const ScreenCaptureIssue*>(&error);
        ASSERT_NE(issue, nullptr);
        // The case is confirmed first because the pointer from getIf is dereferenced on the next
        // line.
        ASSERT_TRUE(issue->is<ScreenCaptureIssue::PinLimitReached>());
        EXPECT_EQ(issue->getIf<ScreenCaptureIssue::PinLimitReached>()->maximum, 4);
        // Success leaves the test from inside the handler, so the failure after the block is not
        // reached.
        return;
    }
    FAIL() << "not caught";
}

} // namespace
