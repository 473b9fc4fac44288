/*
 * Integration tests for the capture entry points: selecting a still or scrolling area on the
 * overlay, capturing the display under the pointer, picking a window, and repeating the last area,
 * including after a model restart. The fixture builds a desktop with two screens and one browser
 * showing a tall synthetic page, then drives the model only through the scripted overlay, window
 * chooser, focus, permission and clock. Each test checks the model's phase, status and alert text,
 * what the overlay shows, the preview pixels, the remembered area in the preferences, and the
 * scale at which captured text is read.
 */
#include <support/CaptureModelFixture.h>

#include <support/SyntheticPage.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// The browser's top left corner is at (100, 100), so a screen point (x, y) inside it shows page
// pixel (x − 100, y − 100) until the page is scrolled.
const QRect browserBounds(100, 100, 320, 300);
/// Inside the browser: page columns 40 … 239, rows 20 … 219.
const QRectF insideBrowser(140, 120, 200, 200);
/// The second screen: right of the first, twice as dense.
const CaptureDisplay secondScreen{2, QRect(1280, 0, 800, 600), 2, QPoint(1280, 0)};

// Converts the preview to one pixel format, because QImage equality also compares formats and
// would fail on identical pixels stored differently.
QImage rgbx(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGBX8888);
}

/// A browser and a controller; the capture entry points are played through the scripted overlay and picker.
class CaptureTargetsTest : public CaptureModelFixture {
protected:
    // The second screen must be added before makeModel, so the model sees both displays; the first
    // test expects the overlay to offer exactly two.
    CaptureTargetsTest() {
        m_desktop.addScreen(secondScreen);
        addBrowser(browserBounds, m_page);
        makeModel();
    }

    /// Lets a still image be taken.
    void takeStill() { advance(CaptureModel::stillCaptureDelay + tick); }

    // Drops the model and builds a new one over the same preferences and desktop, which stands in
    // for an application restart: only what the model wrote to m_preferences survives it.
    void restartModel() {
        m_model.reset();
        makeModel();
    }

    // Reads the remembered area back from the preference the model writes, rather than from the
    // model, so the tests prove it was actually stored.
    std::optional<SavedArea> storedArea() const {
        return SavedArea::fromJson(m_preferences.value(PreferenceKey::lastCaptureArea).toByteArray());
    }

    // The page is 1500 rows tall but the browser shows only 300, which leaves room to scroll.
    const PixelFrame m_page = makePage(320, 1500, 5);
};

} // namespace

TEST_F(CaptureTargetsTest, AStillAreaIsSelectedOnTheOverlayAndShownAsItLooked) {
    model().beginSelection(AreaCaptureMode::still, ScrollDirection::up);
    EXPECT_EQ(model().phase(), CapturePhase::selecting);
    EXPECT_EQ(model().status(), "Drag to select an area");
    ASSERT_TRUE(m_overlay.selection);
    EXPECT_EQ(m_overlay.selection->instruction, "Drag to select an area");
    // A still selection accepts any area of at least one pixel; the scrolling test below expects a
    // minimum of 64.
    EXPECT_EQ(m_overlay.selection->minimumPixels, 1);
    EXPECT_EQ(m_overlay.selection->displays.size(), 2u);
    EXPECT_EQ(model().scrollDirection(), ScrollDirection::up);

    m_overlay.choose(insideBrowser);
    EXPECT_EQ(model().phase(), CapturePhase::starting);
    EXPECT_EQ(model().status(), "Starting capture…");
    // The overlay must be gone before the still image is taken, otherwise it would appear in the
    // capture.
    EXPECT_FALSE(m_overlay.selection); // hidden before the image is taken
    takeStill();

    EXPECT_EQ(model().phase(), CapturePhase::preview);
    // insideBrowser (140, 120, 200×200) minus the browser origin (100, 100) gives page rectangle
    // (40, 20, 200×200).
    EXPECT_EQ(rgbx(model().preview()), pageArea(m_page, QRect(40, 20, 200, 200)));
    // The remembered area keeps display ID 1 and the rectangle as selected; a still area has no
    // scroll direction.
    const SavedArea saved{1, insideBrowser, AreaCaptureMode::still, std::nullopt};
    EXPECT_EQ(model().lastArea(), saved);
    EXPECT_EQ(storedArea(), saved);
}

// Only a scrolling selection on a desktop that lists windows asks for an area inside one window;
// the other three cases fall back to the plain instruction.
TEST_F(CaptureTargetsTest, TheSelectionAsksForOneWindowOnlyWhereTheDesktopListsWindows) {
    struct Case {
        const char* name;
        AreaCaptureMode mode;
        bool listsWindows;
        QString instruction;
    };
    const Case cases[] = {
        {"scrolling, windows listed", AreaCaptureMode::scrolling, true,
         "Drag to select an area inside one window"},
        {"scrolling, no window list", AreaCaptureMode::scrolling, false, "Drag to select an area"},
        {"still, windows listed", AreaCaptureMode::still, true, "Drag to select an area"},
        {"still, no window list", AreaCaptureMode::still, false, "Drag to select an area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_windows.setListsWindows(c.listsWindows);
        // The restart is needed because the model reads setListsWindows only when it is built.
        restartModel();
        model().beginSelection(c.mode, ScrollDirection::down);
        EXPECT_EQ(model().status(), c.instruction);
        ASSERT_TRUE(m_overlay.selection);
        EXPECT_EQ(m_overlay.selection->instruction, c.instruction);
        // Cancelling before the next case means every case starts again from the idle phase.
        model().cancel();
    }
}

TEST_F(CaptureTargetsTest, AScrollingSelectionShowsTheCaptureFrameAndBecomesTheLastAreaOnceTheStreamRuns) {
    model().beginSelection(AreaCaptureMode::scrolling, ScrollDirection::down);
    EXPECT_EQ(model().status(), "Drag to select an area inside one window");
    EXPECT_EQ(m_overlay.selection->minimumPixels, 64);

    m_overlay.choose(insideBrowser);
    ASSERT_TRUE(m_overlay.capture);
    EXPECT_EQ(m_overlay.capture->rect, insideBrowser);
    EXPECT_EQ(model().phase(), CapturePhase::starting);
    // A scrolling area is not remembered while the capture is only starting; it is stored only
    // once the phase reaches capturing, after settle.
    EXPECT_FALSE(model().hasLastArea());
    settle();
    EXPECT_EQ(model().phase(), CapturePhase::capturing);
    EXPECT_EQ(storedArea(), (SavedArea{1, insideBrowser, AreaCaptureMode::scrolling, ScrollDirection::down}));
    advance(50ms);
    // After 50 ms the capture height equals the selected area's height of 200, because nothing has
    // been scrolled yet.
    EXPECT_EQ(model().captureHeight(), 200);

    finish();
    EXPECT_FALSE(m_overlay.capture);
    EXPECT_EQ(rgbx(model().preview()), pageArea(m_page, QRect(40, 20, 200, 200)));
}

TEST_F(CaptureTargetsTest, FailedSelectionsEndWithTheirTextAndCancelReturnsToThePreviousPhase) {
    struct Case {
        const char* name;
        AreaCaptureMode mode;
        QRectF area;
        QString alert;
    };
    const Case cases[] = {
        {"scrolling across the window's edge", AreaCaptureMode::scrolling, QRectF(50, 150, 200, 200),
         "Select an area completely inside one window to take a scrolling screenshot."},
        {"still beyond every screen", AreaCaptureMode::still, QRectF(5000, 5000, 10, 10),
         "The selected area is outside the display. Select a new area and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dismissing first clears the previous case's alert, so each case's alert check sees only
        // its own text.
        model().dismissAlert();
        model().beginSelection(c.mode, ScrollDirection::down);
        m_overlay.choose(c.area);
        takeStill();
        EXPECT_EQ(model().phase(), CapturePhase::idle);
        EXPECT_EQ(model().alert(), c.alert);
        // A failed selection leaves neither the selection overlay nor the capture frame on screen,
        // and nothing is remembered.
        EXPECT_FALSE(m_overlay.selection || m_overlay.capture);
        EXPECT_FALSE(model().hasLastArea());
    }

    model().dismissAlert();
    model().beginSelection(AreaCaptureMode::still, ScrollDirection::down);
    m_overlay.choose(insideBrowser);
    takeStill();
    ASSERT_EQ(model().phase(), CapturePhase::preview);
    const QUuid shown = model().previewID();

    model().beginSelection(AreaCaptureMode::scrolling, ScrollDirection::down);
    // Cancelling a selection started over a preview returns to that same preview, identified by
    // its unchanged ID, with status and alert both empty.
    m_overlay.selection->onCancel();
    EXPECT_EQ(model().phase(), CapturePhase::preview);
    EXPECT_EQ(model().previewID(), shown);
    EXPECT_EQ(model().status(), "");
    EXPECT_EQ(model().alert(), "");
    EXPECT_FALSE(m_overlay.selection);
}

TEST_F(CaptureTargetsTest, NothingBeginsWithoutPermissionOrWhileACaptureRuns) {
    m_permission.setAccess(false);
    model().beginSelection(AreaCaptureMode::still, ScrollDirection::down);
    EXPECT_EQ(model().phase(), CapturePhase::idle);
    EXPECT_FALSE(m_overlay.selection);
    // Without screen-capture permission nothing begins: no overlay appears, the phase stays idle,
    // and the alert explains what is missing.
    EXPECT_TRUE(model().alert().startsWith("Ferrowind needs permission to take screenshots."));

    m_permission.setAccess(true);
    model().beginSelection(AreaCaptureMode::still, ScrollDirection::down);
    // Both calls are ignored while a selection is in progress: the overlay was asked to select
    // only once, and no window chooser opens.
    model().captureDisplay();
    model().captureWindow();
    EXPECT_EQ(model().phase(), CapturePhase::selecting);
    EXPECT_EQ(m_overlay.selectCount, 1);
    EXPECT_FALSE(m_windowChooser.isOpen());
}

TEST_F(CaptureTargetsTest, TheDisplayUnderThePointerIsCapturedOrElseTheFirst) {
    struct Case {
        const char* name;
        std::optional<QPoint> pointer;
        QSize size;
    };
    const Case cases[] = {
        {"on the second screen", QPoint(2000, 300), QSize(1600, 1200)},
        {"on the first screen", QPoint(10, 10), QSize(1280, 800)},
        {"outside every screen", QPoint(-50, 5000), QSize(1280, 800)},
        {"unknown", std::nullopt, QSize(1280, 800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_focus.movePointer(c.pointer);
        model().captureDisplay();
        EXPECT_EQ(model().status(), "Capturing display…");
        EXPECT_EQ(model().phase(), CapturePhase::starting);
        takeStill();
        EXPECT_EQ(model().phase(), CapturePhase::preview);
        EXPECT_EQ(model().preview().size(), c.size);
    }
    // Display captures never set the last area, even after four of them.
    EXPECT_FALSE(model().hasLastArea()); // only selected areas are remembered
}

TEST_F(CaptureTargetsTest, AWindowIsPickedFromOtherProgramsWindows) {
    // This window belongs to the test's own process, so the chooser must leave it out and offer
    // only the browser.
    SimWindow own;
    own.windowID = 99;
    own.processID = ownProcess;
    own.bounds = QRect(600, 100, 300, 300);
    own.content = makeBlankPage(300, 300);
    m_desktop.addWindow(own);

    model().captureWindow();
    EXPECT_EQ(model().phase(), CapturePhase::selecting);
    EXPECT_EQ(model().status(), "Finding windows…");
    ASSERT_TRUE(m_windowChooser.isOpen());
    ASSERT_EQ(m_windowChooser.offered.size(), 1u);
    EXPECT_EQ(m_windowChooser.offered[0].windowID, browser);

    // Answering with no window, as Escape does, returns to idle without an alert.
    m_windowChooser.answer(std::nullopt); // Escape
    EXPECT_EQ(model().phase(), CapturePhase::idle);
    EXPECT_EQ(model().alert(), "");

    model().captureWindow();
    m_windowChooser.answer(browser);
    EXPECT_EQ(model().status(), "Capturing window…");
    EXPECT_EQ(model().phase(), CapturePhase::starting);
    takeStill();
    EXPECT_EQ(model().phase(), CapturePhase::preview);
    // The browser's window capture is its full 320×300 bounds, which is the top of the page.
    EXPECT_EQ(rgbx(model().preview()), pageArea(m_page, QRect(0, 0, 320, 300)));

    model().captureWindow();
    // The window disappears between being chosen and being captured; the failure alert appears
    // while the earlier preview stays shown.
    m_desktop.removeWindow(browser);
    m_windowChooser.answer(browser);
    takeStill();
    EXPECT_EQ(model().alert(), QString::fromStdString(CaptureFailure::windowUnavailable().message()));
    EXPECT_EQ(model().phase(), CapturePhase::preview);

    model().dismissAlert();
    model().captureWindow();
    // With the browser gone and the test's own window left out, nothing can be offered, so the
    // chooser never opens and an alert explains why.
    EXPECT_FALSE(m_windowChooser.isOpen());
    EXPECT_EQ(model().alert(), "No windows are available to capture. Open a window and try again.");
}

TEST_F(CaptureTargetsTest, RepeatLastAreaAfterARestartSkipsTheOverlay) {
    model().repeatLastArea();
    EXPECT_EQ(model().phase(), CapturePhase::idle); // nothing to repeat

    model().beginSelection(AreaCaptureMode::still, ScrollDirection::down);
    m_overlay.choose(insideBrowser);
    takeStill();
    restartModel();
    ASSERT_TRUE(model().hasLastArea());
    // Scrolling by 100 rows before the repeat proves the repeat takes new pixels: the preview
    // becomes page rows 120 … 319, not the earlier 20 … 219.
    m_desktop.postScroll(insideBrowser.center().toPoint(), QPoint(0, 100));

    // Resetting the counter lets the check below show that repeating the area never opened the
    // overlay.
    m_overlay.selectCount = 0;
    model().repeatLastArea();
    EXPECT_EQ(model().phase(), CapturePhase::starting);
    takeStill();
    EXPECT_EQ(m_overlay.selectCount, 0);
    EXPECT_EQ(model().phase(), CapturePhase::preview);
    EXPECT_EQ(rgbx(model().preview()), pageArea(m_page, QRect(40, 120, 200, 200)));
    EXPECT_EQ(model().scrollDirection(), ScrollDirection::down);
}

TEST_F(CaptureTargetsTest, RepeatingAScrollingAreaStartsTheStreamInItsDirection) {
    // The stored rectangle is relative to display 2; adding that display's origin at x 1280 gives
    // 120 + 1280 = 1400 on the desktop.
    const QRectF onSecond(1400, 100, 300, 200);
    m_preferences.setValue(
        PreferenceKey::lastCaptureArea,
        SavedArea{2, QRectF(120, 100, 300, 200), AreaCaptureMode::scrolling, ScrollDirection::left}.toJson());
    SimWindow wide;
    wide.windowID = 8;
    wide.processID = 200;
    // The window covers desktop x 1400 … 1700 and y 100 … 300, so the repeated scrolling area
    // falls inside one window.
    wide.bounds = QRect(1280 + 100, 100, 1000, 600); // native pixels of the second screen
    wide.content = makePage(2000, 600, 9);
    m_desktop.addWindow(wide);
    restartModel();

    model().repeatLastArea();
    // The repeat restores the stored left direction instead of keeping the default.
    EXPECT_EQ(model().scrollDirection(), ScrollDirection::left);
    ASSERT_TRUE(m_overlay.capture);
    EXPECT_EQ(m_overlay.capture->rect, onSecond);
    EXPECT_EQ(m_overlay.capture->display, secondScreen);
    settle();
    EXPECT_EQ(model().phase(), CapturePhase::capturing);
}

TEST_F(CaptureTargetsTest, ALastAreaThatNoLongerFitsItsDisplayIsRefusedWithoutChangingThePhase) {
    const SavedArea areas[] = {
        {3, QRectF(0, 0, 100, 100), AreaCaptureMode::still, std::nullopt},
        {2, QRectF(700, 500, 200, 200), AreaCaptureMode::still, std::nullopt},
    };
    for (const SavedArea& area : areas) {
        SCOPED_TRACE(area.displayID);
        m_preferences.setValue(PreferenceKey::lastCaptureArea, area.toJson());
        restartModel();
        model().repeatLastArea();
        EXPECT_EQ(model().phase(), CapturePhase::idle);
        EXPECT_EQ(
            model().alert(),
            "The last area is unavailable with the current display setup. Select a new area to continue.");
    }
    // Unparseable JSON in the preference leaves the model with no last area after a restart, and
    // building the model still succeeds.
    m_preferences.setValue(PreferenceKey::lastCaptureArea, QByteArray("{broken"));
    restartModel();
    EXPECT_FALSE(model().hasLastArea());
}

TEST_F(CaptureTargetsTest, TextRecognitionReadsEachCaptureAtItsDisplaysScale) {
    SimWindow dense;
    dense.windowID = 7;
    dense.processID = 4321;
    // This window lies on the second screen, so capturing it should read text at that screen's
    // scale of 2.
    dense.bounds = QRect(1500, 200, 400, 300); // native pixels of the second screen
    dense.content = makePage(400, 300, 9);
    m_desktop.addWindow(dense);
    struct Case {
        const char* name;
        std::function<void()> capture;
        double scale;
    };
    const Case cases[] = {
        {"the first display",
         [this] {
             m_focus.movePointer(QPoint(10, 10));
             model().captureDisplay();
         },
         1},
        {"the second display",
         [this] {
             m_focus.movePointer(QPoint(2000, 300));
             model().captureDisplay();
         },
         2},
        {"an area on the first display",
         [this] {
             model().beginSelection(AreaCaptureMode::still, ScrollDirection::down);
             m_overlay.choose(insideBrowser);
         },
         1},
        {"a window on the second display",
         [this] {
             model().captureWindow();
             m_windowChooser.answer(7);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the tiles added by this case are checked, because the recognizer's list keeps
        // growing across cases.
        const size_t before = m_recognizer.tileScales().size();
        c.capture();
        takeStill();
        // Text recognition runs after the preview appears, so the test settles before reading the
        // tile scales.
        settle();
        ASSERT_EQ(model().phase(), CapturePhase::preview);
        const std::vector<double> scales = m_recognizer.tileScales();
        ASSERT_GT(scales.size(), before);
        EXPECT_TRUE(std::all_of(scales.begin() + static_cast<std::ptrdiff_t>(before), scales.end(),
                                [&c](double scale) { return scale == c.scale; }));
    }
}

TEST_F(CaptureTargetsTest, ARestoredCaptureIsReadAtTheScaleItWasTakenAt) {
    // The recovery copy is kept only while this preference is on, and the model reads it when it
    // is built, hence the restart.
    m_preferences.setValue(PreferenceKey::keepLastCaptureLocally, true);
    restartModel();
    m_focus.movePointer(QPoint(2000, 300));
    model().captureDisplay();
    takeStill();
    settle();
    ASSERT_EQ(model().phase(), CapturePhase::preview);
    // Waiting until no recovery writes are pending makes sure the copy is complete on disk before
    // the model is discarded.
    ASSERT_EQ(model().pendingRecoveryWrites(), 0);
    ASSERT_TRUE(model().hasRecoveryCopy());

    restartModel();
    const size_t before = m_recognizer.tileScales().size();
    model().restoreLastCaptureIfAvailable();
    settle();
    ASSERT_EQ(model().status(), "Last capture restored");
    const std::vector<double> scales = m_recognizer.tileScales();
    ASSERT_GT(scales.size(), before) << "the restored capture's text was never read";
    // Only the tiles from after the restart are checked; they must all use the capture's original
    // scale of 2, not the default.
    EXPECT_TRUE(std::all_of(scales.begin() + static_cast<std::ptrdiff_t>(before), scales.end(),
                            [](double scale) { return scale == 2; }))
        << "a capture of the denser display is read as if taken at scale 1";
}
