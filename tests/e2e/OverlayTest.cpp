/*
 * Runs the capture driver against a 640 × 480 view of a 3000-row synthetic page on a private 1280
 * × 800 X server. It plays the user with xdotool and compares each written preview with the page
 * pixels expected from the same options. Each test first needs the driver's platform report: any
 * report other than "x11 capture" skips the test. It then waits for the reported phase and for the
 * overlay's dimming on screen before it drags or presses keys.
 */
#include "OverlayDriver.h"
#include "TestPageWindow.h"
#include "WaitUntil.h"
#include "XServerSession.h"

#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <sstream>

namespace Ferrowind::Testing {
namespace {

using namespace std::chrono_literals;

/// A test page on a private X server, and the driver's files.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto session = XServerSession::start(QSize(1280, 800));
        ASSERT_TRUE(session) << session.error();
        m_session = std::move(*session);
        m_options.width = 640;
        m_options.viewportHeight = 480;
        m_options.pageHeight = 3000;
        // m_content is computed from these options below, so they must be set first; the seed
        // fixes the page's pixels.
        m_options.seed = 11;
        auto page = TestPageWindow::launch(*m_session, m_options);
        ASSERT_TRUE(page) << page.error();
        m_page.emplace(std::move(*page));
        m_content = testPageContent(m_options);
        ASSERT_TRUE(m_folder.isValid());
    }

    /// Starts the driver; false (and the test skipped) when this display cannot be captured.
    bool startDriver(const std::string& command) {
        // Emplacing replaces any driver started earlier in the same test.
        m_driver.emplace(*m_session, m_folder, command);
        if (!m_driver->started()) {
            ADD_FAILURE() << "the driver did not start";
            return false;
        }
        const auto platform = m_driver->expect("platform");
        if (!platform) {
            ADD_FAILURE() << "no platform report";
            return false;
        }
        // A report such as "x11 nocapture" returns false. A later call in a test that already
        // passed this check asserts true instead of skipping.
        return *platform == "x11 capture";
    }

    /// Waits until the selection overlay covers the screen: a light pixel of the page shows dimmed.
    void waitForOverlay() {
        int column = 0;
        // Dimming shows only as a drop from a light value, so this scans the page's first row for
        // a pixel whose first byte is at least 128. It stops at the last column if none is found.
        while (column + 1 < m_options.width && m_content.bytes[static_cast<size_t>(column) * 4] < 128) {
            ++column;
        }
        const QRect probe(m_page->viewportOnScreen().topLeft() + QPoint(column, 0), QSize(1, 1));
        const uint8_t light = m_content.bytes[static_cast<size_t>(column) * 4];
        EXPECT_TRUE(waitUntil(
            [&] {
                // The probe is the matching pixel of the view's top row; any drop below the page's
                // own value counts as the overlay.
                const PixelFrame shown = m_session->grab(probe);
                return !shown.bytes.empty() && shown.bytes[0] < light;
            },
            5s))
            << "the overlay did not show";
    }

    /// What the screen shows in a rectangle, as an image.
    QImage screen(const QRect& rect) const {
        const PixelFrame shown = m_session->grab(rect);
        // The grab already starts at rect's corner, so the whole grab is taken from origin (0,0).
        return pageArea(shown, QRect(QPoint(0, 0), rect.size()));
    }

    std::unique_ptr<XServerSession> m_session;
    TestPageOptions m_options;
    std::optional<TestPageWindow> m_page;
    PixelFrame m_content;
    QTemporaryDir m_folder;
    std::optional<OverlayDriver> m_driver;
};

TEST_F(OverlayTest, AStillAreaDrawnOnTheOverlayIsCapturedWithoutTheOverlayAndRepeatedAfterARestart) {
    if (!startDriver("still")) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    ASSERT_TRUE(m_driver->expect("phase selecting")) << m_driver->lines();
    waitForOverlay();
    const QPoint viewport = m_page->viewportOnScreen().topLeft();
    // Dragging from (40,30) to (340,230) within the view selects 300 × 200 page pixels starting at
    // (40,30).
    dragArea(*m_session, viewport + QPoint(40, 30), viewport + QPoint(340, 230));
    runTool(*m_session, {"xdotool", "key", "Return"});
    const auto size = m_driver->expect("preview");
    ASSERT_TRUE(size) << m_driver->lines();
    EXPECT_EQ(*size, "300 200");
    EXPECT_EQ(rgba(m_driver->preview()), pageArea(m_content, QRect(40, 30, 300, 200)));

    // A new process repeats the area on what the page shows now, without an overlay.
    runTool(*m_session, {"xdotool", "mousemove", std::to_string(viewport.x() + 300),
                         std::to_string(viewport.y() + 200), "click", "5"});
    // The one wheel notch above scrolls the page by 60 rows, so the repeated area reads page rows
    // from 90 instead of 30.
    ASSERT_TRUE(startDriver("repeat"));
    ASSERT_TRUE(m_driver->expect("preview")) << m_driver->lines();
    EXPECT_EQ(rgba(m_driver->preview()), pageArea(m_content, QRect(40, 90, 300, 200)));
}

TEST_F(OverlayTest, EscapeCancelsTheSelection) {
    if (!startDriver("scrolling")) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    ASSERT_TRUE(m_driver->expect("phase selecting")) << m_driver->lines();
    waitForOverlay();
    const QPoint viewport = m_page->viewportOnScreen().topLeft();
    dragArea(*m_session, viewport + QPoint(40, 30), viewport + QPoint(340, 230));
    runTool(*m_session, {"xdotool", "key", "Escape"});
    // Escape during selection must end in idle without any alert among the reports read so far.
    ASSERT_TRUE(m_driver->expect("idle")) << m_driver->lines();
    EXPECT_EQ(m_driver->lines().find("alert"), std::string::npos) << m_driver->lines();
}

TEST_F(OverlayTest, AScrollingCaptureStartedOnTheOverlayStitchesWhatIsScrolledByHand) {
    if (!startDriver("scrolling")) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    ASSERT_TRUE(m_driver->expect("phase selecting")) << m_driver->lines();
    waitForOverlay();
    const QRect viewport = m_page->viewportOnScreen();
    const QRect area(viewport.topLeft() + QPoint(60, 40), QSize(400, 300));
    dragArea(*m_session, area.topLeft(), area.topLeft() + QPoint(area.width(), area.height()));
    runTool(*m_session, {"xdotool", "key", "Return"});
    ASSERT_TRUE(m_driver->expect("phase capturing")) << m_driver->lines();
    // The shelf report comes before the finish report and is skipped here.
    const auto finish = m_driver->expect("finish");
    ASSERT_TRUE(finish) << m_driver->lines();

    // The outline and the shelf stay outside the area.
    std::this_thread::sleep_for(500ms);
    // Half a second later, the screen inside the area still equals the page, so nothing drawn
    // during capture covers it.
    EXPECT_EQ(screen(area), pageArea(m_content, QRect(60, 40, 400, 300)));
    const QPoint centre = area.center();
    for (int notch = 0; notch < 4; ++notch) {
        // Each notch scrolls with the pointer at the area's centre, with a pause after it.
        runTool(*m_session, {"xdotool", "mousemove", std::to_string(centre.x()), std::to_string(centre.y()),
                             "click", "5"});
        std::this_thread::sleep_for(300ms);
    }
    std::istringstream at(*finish);
    int x = 0;
    int y = 0;
    // The finish button's centre is read in root pixels, so it can be clicked directly.
    at >> x >> y;
    runTool(*m_session, {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    const auto size = m_driver->expect("preview");
    ASSERT_TRUE(size) << m_driver->lines();
    EXPECT_EQ(*size, "400 540"); // four notches of 60 rows below the first 300
    // The stitched preview is page rows 40 through 579 at columns 60 through 459.
    EXPECT_EQ(rgba(m_driver->preview()), pageArea(m_content, QRect(60, 40, 400, 540)));
}

} // namespace
} // namespace Ferrowind::Testing
