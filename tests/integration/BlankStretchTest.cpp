// Pages with a tall empty region, captured on the simulated desktop by Auto-scroll and by hand.
#include <support/CaptureModelFixture.h>

#include <support/SyntheticPage.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// The capture area takes this browser's full 300-row height, so each frame is 300 rows tall.
const QRect browserBounds(100, 100, 320, 300);
/// The middle 200 columns of the browser, its full height: page columns 40 … 239.
const QRectF captureArea(140, 100, 200, 300);
// Expected whenever an empty stretch leaves nothing in view from which to measure how far it
// moved.
const QString unknownDistanceByHand =
    "Can’t tell how far the empty area scrolled. Scroll back until the last "
    "captured content is visible. Then keep scrolling.";

class BlankStretchTest : public CaptureModelFixture {
protected:
    /// A browser showing `page` whose wheel notch moves `notchPixels`, and a controller.
    void showPage(const PixelFrame& page, int notchPixels = 60,
                  int64_t partHeightLimit = Stitcher::maximumPartHeight) {
        // The old browser goes first, so only one browser shows a page.
        m_desktop.removeWindow(browser);
        addBrowser(browserBounds, page, notchPixels);
        // Rebuilt with the limit, so a lower limit splits the capture into parts.
        makeModel(partHeightLimit);
    }

    /// Runs Auto-scroll until it stops by itself, continuing in a new part at each limit.
    void autoScrollUntilItStops() {
        // Polled every 200 ms for at most 200 polls (40 s of simulated time). A limit starts a new
        // part and resumes Auto-scroll if needed. A stop without a limit returns.
        model().toggleAutoScroll();
        for (int waited = 0; waited < 200; ++waited) {
            advance(200ms);
            if (model().reachedLimit()) {
                model().beginNextPart();
                settle();
                if (!model().isAutoScrolling()) { // a new part goes on with Auto-scroll
                    model().toggleAutoScroll();
                }
            } else if (!model().isAutoScrolling()) {
                return;
            }
        }
        // Still running after 40 s, so the test fails rather than hangs.
        FAIL() << "Auto-scroll did not stop";
    }
};

} // namespace

TEST_F(BlankStretchTest, AutoScrollCrossesBlankStretchesByTheDistanceItsEventsMove) {
    struct Case {
        const char* name;
        ScrollDirection direction;
        bool wholeNotches;
        int64_t blankRows;
        int64_t partHeightLimit;
    };
    // Cases cover both directions, pixel and notch events, stretches shorter and longer than the
    // 300-row view, and a 900-row part limit that forces several parts.
    const Case cases[] = {
        {"down, pixel events, shorter than the view", ScrollDirection::down, false, 200,
         Stitcher::maximumPartHeight},
        {"down, whole notches, several views", ScrollDirection::down, true, 1000,
         Stitcher::maximumPartHeight},
        {"down, pixel events, several views, in parts", ScrollDirection::down, false, 1000, 900},
        {"up, pixel events, several views, in parts", ScrollDirection::up, false, 700, 900},
        {"up, whole notches, several views", ScrollDirection::up, true, 500, Stitcher::maximumPartHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelFrame page = makePageWithBlankStretch(320, 900, c.blankRows, 31);
        m_events.setPostsWholeNotches(c.wholeNotches);
        showPage(page, 60, c.partHeightLimit);
        if (c.direction == ScrollDirection::up) {
            // Scrolled by the page's full height first, so an upward capture begins at the page's
            // bottom.
            m_desktop.postScroll(browserBounds.center(), QPoint(0, static_cast<int>(page.height)));
        }
        startCaptureWithFirstFrame(captureArea, c.direction);
        m_statuses.clear();
        autoScrollUntilItStops();
        EXPECT_EQ(model().status(),
                  "No new content yet. Review the capture, resume Auto-scroll, or scroll manually.");
        EXPECT_FALSE(model().waitingForOverlap());
        finish();
        ASSERT_TRUE(model().capturedScreenshot());
        // More than one part exactly when the limit was lowered.
        EXPECT_EQ(model().capturedScreenshot()->parts.size() > 1,
                  c.partHeightLimit < Stitcher::maximumPartHeight);
        // The whole page, empty stretch included, must come out exact, which holds only if each
        // stretch was crossed by the true distance.
        EXPECT_EQ(stacked(*model().capturedScreenshot()), pageArea(page, QRect(40, 0, 200, page.height)));
    }
}

TEST_F(BlankStretchTest, APageThatEndsInBackgroundKeepsOnlyWhatContentConfirmed) {
    // Events keep coming after the page has ended; nothing in the view can show that it stopped moving.
    const PixelFrame page = cutFrame(makePageWithBlankStretch(320, 1200, 2000, 32), 0, 600 + 2000);
    showPage(page);
    startCaptureWithFirstFrame(captureArea);
    autoScrollUntilItStops();
    settle();
    EXPECT_TRUE(model().captureNeedsRecovery());
    EXPECT_EQ(model().status(), unknownDistanceByHand);
    finish();
    ASSERT_TRUE(model().capturedScreenshot());
    const QImage image = stacked(*model().capturedScreenshot());
    // Rows scrolled past in the background are not guessed: the image is shorter than the page but
    // keeps at least the 600 rows before the stretch, all equal to the page's top.
    EXPECT_LT(image.height(), page.height);
    EXPECT_GE(image.height(), 600);
    EXPECT_EQ(image, pageArea(page, QRect(40, 0, 200, image.height())));
}

TEST_F(BlankStretchTest, ByHandTheUnknownDistanceIsSaidInsteadOfGuessed) {
    const PixelFrame page = makePageWithBlankStretch(320, 900, 800, 33);
    showPage(page);
    startCaptureWithFirstFrame(captureArea);
    // Scrolls down by 40 rows at a time, at most 30 times, until the empty stretch loses the
    // overlap.
    for (int step = 0; step < 30 && !model().waitingForOverlap(); ++step) {
        scrollByHand(QPoint(0, 40));
        advance(100ms);
    }
    EXPECT_TRUE(model().waitingForOverlap());
    EXPECT_TRUE(model().captureNeedsRecovery());
    EXPECT_EQ(model().status(), unknownDistanceByHand);
    const int64_t followed = model().captureHeight();

    // Back where the capture ends, it goes on.
    scrollByHand(QPoint(0, -300));
    advance(100ms);
    for (int step = 0; step < 30 && model().waitingForOverlap(); ++step) {
        scrollByHand(QPoint(0, 20));
        advance(100ms);
    }
    EXPECT_FALSE(model().waitingForOverlap());
    EXPECT_EQ(model().status(), "Ready to capture more. Keep scrolling.");
    // Recovery must not drop what was already followed.
    EXPECT_GE(model().captureHeight(), followed);
    const int64_t captured = model().captureHeight();
    finish();
    ASSERT_TRUE(model().capturedScreenshot());
    // The result must be the page's top rows exactly, so nothing was guessed across the stretch.
    EXPECT_EQ(stacked(*model().capturedScreenshot()), pageArea(page, QRect(40, 0, 200, captured)));
}
