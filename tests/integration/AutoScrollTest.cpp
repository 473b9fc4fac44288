/*
 * Tests Auto-scroll on a simulated desktop driven by a manual scheduler. Pacing is checked on its
 * own from the area's span. AutoScrollFlowTest shows a 3000-row page in a browser, starts a
 * capture with its first image and toggles Auto-scroll. It then advances simulated time and checks
 * the posted scroll events (time and delta), the status text, whether Auto-scroll runs and whether
 * the capture needs recovery. Tests that loop over cases call makeModel (and reset desktop and
 * focus state) at the top of each pass, so no case sees the previous one's capture.
 */
#include <support/CaptureModelFixture.h>

#include <controller/AutoScrollPacing.h>
#include <support/SyntheticPage.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace Ferrowind::Testing {
// Lets gtest print a PostedScroll in failure messages as its time in milliseconds followed by its
// delta.
inline void PrintTo(const PostedScroll& posted, std::ostream* out) {
    *out << posted.time.count() << " ms: (" << posted.delta.x() << ", " << posted.delta.y() << ")";
}
} // namespace Ferrowind::Testing

namespace {

// The capture area's top-left is 40, 50 inside these bounds, so the area shows page columns 40 …
// 239 and rows from 50 onward (see pageArea below).
const QRect browserBounds(100, 100, 320, 500);
/// 200 × 400 inside the browser: Auto-scroll moves 6 pixels every 40 ms.
const QRectF captureArea(140, 150, 200, 400);
// Statuses are compared as exact strings, so any change to the model's wording must be made here
// too.
const QString autoScrolling = "Auto-scrolling";
const QString returnToWindow = "Auto-scroll paused. Return to the capture window, then resume Auto-scroll.";
const QString keepUncovered =
    "Auto-scroll paused. Keep the capture window uncovered and in place, then resume.";
const QString bringToFront = "Bring the capture window to the front, then try Auto-scroll again.";
const QString unavailable = "Auto-scroll is unavailable. You can scroll manually.";

/// A browser with a page of 3000 rows and a scrolling capture of it that has its first image.
class AutoScrollFlowTest : public CaptureModelFixture {
protected:
    // Every test starts from this browser and a fresh model; each still has to start its own
    // capture.
    AutoScrollFlowTest() {
        addBrowser(browserBounds, m_page);
        makeModel();
    }

    /// Starts Auto-scroll and returns when it did.
    std::chrono::milliseconds startAutoScroll() {
        // Taken before the toggle because the first event is posted at once, at exactly this time
        // (the direction test expects event 0 at `started`).
        const auto started = m_scheduler.now();
        model().toggleAutoScroll();
        return started;
    }

    /// The times between consecutive events posted since `time`.
    std::vector<std::chrono::milliseconds> intervalsSince(std::chrono::milliseconds time) const {
        // Fewer than two events give no intervals, so a loop over the result then checks nothing.
        const std::vector<PostedScroll> posted = postedSince(time);
        std::vector<std::chrono::milliseconds> intervals;
        for (size_t i = 1; i < posted.size(); ++i) {
            intervals.push_back(posted[i].time - posted[i - 1].time);
        }
        return intervals;
    }

    // Its bounds x 300 … 599, y 300 … 499 overlap the capture area's right edge (x 300 … 339), so
    // the window covers part of what is captured; id 21 is what the front-window test removes
    // between cases.
    SimWindow coveringWindow(int64_t process) const {
        SimWindow window;
        window.windowID = 21;
        window.processID = process;
        window.applicationName = "Chat";
        window.bounds = QRect(300, 300, 300, 200);
        window.content = makeBlankPage(300, 200);
        return window;
    }

    // As wide as the browser (320), so the browser shows whole page rows; 3000 rows tall, so 500
    // visible rows leave 2500 to scroll.
    const PixelFrame m_page = makePage(320, 3000, 5);
};

} // namespace

TEST(AutoScrollPacingTest, StepEventSizeAndIntervalFollowTheAreaSpan) {
    struct Case {
        double span;
        AutoScrollPacing pacing;
        std::chrono::milliseconds slow;
        std::chrono::milliseconds waiting;
    };
    // Pacing reads as step, event size, interval. Span 400 gives events of 6 every 40 ms; 2000
    // gives the same, so the values stop growing by 400. Slow doubles the interval (40 → 80, 48 →
    // 96, 240 → 480), and waiting for content at the normal pace is 280 ms for every span.
    const Case cases[] = {
        {400, {36, 6, 40ms}, 80ms, 280ms},
        {100, {15, 3, 48ms}, 96ms, 280ms},
        {4, {1, 1, 240ms}, 480ms, 280ms},
        {2000, {36, 6, 40ms}, 80ms, 280ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        const AutoScrollPacing pacing = AutoScrollPacing::forSpan(c.span);
        EXPECT_EQ(pacing, c.pacing);
        EXPECT_EQ(pacing.eventInterval(ScrollPace::slow, false), c.slow);
        EXPECT_EQ(pacing.eventInterval(ScrollPace::normal, true), c.waiting);
        // While waiting at the slow pace the longer of the two wins: 80 ms becomes 280, but 480
        // stays 480.
        EXPECT_EQ(pacing.eventInterval(ScrollPace::slow, true), std::max(c.slow, 280ms));
    }
}

TEST_F(AutoScrollFlowTest, EventsFollowTheDirectionAndThePace) {
    struct Case {
        ScrollDirection direction;
        ScrollPace pace;
        QPoint delta;
        std::chrono::milliseconds interval;
    };
    // Sideways the span is the area's width, 200: steps of 30, events of 5 pixels every 40 ms.
    const Case cases[] = {
        {ScrollDirection::down, ScrollPace::normal, {0, 6}, 40ms},
        {ScrollDirection::down, ScrollPace::slow, {0, 6}, 80ms},
        {ScrollDirection::up, ScrollPace::normal, {0, -6}, 40ms},
        {ScrollDirection::right, ScrollPace::normal, {5, 0}, 40ms},
        {ScrollDirection::left, ScrollPace::slow, {-5, 0}, 80ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(scrollDirectionName(c.direction)) + " " +
                     std::string(scrollPaceName(c.pace)));
        // Rebuilt per case so the pace is set before the capture starts and no events from the
        // previous case remain.
        makeModel();
        model().setScrollPace(c.pace);
        startCaptureWithFirstFrame(captureArea, c.direction);
        const auto started = startAutoScroll();
        EXPECT_EQ(model().status(), autoScrolling);
        advance(c.interval * 5);
        const std::vector<PostedScroll> posted = postedSince(started);
        // Five intervals hold six events: one at the start and one at the end of each interval, 0
        // … 5 × interval.
        ASSERT_EQ(posted.size(), 6u);
        for (size_t i = 0; i < posted.size(); ++i) {
            EXPECT_EQ(posted[i], (PostedScroll{started + c.interval * static_cast<int>(i), c.delta}));
        }
        // Cancelled so the next case's makeModel starts without an Auto-scroll still running.
        model().cancel();
    }
}

TEST_F(AutoScrollFlowTest, APageThatStopsGrowingWaitsThenStopsForReview) {
    // The browser shows its last 500 rows before capture starts, so Auto-scroll soon reaches the
    // end and every later event shows nothing new.
    m_desktop.postScroll(browserBounds.center(), QPoint(0, 2500)); // the end of the page is in view
    startCaptureWithFirstFrame(captureArea);
    const auto started = startAutoScroll();
    // The switch to waiting falls between 2.9 s and 3.1 s after starting, so these two steps
    // bracket it.
    advance(2900ms);
    EXPECT_EQ(model().status(), autoScrolling);
    advance(200ms);
    EXPECT_EQ(model().status(), "Waiting for more content…");
    const auto waiting = m_scheduler.now();
    advance(1s);
    // While waiting, events slow to the 280 ms waiting interval of the pacing test.
    for (const auto interval : intervalsSince(waiting)) {
        EXPECT_EQ(interval, 280ms);
    }
    // About 4 s more of waiting without new rows stops Auto-scroll, 8.1 s after the start in all,
    // and leaves the capture needing review.
    advance(4s);
    EXPECT_FALSE(model().isAutoScrolling());
    EXPECT_TRUE(model().captureNeedsRecovery());
    EXPECT_EQ(model().status(),
              "No new content yet. Review the capture, resume Auto-scroll, or scroll manually.");
    EXPECT_EQ(model().finishButtonTitle(), "Review Capture");
    EXPECT_GE(m_scheduler.now() - started, 8s);

    // Resumed right after the stall, it waits for content at once.
    const auto resumed = startAutoScroll();
    EXPECT_EQ(model().status(), "Waiting for more content…");
    EXPECT_EQ(model().finishButtonTitle(), "Finish Capture");
    advance(1s);
    EXPECT_EQ(intervalsSince(resumed), (std::vector<std::chrono::milliseconds>{280ms, 280ms, 280ms}));
}

TEST_F(AutoScrollFlowTest, LostOverlapGetsAGracePeriodThenAsksToScrollBack) {
    startCaptureWithFirstFrame(captureArea);
    startAutoScroll();
    advance(500ms);

    // A jump further than the area is tall: no frame matches until the content is back.
    scrollByHand(QPoint(0, 600));
    advance(100ms);
    EXPECT_TRUE(model().waitingForOverlap());
    EXPECT_TRUE(model().isAutoScrolling());
    EXPECT_FALSE(model().captureNeedsRecovery());
    EXPECT_EQ(model().status(), "Waiting for the next image to match the capture…");
    EXPECT_EQ(model().finishButtonTitle(), "Review Capture");
    const auto lost = m_scheduler.now();
    advance(1s);
    // Auto-scroll still counts as running but posts nothing until the overlap comes back.
    EXPECT_TRUE(postedSince(lost).empty()) << "nothing is posted while the overlap is lost";

    // Scrolling back the same 600 brings the last captured rows into view again, so matching and
    // posting resume.
    scrollByHand(QPoint(0, -600));
    advance(200ms);
    EXPECT_FALSE(model().waitingForOverlap());
    EXPECT_EQ(model().status(), autoScrolling);
    const auto recovered = m_scheduler.now();
    advance(200ms);
    EXPECT_FALSE(postedSince(recovered).empty());

    // Lost a second time, it keeps the grace period for between 2.9 s and 3.1 s, then stops and
    // asks for recovery.
    scrollByHand(QPoint(0, 600));
    advance(2900ms);
    EXPECT_TRUE(model().isAutoScrolling());
    advance(200ms);
    EXPECT_FALSE(model().isAutoScrolling());
    EXPECT_TRUE(model().waitingForOverlap());
    EXPECT_TRUE(model().captureNeedsRecovery());
    EXPECT_EQ(model().status(),
              "Scroll back until the last captured content is visible. Then resume Auto-scroll.");
}

TEST_F(AutoScrollFlowTest, PressingTheControlWhileOverlapIsLostAsksToScrollBack) {
    startCaptureWithFirstFrame(captureArea);
    startAutoScroll();
    advance(200ms);
    scrollByHand(QPoint(0, 600));
    advance(100ms);
    ASSERT_TRUE(model().waitingForOverlap());
    // Toggling while the overlap is lost stops Auto-scroll instead of waiting out the grace
    // period.
    model().toggleAutoScroll();
    EXPECT_FALSE(model().isAutoScrolling());
    EXPECT_EQ(model().status(),
              "Scroll back until the last captured content is visible. Then resume Auto-scroll.");
    // Going on by hand drops the Auto-scroll part of the instruction and clears the recovery
    // state, but the scroll-back request stays.
    model().continueManually();
    EXPECT_EQ(model().status(), "Scroll back until the last captured content is visible.");
    EXPECT_FALSE(model().captureNeedsRecovery());
}

TEST_F(AutoScrollFlowTest, APointerOutsideTheFramePausesPostingUntilItReturns) {
    startCaptureWithFirstFrame(captureArea);
    startAutoScroll();
    advance(200ms);
    // Both a pointer at a known point outside the area and an unknown pointer (nullopt) must pause
    // posting.
    for (const std::optional<QPoint> away :
         {std::optional<QPoint>(QPoint(600, 300)), std::optional<QPoint>()}) {
        SCOPED_TRACE(away ? "outside the frame" : "unknown");
        m_focus.movePointer(away);
        advance(100ms);
        EXPECT_EQ(model().status(), "Move the pointer inside the capture frame for Auto-scroll.");
        // Only posting pauses; Auto-scroll stays on, so it resumes by itself when the pointer
        // returns.
        EXPECT_TRUE(model().isAutoScrolling());
        const auto paused = m_scheduler.now();
        advance(1s);
        EXPECT_TRUE(postedSince(paused).empty());

        m_focus.movePointer(captureArea.center().toPoint());
        advance(100ms);
        EXPECT_EQ(model().status(), autoScrolling);
        // Measured from `paused`, so this checks that events came again after the pointer
        // returned.
        EXPECT_FALSE(postedSince(paused).empty());
    }
}

TEST_F(AutoScrollFlowTest, StartingMovesThePointerFromTheShelfIntoTheArea) {
    struct Case {
        const char* name;
        bool warpable;
        std::optional<QPoint> pointer;
    };
    // Outside the area (x 140 … 339, y 150 … 549), so Auto-scroll cannot post there without moving
    // the pointer.
    const QPoint onTheShelf(240, 580); // below the area, where the controls shelf is
    const Case cases[] = {
        {"the pointer moved from the shelf", true, captureArea.center().toPoint()},
        {"a desktop that cannot move the pointer", false, onTheShelf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_focus.setPointerWarpable(c.warpable);
        m_focus.setFrontmostProcess(std::nullopt);
        makeModel();
        startCaptureWithFirstFrame(captureArea);
        m_focus.movePointer(onTheShelf);
        // Frontmost is this program, as right after the user pressed the shelf's button.
        m_focus.setFrontmostProcess(ownProcess); // the user just pressed the shelf's button
        startAutoScroll();
        EXPECT_EQ(m_focus.pointerPosition(), c.pointer);
        advance(20s);
        if (c.warpable) {
            // 2500 rows of scrolling move the area from rows 50 … 449 to 2550 … 2949, so the
            // capture spans rows 50 … 2949: 2900 rows.
            EXPECT_EQ(model().captureHeight(), 2900) << "the end of the page, without moving the pointer";
        } else {
            // The pointer stays on the shelf, so posting stays paused and only the first 400-row
            // image is kept.
            EXPECT_EQ(model().captureHeight(), 400);
            EXPECT_TRUE(model().isAutoScrolling());
            EXPECT_EQ(model().status(), "Move the pointer inside the capture frame for Auto-scroll.");
        }
        model().cancel();
    }
    // Restored for the check below and for later tests sharing the fixture's focus state.
    m_focus.setPointerWarpable(true);
    // A pointer already inside the area stays where the user put it.
    makeModel();
    startCaptureWithFirstFrame(captureArea);
    // Inside the area already, so the pointer must not be warped to the centre.
    m_focus.movePointer(QPoint(150, 160));
    startAutoScroll();
    EXPECT_EQ(m_focus.pointerPosition(), QPoint(150, 160));
}

TEST_F(AutoScrollFlowTest, AnotherWindowInFrontStopsAutoScroll) {
    struct Case {
        const char* name;
        std::function<void()> change;
        QString status;
        bool framesStitched;
        QString continueManually;
    };
    const QString scrollManually = "Scroll down manually to add more content.";
    const QString keepInPlace = "Keep the target window uncovered and in its original position to continue.";
    const Case cases[] = {
        {"another application's window over the area", [this] { m_desktop.addWindow(coveringWindow(300)); },
         returnToWindow, false, keepInPlace},
        {"another application in front elsewhere", [this] { m_focus.setFrontmostProcess(300); },
         returnToWindow, true, scrollManually},
        {"a dialog of the browser over the area",
         [this] { m_desktop.addWindow(coveringWindow(browserProcess)); }, keepUncovered, false, keepInPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The covering window and the browser from the previous case are removed and the browser
        // added again, so each case starts with the browser alone in front.
        m_desktop.removeWindow(21);
        m_desktop.removeWindow(browser);
        m_focus.setFrontmostProcess(std::nullopt);
        addBrowser(browserBounds, m_page);
        makeModel();
        startCaptureWithFirstFrame(captureArea);
        startAutoScroll();
        advance(200ms);
        c.change();
        advance(150ms);
        EXPECT_FALSE(model().isAutoScrolling());
        EXPECT_TRUE(model().captureNeedsRecovery());
        EXPECT_EQ(model().status(), c.status);

        const int64_t height = model().captureHeight();
        // A hand scroll of 30 at the area's centre shows whether frames still stitch. They do only
        // when the other program is in front elsewhere; a window over the area blocks them.
        m_desktop.postScroll(captureArea.center().toPoint(), QPoint(0, 30));
        advance(200ms);
        EXPECT_EQ(model().captureHeight() > height, c.framesStitched);
        // The manual-scroll status also depends on whether a window covers the area.
        model().continueManually();
        EXPECT_EQ(model().status(), c.continueManually);
    }
}

TEST_F(AutoScrollFlowTest, StartingIsRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QString status;
    };
    const Case cases[] = {
        {"posting not allowed", [this] { m_events.setPostingAccess(false); },
         "Allow Ferrowind to control scrolling when your desktop asks, or scroll manually."},
        {"no way to post", [this] { m_events.setAvailable(false); }, unavailable},
        {"another application in front", [this] { m_focus.setFrontmostProcess(300); }, bringToFront},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets up one refusal, so posting, availability and front process are reset
        // first.
        m_events.setPostingAccess(true);
        m_events.setAvailable(true);
        m_focus.setFrontmostProcess(std::nullopt);
        makeModel();
        startCaptureWithFirstFrame(captureArea);
        c.setUp();
        const auto started = startAutoScroll();
        advance(200ms);
        EXPECT_FALSE(model().isAutoScrolling());
        EXPECT_TRUE(model().captureNeedsRecovery());
        EXPECT_EQ(model().status(), c.status);
        // A refused start must not post even one event.
        EXPECT_TRUE(postedSince(started).empty());
    }

    // Continues with the last case's model and capture. The front process is reset, since that
    // case left another program in front.
    m_focus.setFrontmostProcess(std::nullopt);
    m_events.setAvailable(true);
    // Not yet allowed, but a request is answered with a grant, so the start goes ahead.
    m_events.setPostingAccess(false, true);
    startAutoScroll();
    EXPECT_TRUE(model().isAutoScrolling()) << "posting granted when asked";
}

TEST_F(AutoScrollFlowTest, BringsTheCaptureWindowForwardWhenThisProgramIsInFront) {
    struct Case {
        bool honoured;
        std::vector<QString> statuses;
        bool running;
    };
    const Case cases[] = {
        {true, {"Bringing the capture window to the front…", autoScrolling}, true},
        {false, {"Bringing the capture window to the front…", bringToFront}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.honoured ? "activated" : "not activated");
        makeModel();
        startCaptureWithFirstFrame(captureArea);
        m_focus.setFrontmostProcess(ownProcess);
        m_focus.setActivationHonoured(c.honoured);
        // Cleared so the statuses recorded hold only those set by this start.
        m_statuses.clear();
        const auto started = startAutoScroll();
        // The activation checks take up to about 550 ms, so at 540 ms the outcome is still open
        // and at 560 ms it is decided.
        advance(540ms);
        EXPECT_TRUE(model().isAutoScrolling()) << "12 checks, 50 ms apart";
        advance(20ms);
        EXPECT_EQ(m_statuses, c.statuses);
        EXPECT_EQ(model().isAutoScrolling(), c.running);
        // Events are posted only when the window was really brought forward.
        EXPECT_EQ(postedSince(started).empty(), !c.running);
    }
}

// With whole notches the model posts notch counts (delta 1), not pixels.
TEST_F(AutoScrollFlowTest, AtTheSlowPaceWholeNotchesArePacedByTheDistanceTheyMove) {
    m_events.setPostsWholeNotches(true);
    model().setScrollPace(ScrollPace::slow);
    startCaptureWithFirstFrame(captureArea);
    const auto started = startAutoScroll();
    advance(2100ms);
    // The first notch is assumed to move one step (36); it moves 60, so notches then come every 800 ms.
    const std::vector<PostedScroll> expected = {
        {started, {0, 1}}, {started + 480ms, {0, 1}}, {started + 1280ms, {0, 1}}, {started + 2080ms, {0, 1}}};
    EXPECT_EQ(postedSince(started), expected);
    EXPECT_EQ(model().captureHeight(), 400 + 4 * 60);
}

TEST_F(AutoScrollFlowTest, AtTheNormalPaceWholeNotchesGoAsFastAsTheFramesShowThem) {
    m_events.setPostsWholeNotches(true);
    startCaptureWithFirstFrame(captureArea);
    const auto started = startAutoScroll();
    const auto reachedEnd = [&] {
        // Polls in 100 ms steps until the capture has its full 2900 rows, or up to 20 s.
        for (auto waited = 0ms; waited < 20s && model().captureHeight() < 2900; waited += 100ms) {
            advance(100ms);
        }
        return m_scheduler.now() - started;
    }();
    // The area shows page rows 50 … 449 and the page scrolls 2500 rows: 42 notches of 60. One at a time,
    // each waiting for its frames, that takes over 4 s; the old pace of a step per 240 ms took 17 s.
    EXPECT_LE(reachedEnd, 3s);
    const std::vector<PostedScroll> posted = postedSince(started);
    ASSERT_FALSE(posted.empty());
    // Until one notch has shown its distance, larger batches cannot be sized.
    EXPECT_EQ(posted.front().delta, QPoint(0, 1)) << "one notch until a notch has shown how far it goes";
    for (const PostedScroll& event : posted) {
        // Half the area's 400 rows at most between two frames: 3 notches of 60.
        EXPECT_LE(event.delta.y(), 3);
    }
    finish();
    ASSERT_TRUE(model().capturedScreenshot());
    // The stitched result must equal the page exactly, columns 40 … 239 and rows 50 … 2949.
    EXPECT_EQ(stacked(*model().capturedScreenshot()), pageArea(m_page, QRect(40, 50, 200, 2900)));
}

TEST_F(AutoScrollFlowTest, ANotchThatMovesTooFarStopsAutoScrollWithTheReason) {
    m_events.setPostsWholeNotches(true);

    // A notch that moves more than two thirds of the area leaves too little to align with: Auto-scroll gives
    // up after the first one and says why, since the wheel by hand fails the same way. A notch of half the
    // area is fine.
    for (const int notchPixels : {200, 270, 380}) {
        SCOPED_TRACE(notchPixels);
        // Replaced so the new browser's notch distance is the case's, with only one browser on the
        // desktop.
        m_desktop.removeWindow(browser);
        addBrowser(browserBounds, m_page, notchPixels);
        makeModel();
        startCaptureWithFirstFrame(captureArea);
        startAutoScroll();
        advance(300ms);
        EXPECT_EQ(model().isAutoScrolling(), notchPixels == 200);
        if (notchPixels != 200) {
            EXPECT_TRUE(model().captureNeedsRecovery());
            EXPECT_EQ(model().status(), "Each wheel step scrolls too far to follow. Select a taller area, or "
                                        "scroll with the arrow keys.");
        }
    }
}
