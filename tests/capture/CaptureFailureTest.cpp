/*
 * Checks that every CaptureFailure factory produces a stable name and a user-facing message. It
 * also checks that a CaptureError wrapping a failure shows that same message, while errors without
 * a failure show one general hint.
 */
#include <capture/CaptureError.h>
#include <capture/CaptureFailure.h>

#include <gtest/gtest.h>

using namespace Ferrowind;

TEST(CaptureFailureTest, Messages) {
    struct Case {
        CaptureFailure failure;
        std::string_view name;
        std::string message;
    };
    // areaTooSmall names its minimum in both dimensions, for example 64 × 64. A minimum of 1
    // switches to a generic message.
    const Case cases[] = {
        {CaptureFailure::areaTooSmall(64), "areaTooSmall", "Select an area at least 64 \u00D7 64 pixels."},
        {CaptureFailure::areaTooSmall(2), "areaTooSmall", "Select an area at least 2 \u00D7 2 pixels."},
        {CaptureFailure::areaTooSmall(1), "areaTooSmall",
         "The selected area is too small. Select a larger area and try again."},
        {CaptureFailure::displayUnavailable(), "displayUnavailable",
         "The display is no longer available. Try capturing another display."},
        {CaptureFailure::noWindowsAvailable(), "noWindowsAvailable",
         "No windows are available to capture. Open a window and try again."},
        {CaptureFailure::windowUnavailable(), "windowUnavailable",
         "The capture window is no longer available. Choose another window."},
        {CaptureFailure::areaOutsideWindow(), "areaOutsideWindow",
         "Select an area completely inside one window to take a scrolling screenshot."},
        {CaptureFailure::invalidRegion(), "invalidRegion",
         "The selected area is outside the display. Select a new area and try again."},
        {CaptureFailure::imageTooLarge(), "imageTooLarge",
         "The screenshot exceeds the size limit. Try capturing a smaller area."},
        {CaptureFailure::missingImage(), "missingImage",
         "No screenshot was captured. Make sure the selected area is visible and try again."},
        {CaptureFailure::exportFailed(), "exportFailed", "The screenshot could not be exported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.failure.name(), c.name);
        EXPECT_EQ(c.failure.message(), c.message);
        // Wrapping the failure in a CaptureError must not change the message shown.
        EXPECT_EQ(CaptureError(c.failure).message(), c.message);
    }
}

TEST(CaptureFailureTest, OtherErrorsShowTheGeneralHint) {
    // A platform error hides its own text from the user and shows the general hint instead.
    EXPECT_EQ(CaptureError::platform("PipeWire stream error").message(),
              "Keep the capture window visible and try again.");
}
