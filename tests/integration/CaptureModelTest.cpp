/*
 * Tests the capture controller against a simulated desktop in which a browser window shows a
 * 1500-row page. Each test starts a capture of an area inside it, then lets time pass, scrolls by
 * hand or runs Auto-scroll. It then checks phase, status, captured height and the stitched result.
 * The fixture builds one controller, and tests needing other settings call makeModel again, which
 * reads the preferences as they stand. m_statuses records each status shown, so a test can compare
 * the whole sequence. Later tests cover the first-frame watchdog, streams that stop, stale
 * progress reports, refused starts, desktops that list no windows, and stored preferences.
 */
#include <support/CaptureModelFixture.h>

#include <support/SyntheticPage.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// The browser is 320 columns wide, as wide as the page, and 300 rows high.
const QRect browserBounds(100, 100, 320, 300);
/// The middle 200 columns of the browser, its full height: page columns 40 … 239.
const QRectF captureArea(140, 100, 200, 300);

/// A browser showing a page of 1500 rows, and a controller.
class CaptureFlowTest : public CaptureModelFixture {
protected:
    CaptureFlowTest() {
        addBrowser(browserBounds, m_page);
        makeModel();
    }

    const PixelFrame m_page = makePage(320, 1500, 3);
};

// Converting both sides lets images with the same pixels but different formats compare equal.
QImage rgbx(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGBX8888);
}

} // namespace

TEST_F(CaptureFlowTest, AutoScrollCapturesTheWholePageIntoThePreview) {
    ASSERT_TRUE(startCapture(captureArea));
    EXPECT_EQ(model().phase(), CapturePhase::capturing);
    EXPECT_FALSE(model().canFinish());
    advance(50ms);
    // After 50 ms the first frame holds the whole 300-row area, and nothing has scrolled yet.
    EXPECT_EQ(model().captureHeight(), 300);
    EXPECT_EQ(model().finishButtonTitle(), "Finish Capture");
    EXPECT_FALSE(model().didStartAutoScroll());
    ASSERT_TRUE(model().scrollTarget());

    model().toggleAutoScroll();
    EXPECT_TRUE(model().isAutoScrolling());
    EXPECT_TRUE(model().didStartAutoScroll());
    // 1200 rows to go at 6 pixels every 40 ms.
    advance(9s);
    // At 6 rows every 40 ms, the 1200 rows take 200 steps, or 8 seconds, so after 9 seconds the
    // whole page is in.
    EXPECT_EQ(model().captureHeight(), 1500);
    EXPECT_EQ(model().status(), "Auto-scrolling");
    // Three more seconds with nothing new switch the status to waiting. Five seconds after that,
    // Auto-scroll stops by itself.
    advance(3s);
    EXPECT_EQ(model().status(), "Waiting for more content…");
    EXPECT_TRUE(model().isAutoScrolling());
    advance(5s);
    EXPECT_FALSE(model().isAutoScrolling());
    EXPECT_TRUE(model().captureNeedsRecovery());
    EXPECT_EQ(model().finishButtonTitle(), "Review Capture");

    EXPECT_TRUE(model().didStartAutoScroll());

    finish();
    EXPECT_EQ(model().phase(), CapturePhase::preview);
    // The next capture starts without Auto-scroll behind it.
    EXPECT_FALSE(model().didStartAutoScroll());
    EXPECT_FALSE(model().scrollTarget());
    ASSERT_TRUE(model().capturedScreenshot());
    // The area's page columns 40 to 239 across all 1500 rows make up the expected stitched image.
    const QImage expected = pageArea(m_page, QRect(40, 0, 200, 1500));
    EXPECT_EQ(stacked(*model().capturedScreenshot()), expected);
    EXPECT_EQ(rgbx(model().preview()), expected);
    EXPECT_FALSE(model().hasMultipleParts());
    EXPECT_TRUE(model().canExportImage());
    EXPECT_TRUE(model().alert().isEmpty());
    EXPECT_EQ(m_statuses,
              (std::vector<QString>{
                  "Starting capture…",
                  "Waiting for the first image. Keep the capture area visible.",
                  "Scroll down or start Auto-scroll.",
                  "Auto-scrolling",
                  "Waiting for more content…",
                  "No new content yet. Review the capture, resume Auto-scroll, or scroll manually.",
                  "Preparing screenshot…",
                  "",
              }));
}

TEST_F(CaptureFlowTest, ScrollingUpCapturesThePageFromItsEnd) {
    // The first browser is replaced by a fresh one, which is then scrolled by 1200 rows, the
    // page's 1500 minus the 300 shown, to reach its end.
    m_desktop.removeWindow(browser);
    addBrowser(browserBounds, m_page);
    // The page is shown at its end; scrolling up reveals what lies above.
    m_desktop.postScroll(browserBounds.center(), QPoint(0, 1200));
    startCaptureWithFirstFrame(captureArea, ScrollDirection::up);
    EXPECT_EQ(model().status(), "Scroll up or start Auto-scroll.");
    model().toggleAutoScroll();
    advance(9s);
    // Nine seconds cover the 1200 rows upward. Toggling after that pauses Auto-scroll without
    // ending the capture.
    model().toggleAutoScroll();
    EXPECT_EQ(model().status(), "Auto-scroll paused. You can scroll manually.");
    finish();
    ASSERT_TRUE(model().capturedScreenshot());
    EXPECT_EQ(stacked(*model().capturedScreenshot()), pageArea(m_page, QRect(40, 0, 200, 1500)));
}

TEST_F(CaptureFlowTest, LostOverlapByHandAsksToScrollBack) {
    startCaptureWithFirstFrame(captureArea);
    // 100 rows scrolled by hand add 100 to the height, taking it from 300 to 400.
    scrollByHand(QPoint(0, 100));
    advance(50ms);
    EXPECT_EQ(model().status(), "Capturing");
    EXPECT_EQ(model().captureHeight(), 400);

    // Further than the area is high: nothing left to align with.
    scrollByHand(QPoint(0, 400));
    advance(50ms);
    const QString scrollBack = "Scroll back until the last captured content is visible. Then keep scrolling.";
    EXPECT_TRUE(model().waitingForOverlap());
    EXPECT_TRUE(model().captureNeedsRecovery());
    EXPECT_EQ(model().status(), scrollBack);
    EXPECT_EQ(model().finishButtonTitle(), "Review Capture");
    EXPECT_FALSE(model().canAutoScroll());

    const size_t statusesBefore = m_statuses.size();
    scrollByHand(QPoint(0, 50));
    advance(50ms);
    EXPECT_EQ(m_statuses.size(), statusesBefore) << "a second lost overlap changes nothing";

    // Scrolling back 450 rows undoes both the 400 and the 50, so the last captured content is in
    // view again and the overlap is found.
    scrollByHand(QPoint(0, -450));
    advance(50ms);
    EXPECT_FALSE(model().waitingForOverlap());
    EXPECT_FALSE(model().captureNeedsRecovery());
    EXPECT_EQ(model().status(), "Ready to capture more. Keep scrolling.");
    EXPECT_EQ(model().finishButtonTitle(), "Finish Capture");

    // The height goes on from 400.
    scrollByHand(QPoint(0, 100));
    advance(50ms);
    EXPECT_EQ(model().captureHeight(), 500);
    EXPECT_EQ(model().status(), "Capturing");
}

TEST_F(CaptureFlowTest, PartLimitThenContinueInANewPart) {
    // With the 300-row first frame, 600 rows of Auto-scroll at 150 rows a second (4 seconds) reach
    // the 900-row cap, so 5 seconds are enough.
    makeModel(900);
    startCaptureWithFirstFrame(captureArea);
    model().toggleAutoScroll();
    advance(5s);
    EXPECT_TRUE(model().reachedLimit());
    EXPECT_FALSE(model().isAutoScrolling());
    EXPECT_TRUE(model().captureNeedsRecovery());
    EXPECT_EQ(model().status(),
              "Image size limit reached. Start a new part or finish with what you’ve captured.");
    EXPECT_EQ(model().finishButtonTitle(), "Keep Partial Capture");
    EXPECT_TRUE(model().canFinish());
    EXPECT_FALSE(model().canAutoScroll());
    const int64_t fullHeight = model().captureHeight();

    // Further scrolling changes nothing until the next part starts.
    scrollByHand(QPoint(0, 60));
    advance(100ms);
    EXPECT_EQ(model().captureHeight(), fullHeight);
    EXPECT_EQ(model().capturePart(), 1);

    // The next part is prepared in the background, so until settle the controller reports
    // continuing and can't finish.
    model().beginNextPart();
    EXPECT_TRUE(model().isContinuingPart());
    EXPECT_FALSE(model().canFinish());
    EXPECT_EQ(model().status(), "Preparing the next part…");
    settle();
    EXPECT_FALSE(model().isContinuingPart());
    EXPECT_EQ(model().capturePart(), 2);
    EXPECT_FALSE(model().reachedLimit());
    EXPECT_FALSE(model().captureNeedsRecovery());
    EXPECT_EQ(model().finishButtonTitle(), "Finish Capture");
    // Auto-scroll ran into the limit, so it goes on in the new part by itself.
    EXPECT_TRUE(model().isAutoScrolling());
    EXPECT_EQ(model().status(), "Auto-scrolling");

    // Six seconds carry Auto-scroll through the rows still missing, and the two parts stacked give
    // back the whole page.
    advance(6s);
    finish();
    ASSERT_TRUE(model().capturedScreenshot());
    const CapturedScreenshot& screenshot = *model().capturedScreenshot();
    ASSERT_EQ(screenshot.parts.size(), 2u);
    EXPECT_TRUE(model().hasMultipleParts());
    EXPECT_EQ(stacked(screenshot), pageArea(m_page, QRect(40, 0, 200, 1500)));

    const QUuid firstPreview = model().previewID();
    // Switching parts is background work, and export is blocked until it is done.
    model().selectPart(1);
    EXPECT_TRUE(model().isEditing());
    EXPECT_FALSE(model().canExportImage());
    settle();
    EXPECT_FALSE(model().isEditing());
    EXPECT_EQ(model().selectedPartIndex(), 1);
    EXPECT_NE(model().previewID(), firstPreview);
    EXPECT_EQ(rgbx(model().preview()), rgbx(*screenshot.parts[1].loadImage()));

    const QUuid secondPreview = model().previewID();
    // Selecting the part already shown does nothing. A capture of two parts has no index 2.
    // Neither call starts editing or changes the preview.
    model().selectPart(1);
    model().selectPart(2);
    EXPECT_FALSE(model().isEditing());
    EXPECT_EQ(model().previewID(), secondPreview);
}

TEST_F(CaptureFlowTest, NoFirstImageOffersARetryThatStartsAgain) {
    // Blank frames for the first 5.3 seconds: nothing to stitch.
    m_desktop.scriptFrameStatuses(std::vector<FrameStatus>(160, FrameStatus::blank));
    ASSERT_TRUE(startCapture(captureArea));
    // At 4.9 seconds no retry is offered yet. The offer appears at 5 seconds.
    advance(4900ms);
    EXPECT_FALSE(model().canRetryFirstFrame());
    EXPECT_EQ(model().status(), "Waiting for the first image. Keep the capture area visible.");
    advance(100ms);
    EXPECT_TRUE(model().canRetryFirstFrame());
    EXPECT_EQ(model().status(), "No image yet. Keep the window visible and in place, then retry.");
    EXPECT_EQ(model().phase(), CapturePhase::capturing);

    model().retryFirstFrame();
    EXPECT_EQ(model().phase(), CapturePhase::starting);
    EXPECT_EQ(model().status(), "Restarting capture…");
    EXPECT_FALSE(model().canRetryFirstFrame());
    settle();
    // The retry opened a second stream.
    EXPECT_EQ(m_grabber.streamCount(), 2);
    EXPECT_EQ(model().phase(), CapturePhase::capturing);
    advance(1s);
    EXPECT_EQ(model().status(), "Scroll down or start Auto-scroll.");
    EXPECT_EQ(model().captureHeight(), 300);
    // Neither watchdog fires once an image arrived.
    advance(6s);
    EXPECT_FALSE(model().canRetryFirstFrame());
}

TEST_F(CaptureFlowTest, AFirstFrameAfterTheRetryOfferStillStartsTheCapture) {
    m_desktop.scriptFrameStatuses(std::vector<FrameStatus>(160, FrameStatus::blank));
    ASSERT_TRUE(startCapture(captureArea));
    // The blank frames last about 5.3 seconds. Between 5 and 6 seconds the retry is offered, and
    // it is withdrawn once the first image arrives on the same single stream.
    advance(5s);
    EXPECT_TRUE(model().canRetryFirstFrame());
    advance(1s);
    EXPECT_FALSE(model().canRetryFirstFrame());
    EXPECT_EQ(model().status(), "Scroll down or start Auto-scroll.");
    EXPECT_EQ(model().phase(), CapturePhase::capturing);
    EXPECT_EQ(m_grabber.streamCount(), 1);
    // An image has arrived, so a retry is ignored.
    model().retryFirstFrame();
    EXPECT_EQ(model().phase(), CapturePhase::capturing) << "no retry once an image arrived";
}

TEST_F(CaptureFlowTest, AStreamThatStopsEndsTheCaptureWithWhatItHolds) {
    const std::string message = CaptureFailure::windowUnavailable().message();
    struct Case {
        const char* name;
        bool framesBeforeStop;
        CapturePhase phase;
        QString status;
        QString alert;
    };
    // With frames flowing, the first image of the 200-row area arrives before the stop, and the
    // preview keeps it. With the first ten frames scripted idle, no image arrives within 100 ms,
    // so the capture stays in starting and offers a retry.
    const Case cases[] = {
        {"after 200 rows", true, CapturePhase::preview, "",
         "Capture was interrupted. The preview shows what was captured. " + QString::fromStdString(message)},
        {"before the first image", false, CapturePhase::starting,
         "Capture stopped before the first image. " + QString::fromStdString(message), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeModel();
        m_desktop.scriptFrameStatuses(
            std::vector<FrameStatus>(c.framesBeforeStop ? 0 : 10, FrameStatus::idle));
        ASSERT_TRUE(startCapture(QRectF(140, 150, 200, 200)));
        advance(100ms);
        m_desktop.stopStreams(CaptureFailure::windowUnavailable());
        settle();
        EXPECT_EQ(model().phase(), c.phase);
        EXPECT_EQ(model().status(), c.status);
        EXPECT_EQ(model().alert(), c.alert);
        EXPECT_EQ(model().canRetryFirstFrame(), !c.framesBeforeStop);
        if (c.framesBeforeStop) {
            EXPECT_EQ(model().preview().height(), 200);
        }
        // Cancelling clears this case's capture before the next case makes its controller.
        model().cancel();
    }
}

TEST_F(CaptureFlowTest, ProgressReportsApplyOnlyInOrderAndForTheCurrentCapture) {
    const std::optional<QUuid> id = startCapture(captureArea);
    ASSERT_TRUE(id);
    // The reports are given directly. Their second value is the height, the third the part, and
    // the last orders them.
    model().updateStatus({StitchUpdate::started, 300, 1, 1}, *id);
    model().updateStatus({StitchUpdate::appended, 500, 1, 5}, *id);
    // Report 4 arrives after report 5 and is dropped, so the height stays 500.
    model().updateStatus({StitchUpdate::appended, 400, 1, 4}, *id);
    EXPECT_EQ(model().captureHeight(), 500);
    // A report under another capture's id changes nothing.
    model().updateStatus({StitchUpdate::appended, 900, 1, 6}, QUuid::createUuid());
    EXPECT_EQ(model().captureHeight(), 500);

    model().updateStatus({StitchUpdate::reachedLimit, 600, 1, 7}, *id);
    // Once part 1 has reached its limit, a lost overlap reported for that part doesn't count.
    model().updateStatus({StitchUpdate::lostOverlap, 600, 1, 8}, *id);
    EXPECT_FALSE(model().waitingForOverlap()) << "reports of the full part are ignored";
    // The first report for part 2 clears the limit and the recovery state.
    model().updateStatus({StitchUpdate::appended, 120, 2, 9}, *id);
    EXPECT_EQ(model().capturePart(), 2);
    EXPECT_EQ(model().captureHeight(), 120);
    EXPECT_FALSE(model().reachedLimit());
    EXPECT_FALSE(model().captureNeedsRecovery());
    EXPECT_EQ(model().status(), "Capturing");
}

TEST_F(CaptureFlowTest, StartsThatCannotBeginLeaveAnAlert) {
    struct Case {
        const char* name;
        QRectF area;
        bool permission;
        QString alert;
    };
    const Case cases[] = {
        {"no screen-recording permission", captureArea, false,
         "Ferrowind needs permission to take screenshots. Allow screen sharing for Ferrowind when your "
         "desktop "
         "asks, then try again."},
        {"area across two windows", QRectF(140, 300, 200, 300), true,
         "Select an area completely inside one window to take a scrolling screenshot."},
        {"area beside every window", QRectF(600, 100, 200, 300), true,
         "Select an area completely inside one window to take a scrolling screenshot."},
    };
    // The second window sits right under the browser, on rows 400 to 699, so an area from row 300
    // to 600 crosses both windows.
    SimWindow other;
    other.windowID = 9;
    other.processID = 200;
    other.bounds = QRect(100, 400, 320, 300);
    other.content = makeBlankPage(320, 300);
    m_desktop.addWindow(other);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeModel();
        m_permission.setAccess(c.permission);
        startCapture(c.area);
        EXPECT_EQ(model().phase(), CapturePhase::idle);
        EXPECT_EQ(model().alert(), c.alert);
        // A refused start never opens a stream.
        EXPECT_EQ(m_grabber.streamCount(), 0);
    }
    makeModel();
    // Access is denied at first but granted when asked, so the start goes ahead.
    m_permission.setAccess(false, true);
    EXPECT_TRUE(startCapture(captureArea)) << "access granted when asked";
}

TEST_F(CaptureFlowTest, WhereTheDesktopListsNoWindowsTheAreaAloneIsCaptured) {
    m_windows.setListsWindows(false);
    struct Case {
        const char* name;
        QRectF area;
    };
    // Whether an area lies in one window cannot be known: none is refused for that.
    const Case cases[] = {
        {"area inside the browser", captureArea},
        {"area across the browser's edge", QRectF(140, 300, 200, 300)},
        {"area beside the browser", QRectF(600, 100, 200, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeModel();
        // With no window list, every area starts a capture of the area alone, and no scroll target
        // is found.
        EXPECT_TRUE(startCapture(c.area));
        advance(50ms);
        EXPECT_EQ(model().phase(), CapturePhase::capturing);
        EXPECT_GT(model().captureHeight(), 0);
        EXPECT_TRUE(model().alert().isEmpty());
        EXPECT_FALSE(model().scrollTarget());
        model().cancel();
    }

    // Without a way to post wheel events the user scrolls by hand, told so, not that a window is missing.
    makeModel();
    startCaptureWithFirstFrame(captureArea);
    // Wheel events are switched off only after the first frame, so Auto-scroll is refused while
    // capturing goes on.
    m_events.setAvailable(false);
    model().toggleAutoScroll();
    EXPECT_FALSE(model().isAutoScrolling());
    EXPECT_EQ(model().status(), "Auto-scroll is unavailable. You can scroll manually.");
    // Six scrolls of 100 rows take the height from 300 to 900.
    for (int scrolled = 0; scrolled < 600; scrolled += 100) {
        scrollByHand(QPoint(0, 100));
        advance(50ms);
    }
    EXPECT_EQ(model().captureHeight(), 900);

    // With one, Auto-scroll goes on from there, without a target window to bring forward or watch.
    m_events.setAvailable(true);
    model().toggleAutoScroll();
    EXPECT_TRUE(model().isAutoScrolling());
    EXPECT_EQ(model().status(), "Auto-scrolling");
    // The remaining 600 rows need 4 seconds of Auto-scroll, so 9 seconds leave ample margin.
    advance(9s);
    EXPECT_EQ(model().captureHeight(), 1500);
    finish();
    ASSERT_TRUE(model().capturedScreenshot());
    EXPECT_EQ(stacked(*model().capturedScreenshot()), pageArea(m_page, QRect(40, 0, 200, 1500)));
    EXPECT_TRUE(model().alert().isEmpty());
    // No window is known here, so no status may mention one.
    for (const QString& status : m_statuses) {
        EXPECT_FALSE(status.contains("window")) << status.toStdString();
    }
}

TEST_F(CaptureFlowTest, AStreamTheUserDeclinedToShareEndsQuietly) {
    // Ten idle frames keep the first image from arriving before the stream ends.
    m_desktop.scriptFrameStatuses(std::vector<FrameStatus>(10, FrameStatus::idle));
    ASSERT_TRUE(startCapture(captureArea));
    m_desktop.stopStreams(CaptureError::cancelled("You cancelled the screen sharing."));
    settle();
    // A declined share ends as a cancellation: back to idle, with no alert, status or retry offer,
    // and the overlay gone.
    EXPECT_EQ(model().phase(), CapturePhase::idle);
    EXPECT_TRUE(model().alert().isEmpty());
    EXPECT_TRUE(model().status().isEmpty());
    EXPECT_FALSE(model().canRetryFirstFrame());
    EXPECT_FALSE(m_overlay.capture);
}

TEST_F(CaptureFlowTest, CancelReturnsToThePreviewThatWasShown) {
    startCaptureWithFirstFrame(captureArea);
    // Cancelling before any preview exists returns to idle.
    model().cancel();
    EXPECT_EQ(model().phase(), CapturePhase::idle);
    EXPECT_EQ(model().status(), "");
    advance(6s);
    EXPECT_EQ(model().status(), "") << "no watchdog or report of the cancelled capture";

    startCaptureWithFirstFrame(captureArea);
    finish();
    ASSERT_EQ(model().phase(), CapturePhase::preview);
    const QUuid shown = model().previewID();
    // Cancelling while a preview is shown keeps it.
    model().cancel();
    EXPECT_EQ(model().phase(), CapturePhase::preview);

    ASSERT_TRUE(startCapture(captureArea));
    // A cancelled new capture falls back to the preview shown before, with the same id and its
    // image intact.
    model().cancel();
    EXPECT_EQ(model().phase(), CapturePhase::preview);
    EXPECT_EQ(model().previewID(), shown);
    EXPECT_FALSE(model().preview().isNull());
}

TEST_F(CaptureFlowTest, PreferencesAreReadAtConstructionAndThePaceIsStored) {
    // The values stored before construction are what the new controller reads.
    m_preferences.setValue("autoScrollPace", "slow");
    m_preferences.setValue("ocrLanguages", QStringList{"sv-SE", "en-US"});
    m_preferences.setValue("keepLastCaptureLocally", true);
    makeModel();
    EXPECT_EQ(model().scrollPace(), ScrollPace::slow);
    EXPECT_EQ(model().ocrLanguages(), (QStringList{"sv-SE", "en-US"}));
    EXPECT_TRUE(model().recoveryEnabled());
    EXPECT_FALSE(model().includeStepNotesInPDF());

    model().setScrollPace(ScrollPace::normal);
    EXPECT_EQ(m_preferences.value("autoScrollPace").toString(), "normal");
    // "fast" is not a known pace, so the next controller reads it as normal.
    m_preferences.setValue("autoScrollPace", "fast");
    makeModel();
    EXPECT_EQ(model().scrollPace(), ScrollPace::normal) << "anything but \"slow\" is normal";
}

TEST_F(CaptureFlowTest, PaceAndStepNotesAreWrittenBackAtConstruction) {
    struct Case {
        QVariant storedPace;
        QVariant storedNotes;
        QString pace;
        bool notes;
    };
    // Each case expects the value read to be stored back, so missing or unreadable values are
    // replaced by their defaults.
    const Case cases[] = {
        {QVariant(), QVariant(), "normal", false},
        {"fast", "banana", "normal", false}, // unreadable values read as their defaults
        {"slow", true, "slow", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pace.toStdString());
        m_preferences.setValue("autoScrollPace", c.storedPace);
        m_preferences.setValue("includeStepNotesInPDF", c.storedNotes);
        makeModel();
        EXPECT_EQ(m_preferences.value("autoScrollPace"), QVariant(c.pace));
        EXPECT_EQ(m_preferences.value("includeStepNotesInPDF"), QVariant(c.notes));
        EXPECT_EQ(model().includeStepNotesInPDF(), c.notes);
    }
}

TEST_F(CaptureFlowTest, TheStepNotesToggleIsStoredAndAnnouncedOnce) {
    makeModel();
    int announced = 0;
    QObject::connect(&model(), &CaptureModel::includeStepNotesInPDFChanged, [&announced] { ++announced; });
    model().setIncludeStepNotesInPDF(true);
    // Setting the same value again neither stores nor announces anything, so the count stays at 1.
    model().setIncludeStepNotesInPDF(true);
    EXPECT_TRUE(model().includeStepNotesInPDF());
    EXPECT_EQ(m_preferences.value("includeStepNotesInPDF"), QVariant(true));
    EXPECT_EQ(announced, 1);
    makeModel();
    EXPECT_TRUE(model().includeStepNotesInPDF()) << "read back by the next controller";
}

TEST_F(CaptureFlowTest, ADamagedLanguageListReadsAsAutomaticDetection) {
    struct Case {
        const char* name;
        QStringList stored;
        QStringList read;
    };
    // A list of 100000 entries is dropped as a whole. An overlong or empty entry is dropped alone,
    // and the rest of the list is kept.
    const Case cases[] = {
        {"far too many entries", QStringList(100000, QStringLiteral("en-US")), {}},
        {"an entry no language tag is as long as", {QString(5000, 'x'), "sv-SE"}, {"sv-SE"}},
        {"empty entries", {"", "en-US"}, {"en-US"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_preferences.setValue("ocrLanguages", c.stored);
        makeModel();
        EXPECT_EQ(model().ocrLanguages(), c.read);
    }
}
