/*
 * Checks CaptureShelfContent::of, which turns a capture State, the aperture size and a shelf
 * Layout into the shelf's button texts, icons, shown and enabled flags and status indicator. Each
 * test starts from the capturing() baseline, changes a few fields per case and compares the
 * produced fields through a case table. The last test sets a US default locale for number grouping
 * and puts the C locale back at its end.
 */
#include <controller/CaptureShelfContent.h>

#include <gtest/gtest.h>

#include <QLocale>

using namespace Ferrowind;
using Layout = CaptureShelfPlacement::Layout;
using State = CaptureShelfContent::State;

namespace {

// Supplies the side of the size text that does not grow with the scroll; the zero-height case
// below expects its 480 as well.
const QSize aperture(640, 480);

/// A capture that has its first image and may finish.
State capturing() {
    // Baseline that can finish and auto-scroll, with a captured height of 480; cases copy it and
    // flip only the fields they are about.
    State state;
    state.canFinish = true;
    state.canAutoScroll = true;
    state.captureHeight = 480;
    state.finishButtonTitle = "Finish Capture";
    return state;
}

} // namespace

TEST(CaptureShelfContentTest, TheFinishButtonReadsAsTheStateAndLayoutSay) {
    State review = capturing();
    review.waitingForOverlap = true;
    review.finishButtonTitle = "Review Capture";
    State limit = capturing();
    limit.reachedLimit = true;
    limit.finishButtonTitle = "Keep Partial Capture";
    // Starts from an empty State, so this case has no captured image and offers to retry the first
    // frame instead.
    State retry;
    retry.canRetryFirstFrame = true;
    retry.finishButtonTitle = "Finish Capture";
    struct Case {
        const char* name;
        State state;
        Layout layout;
        QString title;
        QString label;
        bool enabled;
        QString tooltip;
    };
    // The compact layout drops the last word of the title ("Finish Capture" reads "Finish"), the
    // wide layout keeps it, and "Keep Partial Capture" reads "Keep Partial" in both. The retry
    // case expects "Retry Capture" although its finishButtonTitle says "Finish Capture", and the
    // empty State gives a blank, disabled button.
    const Case cases[] = {
        {"wide", capturing(), Layout::wide, "Finish Capture", "Finish Capture", true,
         "Finish capture and open the preview."},
        {"compact", capturing(), Layout::compact, "Finish Capture", "Finish", true,
         "Finish capture and open the preview."},
        {"compact review", review, Layout::compact, "Review Capture", "Review", true,
         "Finish capture and open the preview."},
        {"compact limit", limit, Layout::compact, "Keep Partial Capture", "Keep Partial", true,
         "Finish capture and open the preview."},
        {"wide limit", limit, Layout::wide, "Keep Partial Capture", "Keep Partial", true,
         "Finish capture and open the preview."},
        {"retry", retry, Layout::compact, "Retry Capture", "Retry Capture", true, "Retry Capture"},
        {"before the first image", State{}, Layout::wide, "", "", false,
         "Finish capture and open the preview."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureShelfContent content = CaptureShelfContent::of(c.state, aperture, c.layout);
        EXPECT_EQ(content.finish.title, c.title);
        EXPECT_EQ(content.finish.label, c.label);
        EXPECT_EQ(content.finish.enabled, c.enabled);
        EXPECT_EQ(content.finishTooltip, c.tooltip);
        // The retry flag follows canRetryFirstFrame in each case, so the button retries exactly
        // when a retry is offered.
        EXPECT_EQ(content.finishRetries, c.state.canRetryFirstFrame);
    }
}

TEST(CaptureShelfContentTest, ActionsShowForTheirStates) {
    State recovering = capturing();
    recovering.captureNeedsRecovery = true;
    recovering.canAutoScroll = false;
    State limit = capturing();
    limit.reachedLimit = true;
    State continuing = limit;
    continuing.isContinuingPart = true;
    State retry;
    retry.canRetryFirstFrame = true;
    struct Case {
        const char* name;
        State state;
        bool newPart, newPartEnabled, continueManually, scrollSpeed, autoScroll, autoScrollEnabled;
        CaptureShelfContent::Indicator indicator;
    };
    using I = CaptureShelfContent::Indicator;
    // New Part shows at the limit and is disabled while the next part is being prepared; Continue
    // Manually shows after lost overlap; the speed control shows in the first two cases;
    // auto-scroll hides at the limit and on retry. The indicator is recording for a normal
    // capture, working before the first image and attention otherwise.
    const Case cases[] = {
        {"capturing", capturing(), false, true, false, true, true, true, I::recording},
        {"before the first image", State{}, false, true, false, true, true, false, I::working},
        {"lost overlap", recovering, false, true, true, false, true, false, I::attention},
        {"at the limit", limit, true, true, false, false, false, true, I::attention},
        {"preparing the next part", continuing, true, false, false, false, false, true, I::attention},
        {"retry offered", retry, false, true, false, false, false, false, I::attention},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureShelfContent content = CaptureShelfContent::of(c.state, aperture, Layout::wide);
        EXPECT_EQ(content.newPart.shown, c.newPart);
        EXPECT_EQ(content.newPart.enabled, c.newPartEnabled);
        EXPECT_EQ(content.continueManually.shown, c.continueManually);
        EXPECT_EQ(content.scrollSpeed.shown, c.scrollSpeed);
        EXPECT_EQ(content.autoScroll.shown, c.autoScroll);
        EXPECT_EQ(content.autoScroll.enabled, c.autoScrollEnabled);
        EXPECT_EQ(content.indicator, c.indicator);
    }
    // The New Part label is shortened for the compact layout as the finish label is.
    EXPECT_EQ(CaptureShelfContent::of(limit, aperture, Layout::compact).newPart.label, "New Part");
    EXPECT_EQ(CaptureShelfContent::of(limit, aperture, Layout::wide).newPart.label, "Continue in New Part");
}

TEST(CaptureShelfContentTest, AutoScrollReadsPauseWhileRunningAndResumeOnceStarted) {
    State running = capturing();
    running.isAutoScrolling = true;
    // canAutoScroll is cleared here, yet the loop expects the button enabled, so a running
    // auto-scroll can still be paused.
    running.canAutoScroll = false;
    State paused = capturing();
    paused.didStartAutoScroll = true;
    State left = capturing();
    left.direction = ScrollDirection::left;
    struct Case {
        const char* name;
        State state;
        QString title;
        QString label;
        std::string icon;
        CaptureShelfContent::Indicator indicator;
    };
    // Running shows Pause with a pause icon and a working indicator, a run started earlier shows
    // Resume, and the direction picks the arrow icon.
    const Case cases[] = {
        {"never started", capturing(), "Auto-scroll", "Auto-scroll", "go-bottom",
         CaptureShelfContent::Indicator::recording},
        {"running", running, "Pause Auto-scroll", "Pause", "media-playback-pause",
         CaptureShelfContent::Indicator::working},
        {"paused", paused, "Resume Auto-scroll", "Resume", "go-bottom",
         CaptureShelfContent::Indicator::recording},
        {"scrolling left", left, "Auto-scroll", "Auto-scroll", "go-first",
         CaptureShelfContent::Indicator::recording},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureShelfContent content = CaptureShelfContent::of(c.state, aperture, Layout::wide);
        EXPECT_EQ(content.autoScroll.title, c.title);
        EXPECT_EQ(content.autoScroll.label, c.label);
        EXPECT_EQ(content.autoScroll.icon, c.icon);
        EXPECT_TRUE(content.autoScroll.enabled);
        EXPECT_EQ(content.indicator, c.indicator);
    }
}

TEST(CaptureShelfContentTest, TheSizeGrowsAlongTheScrollAxisAndPartsCountFromTheSecond) {
    // The size text uses the default locale; en_US groups with commas, so 12345 reads 12,345.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        ScrollDirection direction;
        int64_t height;
        int64_t part;
        QString size;
        std::optional<QString> partText;
    };
    // The captured length goes on the scroll axis: down or up replaces the height (640 × 12,345),
    // right replaces the width (2,000 × 480), and a height of 0 shows 480. Part 1 has no part
    // text; from part 2 it reads "Part N".
    const Case cases[] = {
        {ScrollDirection::down, 0, 1, "640 × 480 px", std::nullopt},
        {ScrollDirection::down, 12345, 1, "640 × 12,345 px", std::nullopt},
        {ScrollDirection::up, 900, 2, "640 × 900 px", "Part 2"},
        {ScrollDirection::right, 2000, 3, "2,000 × 480 px", "Part 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.toStdString());
        State state = capturing();
        state.direction = c.direction;
        state.captureHeight = c.height;
        state.capturePart = c.part;
        const CaptureShelfContent content = CaptureShelfContent::of(state, aperture, Layout::compact);
        EXPECT_EQ(content.size, c.size);
        EXPECT_EQ(content.part, c.partText);
    }
    // Puts the C locale back so later tests do not inherit the grouping; EXPECT failures do not
    // end the test, so this line still runs.
    QLocale::setDefault(QLocale::c());
}
