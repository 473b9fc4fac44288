/*
 * End-to-end checks of still captures on an X server that the fixture provides. Each test shows a
 * test page, so that the expected pixels come from testPageContent cut to the page's viewport. It
 * then takes an area, display or window still through CaptureSession::screenshot and compares it
 * with those pixels after moving to the page's position. Further tests cover a window covered by
 * another one, a window closed before capture, and a grabber given a display that has no server.
 * Captured images are passed to keepForInspection before they are compared.
 */
#include "X11BackendFixture.h"

#include <capture/CaptureSession.h>

#include <QImage>

#include <algorithm>

#include <unistd.h>

namespace Ferrowind::Testing {
namespace {

// Builds a stream configuration in which only the width and height are set, leaving every other
// field at its default.
StreamConfiguration sized(int64_t width, int64_t height) {
    StreamConfiguration configuration;
    configuration.width = width;
    configuration.height = height;
    return configuration;
}

class X11StillTest : public X11BackendFixture {
protected:
    // Expects the grabber to report exactly one display, but returns a default display when the
    // list is missing or empty, so that the test fails on its own checks rather than reading past
    // an empty vector.
    CaptureDisplay onlyDisplay() {
        const auto displays = m_grabber->displays();
        EXPECT_TRUE(displays && displays->size() == 1U);
        return displays && !displays->empty() ? displays->front() : CaptureDisplay{};
    }
};

TEST_F(X11StillTest, TheDisplayIsTheWholeScreenAtItsNativeScale) {
    const CaptureDisplay display = onlyDisplay();
    EXPECT_EQ(display.frame, QRect(QPoint(0, 0), screenSize));
    EXPECT_EQ(display.nativeOrigin, QPoint(0, 0));
    EXPECT_EQ(display.scale, 1);
    // Only requires an ID other than zero; no particular value is expected.
    EXPECT_NE(display.displayID, 0U);
}

TEST_F(X11StillTest, StillsOfAnAreaTheDisplayAndTheWindowShowThePagePixels) {
    const TestPageOptions options{"Still page", 600, 420, 2000, 11, 0};
    auto page = showPage(options);
    ASSERT_TRUE(page);
    const QRect viewport = page->viewportOnScreen();
    // The expected pixels: the page's first viewportHeight rows at its full width, which is what
    // the page shows before any scrolling.
    const QImage top =
        pageImage(testPageContent(options), QRect(0, 0, options.width, options.viewportHeight));
    // getpid() names this test process as the capturing program.
    const CaptureServices services{*m_grabber, *m_windows, getpid()};
    const uint32_t displayID = onlyDisplay().displayID;

    // An area inside the page: its columns 50..549 and rows 30..329.
    const QRect area(viewport.x() + 50, viewport.y() + 30, 500, 300);
    const auto areaImage = CaptureSession::screenshot(services, QRectF(area), displayID);
    ASSERT_TRUE(areaImage) << areaImage.error().message();
    keepForInspection(*areaImage, "area");
    // Area coordinates are screen coordinates, so the matching part of the page is the same 50,30
    // offset taken from the expected image.
    EXPECT_EQ(areaImage->convertToFormat(QImage::Format_RGB32), top.copy(50, 30, 500, 300));
    // The spare byte is 0xff, as RGB32 requires; drawn with alpha, a 0 there would be transparent.
    ASSERT_EQ(areaImage->format(), QImage::Format_RGB32);
    // Counts the pixels in the area whose alpha byte is not 255; the expected count is zero.
    int transparent = 0;
    for (int y = 0; y < areaImage->height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(areaImage->constScanLine(y));
        transparent += static_cast<int>(
            std::count_if(row, row + areaImage->width(), [](QRgb pixel) { return qAlpha(pixel) != 255; }));
    }
    EXPECT_EQ(transparent, 0);

    const auto displayImage =
        CaptureSession::screenshot(services, QRectF(QRect(QPoint(0, 0), screenSize)), displayID);
    ASSERT_TRUE(displayImage) << displayImage.error().message();
    keepForInspection(*displayImage, "display");
    EXPECT_EQ(displayImage->size(), screenSize);
    // A full-screen still holds the page at its viewport rectangle on screen.
    EXPECT_EQ(displayImage->copy(viewport).convertToFormat(QImage::Format_RGB32), top);

    const auto windowImage = CaptureSession::screenshot(services, page->windowID());
    ASSERT_TRUE(windowImage) << windowImage.error().message();
    keepForInspection(*windowImage, "window");
    const auto listed = m_windows->window(page->windowID());
    ASSERT_TRUE(listed);
    EXPECT_EQ(windowImage->size(), listed->bounds.size());
    // A window still starts at the window's listed bounds, so the viewport is shifted by minus
    // their top-left corner. For example, with bounds at (100, 80) and the viewport at (101, 110),
    // the page is cut from (1, 30).
    EXPECT_EQ(windowImage->copy(viewport.translated(-listed->bounds.topLeft()))
                  .convertToFormat(QImage::Format_RGB32),
              top);
}

TEST_F(X11StillTest, AWindowStillIgnoresWhatCoversIt) {
    const TestPageOptions options{"Covered page", 600, 420, 2000, 12, 0};
    auto page = showPage(options);
    ASSERT_TRUE(page);
    const QRect viewport = page->viewportOnScreen();
    // The covering terminal overlaps the middle of the viewport, 300 by 200 pixels from offset
    // (100, 50), yet the window still must still equal the uncovered page.
    showTerminal("Cover", QRect(viewport.x() + 100, viewport.y() + 50, 300, 200));
    const auto listed = m_windows->window(page->windowID());
    ASSERT_TRUE(listed);

    const auto windowImage = CaptureSession::screenshot({*m_grabber, *m_windows, getpid()}, page->windowID());
    ASSERT_TRUE(windowImage) << windowImage.error().message();
    keepForInspection(*windowImage, "window");
    const QImage top =
        pageImage(testPageContent(options), QRect(0, 0, options.width, options.viewportHeight));
    EXPECT_EQ(windowImage->copy(viewport.translated(-listed->bounds.topLeft()))
                  .convertToFormat(QImage::Format_RGB32),
              top);
}

TEST_F(X11StillTest, AWindowThatIsGoneFailsClearly) {
    auto page = showPage({"Gone", 300, 200, 600, 13, 0});
    ASSERT_TRUE(page);
    const WindowID window = page->windowID();
    // The window is closed before capture, so the grabber's direct window capture must fail with
    // windowUnavailable instead of returning an image.
    page->close();
    const auto image = m_grabber->captureWindowImage(window, sized(300, 200));
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error(), CaptureError(CaptureFailure::windowUnavailable()));
}

TEST(X11GrabberWithoutDisplayTest, AClosedOrMissingDisplayFailsWithoutCrashing) {
    // Built without the fixture, on a display name that the test assumes has no server. Listing
    // displays, making a stream and capturing a window must each return an error.
    X11ScreenGrabber grabber(":9998");
    EXPECT_FALSE(grabber.displays());
    EXPECT_FALSE(grabber.makeStream({}, sized(64, 64)));
    EXPECT_FALSE(grabber.captureWindowImage(1, sized(64, 64)));
}

} // namespace
} // namespace Ferrowind::Testing
