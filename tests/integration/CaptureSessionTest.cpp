/*
 * Integration tests of `CaptureSession` on a simulated desktop of two screens. They cover the size
 * limits of configurations and how a selected area maps to source rectangle and pixels on scaled
 * screens. They also cover stills and window lists that leave out this program's windows, and
 * scrolling captures that stitch frames, split into parts, survive covering or moving, and report
 * a platform stop. A screen grabber and a window list share one `SimDesktop` through
 * `CaptureServices`. Scrolling tests advance the desktop's clock by one frame interval and wait
 * for the session to accept the frame before reading the progress reports the sink wrote.
 */
#include <capture/CaptureSession.h>
#include <platform/sim/SimDesktop.h>
#include <platform/sim/SimFrameStream.h>
#include <platform/sim/SimScreenGrabber.h>
#include <platform/sim/SimWindowList.h>
#include <support/CaptureTestSupport.h>
#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>

using namespace Ferrowind;
using namespace Ferrowind::Testing;
using namespace std::chrono_literals;

namespace {

// The process ID given to the services as this program's own; windows of this process are left out
// of stills and of the window list.
constexpr int64_t ownProcess = 4242;
constexpr WindowID browser = 7;
constexpr int browserWidth = 600;
constexpr int browserHeight = 500;
const QRect browserBounds(100, 100, browserWidth, browserHeight);

/// A desktop of two screens (the second at scale 2) with a browser whose page is 4000 rows tall.
class CaptureSessionTest : public ::testing::Test {
protected:
    // Screen 2 starts at x 1920 with scale 2; the browser, of process 100, lies wholly on screen
    // 1.
    CaptureSessionTest() {
        m_desktop.addScreen({1, QRect(0, 0, 1920, 1080), 1, QPoint(0, 0)});
        m_desktop.addScreen({2, QRect(1920, 0, 1280, 800), 2, QPoint(1920, 0)});
        m_desktop.addWindow(window(browser, 100, browserBounds, m_page));
    }

    // Application name and title are derived from the ID, e.g. "App 7" and "Window 7".
    static SimWindow window(WindowID id, int64_t process, QRect bounds, PixelFrame content) {
        SimWindow window;
        window.windowID = id;
        window.processID = process;
        window.applicationName = "App " + QString::number(id);
        window.title = "Window " + QString::number(id);
        window.bounds = bounds;
        window.content = std::move(content);
        return window;
    }

    /// The browser's page as a scrolling area at (left, top) of the window shows it after `scrolled` rows.
    QImage pageArea(int left, int top, int width, int64_t rows) const {
        // Takes `rows` rows of the page from `top`, then `width` columns from `left`. An area at
        // (120, 150) in the browser at (100, 100) starts 20 columns and 50 rows in, hence
        // `pageArea(20, 50, …)`.
        return imageOf(cutFrame(m_page, top, rows)).copy(left, 0, width, static_cast<int>(rows));
    }

    // Always captures on display 1 and targets the browser. The handlers record every report and
    // the stop text. `shouldIngest` follows `m_targetVisible`, so a test can mark the window
    // covered. Parts are written under the temporary folder. A failed start is reported and gives
    // null.
    std::unique_ptr<CaptureSession> startScrolling(const QRectF& area, ScrollDirection direction,
                                                   int64_t partHeightLimit = Stitcher::maximumPartHeight) {
        FrameSink::Handlers handlers;
        handlers.shouldIngest = [this] { return m_targetVisible.load(); };
        handlers.onUpdate = [this](const CaptureProgress& progress) { m_reports.push_back(progress); };
        handlers.onStop = [this](const CaptureError& error) { m_stopText = error.explained(); };
        FrameSink::Options options;
        options.partHeightLimit = partHeightLimit;
        options.partDirectoryParent = m_temporary.path();
        auto session =
            CaptureSession::start(m_services, area, 1, browser, direction, std::move(handlers), options);
        EXPECT_TRUE(session.hasValue()) << (session ? "" : session.error().message());
        return session ? std::move(*session) : nullptr;
    }

    /// One frame interval later, after the sink has handled what arrived.
    void nextFrame(CaptureSession& session) {
        // Blocking on `hasAcceptedFrame()` makes the sink's writes to `m_reports` visible before
        // the test reads them.
        m_desktop.advance(CaptureSession::minimumFrameInterval);
        session.hasAcceptedFrame().get();
    }

    // As wide as the browser and 4000 rows tall, far taller than the 500-row window, so there is
    // room to scroll.
    const PixelFrame m_page = makePage(browserWidth, 4000, 11);
    SimDesktop m_desktop;
    SimScreenGrabber m_grabber{m_desktop};
    SimWindowList m_windows{m_desktop};
    CaptureServices m_services{m_grabber, m_windows, ownProcess};
    QTemporaryDir m_temporary;
    // Atomic because `shouldIngest` reads it on the sink's queue while the test writes it.
    std::atomic<bool> m_targetVisible = true;
    std::vector<CaptureProgress> m_reports; // written on the sink's queue, read after waiting for it
    std::string m_stopText;
};

} // namespace

TEST_F(CaptureSessionTest, SizeLimitsOfScrollingAndStillCaptures) {
    struct Case {
        int64_t width;
        int64_t height;
        bool streaming;
        std::optional<std::string> failure;
    };
    // Scrolling needs at least 64 columns and refuses 4000 × 4001 and 8193 columns. A still
    // accepts 4000 × 4001 and 8192 × 4096 but not 8192 × 4097, and a width of 0 is too small.
    const Case cases[] = {
        {63, 200, true, "Select an area at least 64 \u00D7 64 pixels."},
        {64, 64, true, std::nullopt},
        {4000, 4001, true, "The screenshot exceeds the size limit. Try capturing a smaller area."},
        {4000, 4001, false, std::nullopt},
        {8193, 100, true, "The screenshot exceeds the size limit. Try capturing a smaller area."},
        {0, 10, false, "The selected area is too small. Select a larger area and try again."},
        {8192, 4096, false, std::nullopt},
        {8192, 4097, false, "The screenshot exceeds the size limit. Try capturing a smaller area."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                     (c.streaming ? " scrolling" : ""));
        const auto configuration = CaptureSession::configuration(c.width, c.height, c.streaming);
        EXPECT_EQ(configuration ? std::nullopt : std::optional(configuration.error().message()), c.failure);
    }
}

TEST_F(CaptureSessionTest, AreaGeometry) {
    struct Case {
        const char* name;
        QRectF rect;
        uint32_t display;
        std::optional<WindowID> target;
        std::optional<QRectF> sourceRect; // absent when refused
        QSize pixels;
        std::string failure;
    };
    // Whole pixels: (10.5, 20.25, 100, 50) gives left 11, top 21, right 110 and bottom 70, so 99 ×
    // 49. At scale 2, x 2000.25 is 80.25 on screen 2; on the half-pixel grid it rounds to
    // 80.5–180, which is 99.5 points or 199 pixels.
    const Case cases[] = {
        {"only whole pixels inside the area",
         QRectF(10.5, 20.25, 100, 50),
         1,
         {},
         QRectF(11, 21, 99, 49),
         {99, 49},
         ""},
        {"clipped to the screen",
         QRectF(1800, 1000, 300, 200),
         1,
         {},
         QRectF(1800, 1000, 120, 80),
         {120, 80},
         ""},
        {"scale 2", QRectF(2000.25, 10, 100, 100), 2, {}, QRectF(80.5, 10, 99.5, 100), {199, 200}, ""},
        {"a still of 0.4 pixels",
         QRectF(10, 10, 0.4, 30),
         1,
         {},
         {},
         {},
         "The selected area is too small. Select a larger area and try again."},
        {"entirely off the screen",
         QRectF(3000, 2000, 10, 10),
         1,
         {},
         {},
         {},
         "The selected area is outside the display. Select a new area and try again."},
        {"unknown display",
         QRectF(10, 10, 100, 100),
         9,
         {},
         {},
         {},
         "The display is no longer available. Try capturing another display."},
        {"inside the window",
         QRectF(150, 150, 300, 200),
         1,
         browser,
         QRectF(150, 150, 300, 200),
         {300, 200},
         ""},
        {"leaving the window",
         QRectF(150, 150, 600, 200),
         1,
         browser,
         {},
         {},
         "Select an area completely inside one window to take a scrolling screenshot."},
        {"leaving the screen",
         QRectF(1800, 1000, 300, 200),
         1,
         browser,
         {},
         {},
         "Select an area completely inside one window to take a scrolling screenshot."},
        {"unknown window",
         QRectF(150, 150, 300, 200),
         1,
         99,
         {},
         {},
         "The capture window is no longer available. Choose another window."},
        {"a display without a usable scale",
         QRectF(10, 1100, 100, 100),
         3,
         browser,
         {},
         {},
         "The display is no longer available. Try capturing another display."},
        {"too narrow to scroll",
         QRectF(150, 150, 63, 200),
         1,
         browser,
         {},
         {},
         "Select an area at least 64 \u00D7 64 pixels."},
    };
    // Screen 3 has scale 0; "a display without a usable scale" uses it.
    m_desktop.addScreen({3, QRect(0, 1080, 800, 600), 0, QPoint(0, 1080)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto capture =
            CaptureSession::displayCapture(m_services, c.rect, c.display, c.target, c.target.has_value());
        if (!c.sourceRect) {
            ASSERT_FALSE(capture.hasValue());
            EXPECT_EQ(capture.error().message(), c.failure);
            continue;
        }
        ASSERT_TRUE(capture.hasValue()) << capture.error().message();
        EXPECT_EQ(capture->configuration.sourceRect, c.sourceRect);
        EXPECT_EQ(QSize(static_cast<int>(capture->configuration.width),
                        static_cast<int>(capture->configuration.height)),
                  c.pixels);
        EXPECT_EQ(capture->filter.includedWindow, c.target);
        // A targeted capture includes only that window; an untargeted one excludes this program's
        // process instead.
        EXPECT_EQ(capture->filter.excludedProcessID, c.target ? std::nullopt : std::optional(ownProcess));
    }
}

TEST_F(CaptureSessionTest, StillsLeaveOutThisProgramsWindowsAndShowCoveredWindowsWhole) {
    const PixelFrame overlay = makeBlankPage(400, 300, 0xFF0000);
    m_desktop.addWindow(window(30, ownProcess, QRect(150, 150, 400, 300), overlay)); // our own, in front
    // Area (120, 130) is 20 columns and 30 rows into the browser. The red overlay of this program
    // lies over it but does not appear.
    const auto area = CaptureSession::screenshot(m_services, QRectF(120, 130, 200, 100), 1);
    ASSERT_TRUE(area.hasValue());
    EXPECT_EQ(*area, pageArea(20, 30, 200, 100));

    m_desktop.addWindow(window(31, 200, QRect(0, 0, 400, 400), overlay)); // another program's, covering
    // A whole-window still shows the browser's own content, though another program's window covers
    // its top left.
    const auto whole = CaptureSession::screenshot(m_services, browser);
    ASSERT_TRUE(whole.hasValue());
    EXPECT_EQ(*whole, pageArea(0, 0, browserWidth, browserHeight));
    EXPECT_EQ(CaptureSession::screenshot(m_services, WindowID{99}).error().message(),
              "The capture window is no longer available. Choose another window.");
}

TEST_F(CaptureSessionTest, AvailableWindowsAreOtherProgramsNormalWindowsOnScreen) {
    const PixelFrame content = makeBlankPage(200, 200);
    SimWindow own = window(20, ownProcess, QRect(0, 0, 200, 200), content);
    SimWindow panel = window(21, 300, QRect(0, 0, 200, 200), content);
    panel.layer = 25;
    SimWindow hidden = window(22, 300, QRect(0, 0, 200, 200), content);
    hidden.isOnScreen = false;
    SimWindow narrow = window(23, 300, QRect(0, 0, 63, 200), content);
    SimWindow smallest = window(24, 300, QRect(0, 0, 64, 64), content);
    for (SimWindow* added : {&own, &panel, &hidden, &narrow, &smallest}) {
        m_desktop.addWindow(*added);
    }
    // Left out: this program's window, the panel on layer 25, the hidden window and the 63-wide
    // one. The 64 × 64 window, added last, is in front.
    const auto available = CaptureSession::availableWindows(m_services);
    ASSERT_TRUE(available.hasValue());
    std::vector<WindowID> ids;
    for (const WindowInfo& info : *available) {
        ids.push_back(info.windowID);
    }
    EXPECT_EQ(ids, (std::vector<WindowID>{24, browser})); // front to back
}

TEST_F(CaptureSessionTest, ScrollingDownStitchesThePageAndIgnoresIdleFrames) {
    const auto session = startScrolling(QRectF(120, 150, 400, 300), ScrollDirection::down);
    ASSERT_TRUE(session);
    nextFrame(*session);
    nextFrame(*session); // nothing moved: an idle frame
    // The two frames after the 40-row scroll arrive blank and suspended, so the scroll is stitched
    // only inside the loop below.
    m_desktop.scriptFrameStatuses({FrameStatus::blank, FrameStatus::suspended});
    m_desktop.postScroll(QPoint(300, 300), QPoint(0, 40));
    nextFrame(*session);
    nextFrame(*session);
    EXPECT_EQ(m_reports.size(), 1U) << "idle, blank and suspended frames must not reach the stitcher";
    for (int step = 0; step < 20; ++step) {
        nextFrame(*session);
        m_desktop.postScroll(QPoint(300, 300), QPoint(0, 45));
    }
    nextFrame(*session);
    ASSERT_TRUE(session->stop().hasValue());

    const int64_t scrolled = m_desktop.window(browser)->scrollOffset.y();
    // 40 + 20 × 45 = 940 rows, so the stitched extent is 300 + 940 = 1240.
    EXPECT_EQ(scrolled, 40 + 20 * 45);
    EXPECT_EQ(m_reports.back().extent, 300 + scrolled);
    const auto screenshot = session->snapshot().get();
    ASSERT_TRUE(screenshot.has_value());
    EXPECT_EQ(stacked(*screenshot), pageArea(20, 50, 400, 300 + scrolled));
}

TEST_F(CaptureSessionTest, LongCapturesBecomePartsWrittenAsPngFiles) {
    // Parts hold at most 1000 rows; 40 scrolls of 60 rows stitch 300 + 2400 = 2700 rows, hence at
    // least three parts.
    auto session = startScrolling(QRectF(120, 150, 400, 300), ScrollDirection::down, 1000);
    ASSERT_TRUE(session);
    nextFrame(*session);
    for (int step = 0; step < 40; ++step) {
        m_desktop.postScroll(QPoint(300, 300), QPoint(0, 60));
        nextFrame(*session);
        // When a report says the limit was reached, the capture goes on only after
        // `continueInNewPart()`.
        if (m_reports.back().update == StitchUpdate::reachedLimit) {
            const auto progress = session->continueInNewPart().get();
            ASSERT_TRUE(progress.hasValue());
        }
    }
    auto screenshot = session->snapshot().get();
    ASSERT_TRUE(screenshot.has_value());
    ASSERT_GE(screenshot->parts.size(), 3U);
    QString folder;
    for (const CapturedPart& part : screenshot->parts) {
        const auto* file = std::get_if<CapturedPart::File>(&part.value);
        ASSERT_NE(file, nullptr);
        folder = file->directory->path();
    }
    // The last report's part number equals the number of parts, so parts are counted from 1.
    EXPECT_EQ(m_reports.back().part, static_cast<int64_t>(screenshot->parts.size()));
    EXPECT_EQ(stacked(*screenshot), pageArea(20, 50, 400, 300 + 40 * 60));

    // The folder goes with the last part that refers to it: here the screenshot, after the session.
    session.reset();
    // The screenshot's parts still refer to the folder, so destroying the session keeps it.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    screenshot.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CaptureSessionTest, ACoveredOrMovedWindowDoesNotSpoilTheCapture) {
    const auto session = startScrolling(QRectF(120, 150, 400, 300), ScrollDirection::down);
    ASSERT_TRUE(session);
    nextFrame(*session);
    // `shouldIngest` now answers false, so this frame adds no report.
    m_targetVisible = false; // covered: frames are not used
    m_desktop.postScroll(QPoint(300, 300), QPoint(0, 50));
    nextFrame(*session);
    EXPECT_EQ(m_reports.size(), 1U);
    m_targetVisible = true;
    m_desktop.postScroll(QPoint(300, 300), QPoint(0, 50));
    nextFrame(*session);
    // Extent 400 is 300 + both 50-row scrolls: the one made while covered is still stitched.
    EXPECT_EQ(m_reports.back(), (CaptureProgress{StitchUpdate::appended, 400, 1, 2}));

    m_desktop.moveWindow(browser, QPoint(400, 100)); // the area now shows the desktop and a strip of it
    nextFrame(*session);
    nextFrame(*session);
    // Moved away, the area no longer matches what was stitched, and the report says the overlap
    // was lost.
    EXPECT_EQ(m_reports.back(), (CaptureProgress{StitchUpdate::lostOverlap, 400, 1, 3}));
    m_desktop.moveWindow(browser, browserBounds.topLeft());
    m_desktop.postScroll(QPoint(300, 300), QPoint(0, 50));
    nextFrame(*session);
    // Back in place, the next 50-row scroll continues from 400 to 450.
    EXPECT_EQ(m_reports.back().extent, 450);
    EXPECT_EQ(stacked(*session->snapshot().get()), pageArea(20, 50, 400, 450));
}

TEST_F(CaptureSessionTest, AStreamEndedByThePlatformReportsWhy) {
    struct Case {
        CaptureError error;
        std::string text;
    };
    const Case cases[] = {
        {CaptureFailure::windowUnavailable(),
         "The capture window is no longer available. Choose another window."},
        {CaptureError::platform("PipeWire stream ended"),
         "Keep the capture window visible and try again.\nPipeWire stream ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto session = startScrolling(QRectF(120, 150, 400, 300), ScrollDirection::down);
        ASSERT_TRUE(session);
        nextFrame(*session);
        m_desktop.stopStreams(c.error);
        EXPECT_EQ(m_stopText, c.text);
        m_desktop.postScroll(QPoint(300, 300), QPoint(0, 50));
        nextFrame(*session);
        EXPECT_EQ(m_reports.size(), 1U); // nothing arrives after the end
        // The fixture's reports are shared, so they are emptied before the next case starts its
        // session.
        m_reports.clear();
    }
}

// The simulated stream keeps to the platform's pace: at most 30 frames in any second.
TEST_F(CaptureSessionTest, TheSimulatedStreamDeliversAtMostThirtyFramesASecond) {
    class CountingOutput final : public FrameOutput {
    public:
        void didOutputFrame(const StreamFrame&) override { ++frames; }
        void didStop(const CaptureError&) override {}
        int frames = 0; // touched only on the queue
    };
    const auto capture =
        CaptureSession::displayCapture(m_services, QRectF(120, 150, 400, 300), 1, browser, true);
    ASSERT_TRUE(capture.hasValue());
    // A stream made from the same filter and configuration a session would use, driven without a
    // session.
    SimFrameStream stream(m_desktop, capture->filter, capture->configuration);
    SerialQueue queue("test.frames");
    CountingOutput output;
    ASSERT_TRUE(stream.start(queue, output).hasValue());
    m_desktop.advance(1s);
    // Reading the count through the queue runs after every frame already delivered on it.
    EXPECT_EQ(queue.async([&output] { return output.frames; }).get(), 30);
    m_desktop.advance(1s);
    EXPECT_EQ(queue.async([&output] { return output.frames; }).get(), 60);
    ASSERT_TRUE(stream.stop().hasValue());
}
