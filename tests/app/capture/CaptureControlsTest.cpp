/*
 * Drives the capture shelf widgets against a CaptureModel on the simulated platform, with a Qt
 * scheduler, so each test waits for the model's progress with QTest::qWaitFor. The fixture builds
 * the platform and the model once per test. Tests call capture() to select a 400 × 300 area and
 * wait for its first image, either before or after building CaptureControls. They then find
 * buttons by accessible name and check their state, the shelf's size and what clicks do to the
 * model's phase. One test also checks that every status text fits both shelf layouts.
 */
#include <app/capture/CaptureControls.h>
#include <app/capture/QtCaptureOverlay.h>
#include <app/shell/PlatformLoader.h>
#include <controller/CaptureModel.h>
#include <controller/QtScheduler.h>
#include <support/CaptureModelServices.h>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

/// A scrolling capture on the simulated desktop, running on real time, and a shelf beside it.
class CaptureControlsTest : public ::testing::Test, protected CaptureModelServices {
protected:
    CaptureControlsTest() {
        // The environment passed to loadPlatform holds just the platform variable, set to the
        // simulated platform.
        QProcessEnvironment environment;
        environment.insert("FERROWIND_PLATFORM", "sim");
        m_platform = loadPlatform(environment);
        // A part height limit of 400 leaves room for the 300-high first image but not much more,
        // which is how the second test reaches the limit after a single scroll.
        m_model = std::make_unique<CaptureModel>(services({{*m_platform.grabber, *m_platform.windows, 4242},
                                                           *m_platform.focus,
                                                           *m_platform.scrollEvents,
                                                           *m_platform.screenRecording},
                                                          m_scheduler, {.partHeightLimit = 400}));
    }

    /// Starts capturing an area of the simulated browser and waits for its first image.
    void capture() {
        // ASSERT_TRUE here returns only from this helper, so callers go on after a failed start;
        // the wait below then fails after 5000 ms.
        ASSERT_TRUE(m_model->captureScrollingArea(QRectF(300, 200, 400, 300), 1, ScrollDirection::down));
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_model->captureHeight() > 0; }, 5000));
    }

    // Buttons are told apart by accessible name because their visible text can be shortened, as
    // "Keep Partial" shows. Returns nullptr when no child has the name, which callers assert
    // against before using the result.
    QToolButton* button(const CaptureControls& controls, const QString& accessibleName) {
        for (QToolButton* candidate : controls.findChildren<QToolButton*>()) {
            if (candidate->accessibleName() == accessibleName) {
                return candidate;
            }
        }
        return nullptr;
    }

    Platform m_platform;
    QtScheduler m_scheduler;
    std::unique_ptr<CaptureModel> m_model;
};

} // namespace

TEST_F(CaptureControlsTest, TheShelfFollowsTheCaptureAndFinishesIt) {
    CaptureControls controls(*m_model, QSize(400, 300), CaptureShelfPlacement::Layout::compact);
    controls.show();
    QToolButton* finish = button(controls, "Finish Capture");
    ASSERT_NE(finish, nullptr);
    // The shelf is built before any capture, so Finish starts out disabled.
    EXPECT_FALSE(finish->isEnabled()); // no image yet

    capture();
    // In the compact layout the shelf takes a fixed 342 × 120 once an image exists; grab() below
    // confirms that the rendered widget has the same size.
    EXPECT_EQ(controls.size(), QSize(342, 120));
    EXPECT_TRUE(finish->isEnabled());
    EXPECT_EQ(finish->text(), "Finish");
    QToolButton* autoScroll = button(controls, "Auto-scroll");
    ASSERT_NE(autoScroll, nullptr);
    EXPECT_TRUE(autoScroll->isVisibleTo(&controls));
    EXPECT_EQ(controls.grab().size(), QSize(342, 120));

    QTest::mouseClick(finish, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_model->phase() == CapturePhase::preview; }, 5000));
    // Finish moves the model to preview, and the preview's size matches the selected 400 × 300
    // area.
    EXPECT_EQ(m_model->preview().size(), QSize(400, 300));
}

/// Whether `label` shows its whole text: no word wider than the label, no line below its bottom, and the
/// label wholly on the shelf.
testing::AssertionResult showsWhole(const QLabel& label, const QWidget& shelf) {
    // Wraps the text at the label's width with unlimited height. A single word wider than the
    // label makes the bounding rect wider than the label, and too many lines make it taller.
    const QRect wrapped = label.fontMetrics().boundingRect(QRect(0, 0, label.width(), QWIDGETSIZE_MAX),
                                                           Qt::TextWordWrap, label.text());
    const QRect onShelf(label.mapTo(&shelf, QPoint(0, 0)), label.size());
    // The label's rectangle, in shelf coordinates, must lie inside the shelf, so a label pushed
    // past the shelf's edge fails even when its own text fits.
    if (wrapped.width() > label.width() || wrapped.height() > label.height() ||
        !shelf.rect().contains(onShelf)) {
        return testing::AssertionFailure()
               << "needs " << wrapped.width() << " × " << wrapped.height() << ", has " << label.width()
               << " × " << label.height() << " at (" << onShelf.x() << ", " << onShelf.y()
               << ") on a shelf of " << shelf.width() << " × " << shelf.height();
    }
    return testing::AssertionSuccess();
}

TEST_F(CaptureControlsTest, EveryStatusShowsWholeOnBothShelves) {
    const QString statuses[] = {
        "Starting capture…",
        "Waiting for the first image. Keep the capture area visible.",
        "No image yet. Keep the window visible and in place, then retry.",
        "Scroll down or start Auto-scroll.",
        "Capturing",
        "Auto-scrolling",
        "Bringing the capture window to the front…",
        "Waiting for more content…",
        "Waiting for the next image to match the capture…",
        "Move the pointer inside the capture frame for Auto-scroll.",
        "Auto-scroll paused. You can scroll manually.",
        "Auto-scroll paused. Return to the capture window, then resume Auto-scroll.",
        "Auto-scroll paused. Keep the capture window uncovered and in place, then resume.",
        "Bring the capture window to the front, then try Auto-scroll again.",
        "Select an area over a window to use Auto-scroll.",
        "Allow Ferrowind to control scrolling when your desktop asks, or scroll manually.",
        "Auto-scroll is unavailable. You can scroll manually.",
        "Each wheel step scrolls too far to follow. Select a taller area, or scroll with the arrow keys.",
        "No new content yet. Review the capture, resume Auto-scroll, or scroll manually.",
        "Scroll back until the last captured content is visible. Then resume Auto-scroll.",
        "Scroll back until the last captured content is visible. Then keep scrolling.",
        "Keep the target window uncovered and in its original position to continue.",
        "Ready to capture more. Keep scrolling.",
        "Scroll down manually to add more content.",
        "Image size limit reached. Start a new part or finish with what you’ve captured.",
        "Preparing the next part…",
        "Couldn’t start a new part. You can still keep the partial capture.",
        "Restarting capture…",
    };
    // A failure with its cause, longer than three lines anywhere: the shelf grows.
    const QString failure = "Capture stopped before the first image. The window was closed, moved to another "
                            "workspace or hidden by the desktop while the capture was starting, so there was "
                            "nothing left to capture.";
    capture();
    // The widest buttons: Continue in New Part and Keep Partial Capture at the part limit.
    const QPointF centre = QRectF(300, 200, 400, 300).center();
    // The pointer sits at the area's centre so the posted scroll reaches the captured window. A
    // scroll of 150 on top of the 300-high first image can pass the 400 part limit, and the wait
    // requires that the model reports reachedLimit.
    m_platform.focus->warpPointer(centre.toPoint());
    m_platform.scrollEvents->post(QPoint(0, 150));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_model->reachedLimit(); }, 5000));

    for (const auto layout : {CaptureShelfPlacement::Layout::wide, CaptureShelfPlacement::Layout::compact}) {
        CaptureControls controls(*m_model, QSize(400, 300), layout);
        controls.show();
        const QSize laidOut = CaptureShelfPlacement::size(layout).toSize();
        // Each layout builds a fresh shelf over the same model, which is still at the limit; the
        // status label is found by its object name.
        const auto* status = controls.findChild<QLabel*>("status");
        ASSERT_NE(status, nullptr);
        const std::string shelf = layout == CaptureShelfPlacement::Layout::wide ? "wide" : "compact";
        // For a person to look at: FERROWIND_SHELF_IMAGES names a folder for pictures of every status.
        const QString pictures = qEnvironmentVariable("FERROWIND_SHELF_IMAGES");
        int shown = 0;
        // Pictures are named folder/shelf-index.png, with one run of indices per layout: 0 to 27
        // for the statuses and 28 for the failure. The two-argument arg fills %1 and %2, and the
        // last arg fills %3.
        const auto keepPicture = [&] {
            if (!pictures.isEmpty()) {
                controls.grab().save(QStringLiteral("%1/%2-%3.png").arg(pictures, shelf.c_str()).arg(shown));
            }
            ++shown;
        };
        for (const QString& text : statuses) {
            SCOPED_TRACE(shelf + ": " + text.toStdString());
            controls.showStatus(text);
            EXPECT_TRUE(showsWhole(*status, controls));
            // No status may change the shelf's size from CaptureShelfPlacement::size for its
            // layout.
            EXPECT_EQ(controls.size(), laidOut) << "every status of a capture fits the shelf's own size";
            keepPicture();
        }
        SCOPED_TRACE(shelf + ": a failure with its cause");
        controls.showStatus(failure);
        EXPECT_TRUE(showsWhole(*status, controls));
        // The long failure text must still show whole, and here the shelf has to grow taller than
        // its laid-out height to manage that.
        EXPECT_GT(controls.height(), laidOut.height());
        keepPicture();
        // Back to a short status, the labels and the size come back.
        controls.showStatus("Capturing");
        // Returning to a short status brings the shelf back to its laid-out size.
        EXPECT_EQ(controls.size(), laidOut);
        QToolButton* finish = button(controls, "Keep Partial Capture");
        ASSERT_NE(finish, nullptr);
        // At the limit, the finish button's accessible name is Keep Partial Capture while its text
        // is shortened to Keep Partial.
        EXPECT_EQ(finish->text(), "Keep Partial");
    }
}

TEST_F(CaptureControlsTest, TheCancelButtonEndsTheCapture) {
    capture();
    CaptureControls controls(*m_model, QSize(400, 300), CaptureShelfPlacement::Layout::wide);
    controls.show();
    QToolButton* cancel = button(controls, "Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->toolTip(), "Cancel capture");
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The phase is checked right after the click, with no wait, so cancelling must reach idle
    // synchronously.
    EXPECT_EQ(m_model->phase(), CapturePhase::idle);
}
