/*
 * Runs CaptureModel against the real portal backend, inside the private desktop that
 * PortalDesktopFixture builds. SetUp wires a PortalScreenGrabber and the model to stub focus and
 * permission objects, a PortalWindowList, and a scroll poster that shares the grabber's pointer.
 * Each test scripts the fake portal, usually calls shareScreen() first so the script names a
 * stream node, and drives the model through its public calls. It then turns the Qt event loop
 * until the phase or capture height settles. Finally it compares the stitched or previewed pixels
 * with the synthetic page and checks the options the fake portal recorded.
 */
#include "PortalDesktopFixture.h"

#include <capture/CapturedPart.h>
#include <controller/CaptureModel.h>
#include <controller/QtScheduler.h>
#include <platform/portal/PortalScrollEventPoster.h>
#include <platform/portal/PortalWindowList.h>
#include <support/CaptureModelServices.h>
#include <support/SyntheticPage.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>

namespace Ferrowind::Testing {
namespace {

using namespace std::chrono_literals;

/// What a Wayland desktop tells a client about its pointer and focus: nothing.
class UnknownFocus final : public DesktopFocus {
public:
    // Every query answers nullopt and every command reports failure, so the model has to capture
    // with no pointer position, no frontmost process and no focused window.
    std::optional<QPoint> pointerPosition() override { return std::nullopt; }
    std::optional<int64_t> frontmostProcessID() override { return std::nullopt; }
    std::optional<FocusedWindow> focusedWindow(int64_t) override { return std::nullopt; }
    bool activateApplication(int64_t) override { return false; }
    bool warpPointer(QPoint) override { return false; }
};

/// The screen-cast dialog decides, not a permission of the program's own.
class DialogPermission final : public ScreenRecordingPermission {
public:
    // Both answers are true, so the model never stops at a permission step; whether a capture may
    // go on depends only on the fake portal's scripted responses.
    bool hasAccess() override { return true; }
    bool requestAccess() override { return true; }
};

// Polls `condition`, handling events for up to 10 ms and then sleeping 5 ms on each turn, so that
// signals queued to this thread get delivered. It returns false as soon as the deadline passes
// with the condition still unmet.
bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

/// The controller over the Wayland backend, as the application runs it in a Wayland session: frames and
/// stills from the portal, no window list, no pointer, no focus.
class PortalCaptureModelTest : public PortalDesktopFixture, protected CaptureModelServices {
protected:
    // The fixture runs first; when it skipped (no bus or PipeWire) or failed, m_bus is unusable,
    // so this returns before building anything on it.
    void SetUp() override {
        PortalDesktopFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        PortalScreenGrabber::Settings settings = grabberSettings(3s);
        // The grabber and m_events hold the same PortalPointer, so the pointer the screen-cast
        // session attaches is the one that scroll events go through.
        settings.pointer = m_pointer;
        m_grabber = std::make_unique<PortalScreenGrabber>(std::move(settings));
        FrameSink::Options sinkOptions;
        // Stitched parts are written under the test's own temporary folder, which is removed with
        // the fixture.
        sinkOptions.partDirectoryParent = m_partFolder.path();
        m_model = std::make_unique<CaptureModel>(services(
            {{*m_grabber, m_windows, QCoreApplication::applicationPid()}, m_focus, m_events, m_permission},
            m_scheduler, sinkOptions));
    }
    // The model is destroyed first, and events it posted while shutting down are delivered here,
    // rather than leaking into the next test's event turns.
    void TearDown() override {
        m_model.reset();
        QCoreApplication::sendPostedEvents();
    }

    /// Waits until the controller is back at rest: idle, or showing a capture.
    bool settlesAt(CapturePhase phase) {
        // Gives up after 10 s, so a model stuck in another phase fails the assertion with its
        // alert instead of hanging the test.
        return processEventsUntil([&] { return m_model->phase() == phase; }, 10s);
    }

    QTemporaryDir m_partFolder;
    PortalWindowList m_windows;
    UnknownFocus m_focus;
    // One pointer is shared by the grabber and the scroll poster; the tests inspect it to see
    // whether it outlived its session.
    std::shared_ptr<PortalPointer> m_pointer = std::make_shared<PortalPointer>();
    PortalScrollEventPoster m_events{m_pointer};
    DialogPermission m_permission;
    QtScheduler m_scheduler;
    // Declared before m_model, so it is destroyed after the model that references it.
    std::unique_ptr<PortalScreenGrabber> m_grabber;
    std::unique_ptr<CaptureModel> m_model;
};

TEST_F(PortalCaptureModelTest, aScrollingCaptureWithoutAWindowListStitchesTheWholePage) {
    shareScreen();
    constexpr int pageHeight = 900;
    // Page rows 0..899 against a 240-row screen; lastTop below is 900 - 240 = 660.
    const PixelFrame page = makePage(screenWidth, pageHeight, 11);
    m_producer->show(cutFrame(page, 0, screenHeight));
    const QRect area(20, 30, 280, 180);

    ASSERT_TRUE(m_model->captureScrollingArea(QRectF(area), display.displayID, ScrollDirection::down))
        << m_model->alert().toStdString();
    // With PortalWindowList and UnknownFocus there is nothing to aim scroll events at.
    EXPECT_FALSE(m_model->scrollTarget()) << "no window can be known, and none is asked for";
    // The first frame has been stitched once the capture height is above zero.
    ASSERT_TRUE(processEventsUntil([&] { return m_model->captureHeight() > 0; }, 10s))
        << m_model->status().toStdString();
    EXPECT_EQ(m_model->status(), "Scroll down or start Auto-scroll.");

    // Without the RemoteDesktop portal, Auto-scroll says it is unavailable, not that a window is missing.
    m_model->toggleAutoScroll();
    EXPECT_FALSE(m_model->isAutoScrolling());
    EXPECT_EQ(m_model->status(), "Auto-scroll is unavailable. You can scroll manually.");

    // The user scrolls by hand, 30 rows at a time.
    const int lastTop = pageHeight - screenHeight;
    // Simulated hand scrolling moves the screen to tops 30, 60, …, 660, and 660 is a multiple of
    // 30. After each move the test waits until the capture reaches top + 180 rows, which is 840
    // rows at the last top.
    for (int top = 30;; top = std::min(top + 30, lastTop)) {
        m_producer->show(cutFrame(page, top, screenHeight));
        ASSERT_TRUE(processEventsUntil([&] { return m_model->captureHeight() >= top + area.height(); }, 10s))
            << "stuck at row " << top << ": " << m_model->status().toStdString();
        if (top == lastTop) {
            break;
        }
    }
    // Ends the capture only after the last screenful is stitched, so the part covers rows 30
    // through 869 of the page.
    m_model->completeCapture();
    ASSERT_TRUE(settlesAt(CapturePhase::preview)) << m_model->alert().toStdString();
    EXPECT_TRUE(m_model->alert().isEmpty()) << m_model->alert().toStdString();

    const auto& screenshot = m_model->capturedScreenshot();
    ASSERT_TRUE(screenshot && screenshot->parts.size() == 1);
    const auto stitched = screenshot->parts.front().loadImage();
    ASSERT_TRUE(stitched.hasValue()) << stitched.error().cause;
    // Wraps the page's RGBA bytes without copying them (4 bytes a pixel, one row being screenWidth
    // * 4 bytes); `page` outlives the image.
    const QImage whole(page.bytes.data(), screenWidth, pageHeight, screenWidth * 4, QImage::Format_RGBA8888);
    // Both sides are converted to RGB32, so only pixel colours are compared: x 20 to 299, rows 30
    // to 869.
    EXPECT_EQ(stitched->convertToFormat(QImage::Format_RGB32),
              whole.copy(QRect(area.x(), area.y(), area.width(), lastTop + area.height()))
                  .convertToFormat(QImage::Format_RGB32));
    // The desktop's permission is remembered for the next capture.
    EXPECT_EQ(m_portal->lastOptions("SelectSources").value("persist_mode").toUInt(), 2u);
    EXPECT_EQ(token(), "restore-1");
}

TEST_F(PortalCaptureModelTest, autoScrollScrollsThePageThroughThePointerTheDesktopLetsUsControl) {
    shareScreen();
    constexpr int pageHeight = 600;
    // 600 - 240 = 360, so the area's 180 rows end at row 540 of the stitched capture.
    constexpr int lastTop = pageHeight - screenHeight;
    const PixelFrame page = makePage(screenWidth, pageHeight, 13);
    m_producer->show(cutFrame(page, 0, screenHeight));
    // Written by the portal's pointer-axis callback and read by the test body.
    std::atomic<int> top{0};
    std::atomic<double> sideways{0};
    FakePortal::Script controlled = script();
    controlled.remoteDesktopVersion = 2;
    // Each axis event scrolls the page by dy rows, clamped to 0..360; for example dy 40 at top 340
    // stops at 360. It then shows the new screenful and adds dx to `sideways`.
    controlled.onPointerAxis = [&](double dx, double dy) {
        sideways = sideways + dx;
        top = std::clamp(top + static_cast<int>(dy), 0, lastTop);
        m_producer->show(cutFrame(page, top, screenHeight));
    };
    // shareScreen() already ran, so script() includes the producer's node.
    m_portal->setScript(controlled);
    const QRect area(20, 30, 280, 180);

    ASSERT_TRUE(m_model->captureScrollingArea(QRectF(area), display.displayID, ScrollDirection::down));
    ASSERT_TRUE(processEventsUntil([&] { return m_model->captureHeight() > 0; }, 10s))
        << m_model->status().toStdString();
    m_model->toggleAutoScroll();
    ASSERT_TRUE(m_model->isAutoScrolling()) << m_model->status().toStdString();
    EXPECT_EQ(m_model->status(), "Auto-scrolling");
    // Auto-scroll must reach 360 + 180 = 540 rows without any frame from the test body; it gets 20
    // s for this.
    ASSERT_TRUE(processEventsUntil([&] { return m_model->captureHeight() >= lastTop + area.height(); }, 20s))
        << "stuck at " << m_model->captureHeight() << ": " << m_model->status().toStdString();
    // Auto-scroll is stopped before completing, so no further axis events race the final stitch.
    m_model->toggleAutoScroll();
    m_model->completeCapture();
    ASSERT_TRUE(settlesAt(CapturePhase::preview)) << m_model->alert().toStdString();

    const auto stitched = m_model->capturedScreenshot()->parts.front().loadImage();
    ASSERT_TRUE(stitched.hasValue()) << stitched.error().cause;
    const QImage whole(page.bytes.data(), screenWidth, pageHeight, screenWidth * 4, QImage::Format_RGBA8888);
    EXPECT_EQ(stitched->convertToFormat(QImage::Format_RGB32),
              whole.copy(QRect(area.x(), area.y(), area.width(), lastTop + area.height()))
                  .convertToFormat(QImage::Format_RGB32));
    // One session, one dialog: the pointer asked for beside the screen, and remembered with it.
    EXPECT_EQ(m_portal->lastOptions("SelectDevices").value("types").toUInt(), 2u);
    EXPECT_EQ(m_portal->lastOptions("SelectDevices").value("persist_mode").toUInt(), 2u);
    EXPECT_FALSE(m_portal->lastOptions("SelectSources").contains("persist_mode"));
    EXPECT_EQ(pointerToken(), "restore-1");
    // Only the pointer token was saved; the screen-only token slot stays empty.
    EXPECT_TRUE(token().isEmpty()) << "the token of a session without the pointer is another";
    // The events landed in the middle of the area, straight down.
    const auto pointer = m_portal->pointerPosition();
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->first, m_producer->node());
    // The area's centre is (20 + 280 / 2, 30 + 180 / 2) = (160, 120), on the producer's stream
    // node.
    EXPECT_EQ(pointer->second, QRectF(area).center());
    EXPECT_EQ(sideways, 0);
}

TEST_F(PortalCaptureModelTest, autoScrollWithoutThePointerSaysWhyAndLeavesScrollingToTheUser) {
    shareScreen();
    struct Case {
        const char* name;
        uint32_t remoteDesktopVersion;
        uint32_t grantedDevices;
        QString status;
    };
    const QString unavailable = "Auto-scroll is unavailable. You can scroll manually.";
    // Each case differs only in the RemoteDesktop version offered and the devices granted; the
    // last case's status names the permission the user declined.
    const Case cases[] = {
        {"no RemoteDesktop portal", 0, 2, unavailable},
        // It would ask at every capture, where screen sharing alone asks once.
        {"a RemoteDesktop portal that cannot remember", 1, 2, unavailable},
        {"the user turned the pointer down", 2, 0,
         "Allow Ferrowind to control scrolling when your desktop asks, or scroll manually."},
    };
    // The same model serves every case, so each iteration must leave it idle through cancel().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePortal::Script desktop = script();
        desktop.remoteDesktopVersion = c.remoteDesktopVersion;
        desktop.grantedDevices = c.grantedDevices;
        m_portal->setScript(desktop);
        ASSERT_TRUE(m_model->captureScrollingArea(QRectF(20, 30, 200, 150), display.displayID,
                                                  ScrollDirection::down));
        // Auto-scroll is toggled only after the first frame has arrived.
        ASSERT_TRUE(processEventsUntil([&] { return m_model->captureHeight() > 0; }, 10s))
            << m_model->status().toStdString();
        m_model->toggleAutoScroll();
        EXPECT_FALSE(m_model->isAutoScrolling());
        EXPECT_EQ(m_model->status(), c.status);
        m_model->cancel();
        // Cancelling ends the session, and the shared pointer must forget both an attachment and a
        // refusal with it.
        EXPECT_FALSE(m_pointer->isAttached() || m_pointer->isRefused()) << "kept beyond its session";
    }
}

TEST_F(PortalCaptureModelTest, aWindowIsPickedInTheDesktopsChooserInsteadOfTheWindowPicker) {
    shareScreen();
    // The portal's own chooser replaces the program's window chooser, and the stream shows the
    // full 320×240 screen, so the preview is the whole screen.
    m_model->captureWindow();
    ASSERT_TRUE(settlesAt(CapturePhase::preview)) << m_model->alert().toStdString();
    EXPECT_FALSE(m_windowChooser.isOpen());
    // SelectSources was sent with types 2; the test's name says this asks the desktop's chooser
    // for a window.
    EXPECT_EQ(m_portal->lastOptions("SelectSources").value("types").toUInt(), 2u);
    EXPECT_EQ(m_model->preview().convertToFormat(QImage::Format_RGB32),
              expected(QRect(0, 0, screenWidth, screenHeight)));
    EXPECT_TRUE(m_model->alert().isEmpty()) << m_model->alert().toStdString();
}

TEST_F(PortalCaptureModelTest, theDesktopsAnswerEndsEveryKindOfCaptureAsTheUserExpects) {
    shareScreen();
    const QRect area(20, 30, 200, 150);
    struct Capture {
        const char* name;
        std::function<void(CaptureModel&, ScriptedOverlay&)> begin;
    };
    // Four ways to begin a capture; this test's script has no Screenshot portal, so even the still
    // area waits for a Start call on the screen cast.
    const Capture captures[] = {
        {"scrolling area",
         [area](CaptureModel& model, ScriptedOverlay&) {
             model.captureScrollingArea(QRectF(area), display.displayID, ScrollDirection::down);
         }},
        {"still area",
         [area](CaptureModel& model, ScriptedOverlay& overlay) {
             model.beginSelection(AreaCaptureMode::still, ScrollDirection::down);
             overlay.choose(QRectF(area));
         }},
        {"display", [](CaptureModel& model, ScriptedOverlay&) { model.captureDisplay(); }},
        {"window", [](CaptureModel& model, ScriptedOverlay&) { model.captureWindow(); }},
    };
    struct Answer {
        const char* name;
        uint32_t response;
        const char* said; ///< in the alert (or a scrolling capture's status); empty: nothing said
    };
    // Start responses of 1 and 2; each answer runs against every capture, making eight runs on one
    // model.
    const Answer answers[] = {
        {"the user cancels the dialog", 1, ""},
        {"the desktop refuses", 2, "The desktop refused the screen sharing."},
    };
    // The model and overlay carry over between runs, so each run must end idle with the overlay
    // closed.
    for (const Answer& answer : answers) {
        for (const Capture& capture : captures) {
            SCOPED_TRACE(std::string(answer.name) + ", " + capture.name);
            FakePortal::Script answering = script();
            answering.responses["Start"] = answer.response;
            m_portal->setScript(answering);
            // Clears the previous run's alert, so `contains` below cannot match stale text.
            m_model->dismissAlert();
            // Taken before the capture begins, so the wait below sees this run's Start call and
            // not an earlier one.
            const int starts = m_portal->calls("Start");
            capture.begin(*m_model, m_overlay);
            ASSERT_TRUE(processEventsUntil([&] { return m_portal->calls("Start") > starts; }, 10s));

            // Only the scrolling area keeps a stream open; on refusal it stays up, offering a
            // retry of the first frame.
            const bool streaming = std::string_view(capture.name) == "scrolling area";
            // An empty `said` marks the cancelled dialog: the model returns to idle silently, with
            // no alert and no status.
            if (std::string_view(answer.said).empty()) {
                ASSERT_TRUE(settlesAt(CapturePhase::idle)) << m_model->status().toStdString();
                EXPECT_TRUE(m_model->alert().isEmpty()) << m_model->alert().toStdString();
                EXPECT_TRUE(m_model->status().isEmpty()) << m_model->status().toStdString();
            } else if (streaming) {
                // Like any stream that stops before its first image: the user may retry or cancel.
                ASSERT_TRUE(processEventsUntil([&] { return m_model->canRetryFirstFrame(); }, 10s));
                // The refusal text appears in the scrolling status and not as an alert; cancel()
                // then brings the model back to idle.
                EXPECT_TRUE(m_model->status().contains(answer.said)) << m_model->status().toStdString();
                m_model->cancel();
            } else {
                ASSERT_TRUE(settlesAt(CapturePhase::idle)) << m_model->status().toStdString();
                EXPECT_TRUE(m_model->alert().contains(answer.said)) << m_model->alert().toStdString();
            }
            EXPECT_EQ(m_model->phase(), CapturePhase::idle);
            EXPECT_FALSE(m_overlay.capture || m_overlay.selection) << "the overlay is left open";
        }
    }
}

TEST_F(PortalCaptureModelTest, areaAndDisplayStillsComeFromTheDesktopsScreenshotWhereItHasOne) {
    const QRect area(20, 30, 200, 150);
    struct Capture {
        const char* name;
        std::function<void(CaptureModel&, ScriptedOverlay&)> begin;
        QRect shown;
    };
    const Capture captures[] = {
        {"still area",
         [area](CaptureModel& model, ScriptedOverlay& overlay) {
             // Waits for the overlay's selection, which appears only after a granted screenshot.
             // After a cancel or a refusal the model goes idle instead, and there is nothing to
             // choose.
             model.beginSelection(AreaCaptureMode::still, ScrollDirection::down);
             // The selection shows once the screens are pictured; none where the picture is refused.
             processEventsUntil([&] { return overlay.selection || model.phase() == CapturePhase::idle; },
                                10s);
             if (overlay.selection) {
                 overlay.choose(QRectF(area));
             }
         },
         area},
        {"display", [](CaptureModel& model, ScriptedOverlay&) { model.captureDisplay(); },
         QRect(0, 0, screenWidth, screenHeight)},
    };
    struct Answer {
        const char* name;
        uint32_t response;
        const char* alert; ///< part of the alert; empty: nothing said
    };
    const Answer answers[] = {
        {"the user cancels", 1, ""},
        {"the desktop refuses", 2, "The desktop refused the screenshot."},
        {"granted", 0, ""},
    };
    for (const Answer& answer : answers) {
        for (const Capture& capture : captures) {
            SCOPED_TRACE(std::string(answer.name) + ", " + capture.name);
            // No shareScreen() here, so no stream exists; every picture must come from the
            // Screenshot portal.
            FakePortal::Script desktop = screenshotScript();
            desktop.responses["Screenshot"] = answer.response;
            m_portal->setScript(desktop);
            m_model->dismissAlert();
            capture.begin(*m_model, m_overlay);
            // Only response 0 (granted) leads to a preview; 1 and 2 both end idle.
            const CapturePhase end = answer.response == 0 ? CapturePhase::preview : CapturePhase::idle;
            ASSERT_TRUE(settlesAt(end)) << m_model->alert().toStdString();
            if (answer.response == 0) {
                EXPECT_EQ(m_model->preview().convertToFormat(QImage::Format_RGB32), expected(capture.shown));
            }
            // An empty `alert` is contained in any alert, so this line checks only the refusal;
            // the next line requires silence in the other two cases.
            EXPECT_TRUE(m_model->alert().contains(answer.alert)) << m_model->alert().toStdString();
            EXPECT_EQ(m_model->alert().isEmpty(), std::string_view(answer.alert).empty());
            EXPECT_FALSE(m_overlay.capture || m_overlay.selection) << "the overlay is left open";
        }
    }
    // The screen was never shared for a still.
    EXPECT_EQ(m_portal->calls("CreateSession"), 0);
    // Three answers × two captures, with exactly one screenshot each.
    EXPECT_EQ(m_portal->calls("Screenshot"), 6);
}

TEST_F(PortalCaptureModelTest, anAreaIsChosenOnThePictureOfTheScreenAndCutFromIt) {
    // The toolkit cannot look at a Wayland desktop: without the picture the overlay would hide the screen.
    FakePortal::Script desktop = screenshotScript();
    m_portal->setScript(desktop);
    // Both area modes picture the screen before the overlay shows a selection.
    for (const AreaCaptureMode mode : {AreaCaptureMode::still, AreaCaptureMode::scrolling}) {
        SCOPED_TRACE(mode == AreaCaptureMode::still ? "still" : "scrolling");
        const int screenshots = m_portal->calls("Screenshot");
        m_model->beginSelection(mode, ScrollDirection::down);
        ASSERT_TRUE(processEventsUntil([&] { return m_overlay.selection.has_value(); }, 10s));
        EXPECT_EQ(m_portal->calls("Screenshot"), screenshots + 1);
        // One picture, keyed by the only display that grabberSettings reports.
        ASSERT_EQ(m_overlay.selection->pictures.size(), 1u);
        EXPECT_EQ(m_overlay.selection->pictures.at(display.displayID).convertToFormat(QImage::Format_RGB32),
                  expected(QRect(0, 0, screenWidth, screenHeight)));
        m_model->cancel();
    }

    // The screen changes after it was pictured: the still holds what the user saw and chose from.
    m_model->beginSelection(AreaCaptureMode::still, ScrollDirection::down);
    ASSERT_TRUE(processEventsUntil([&] { return m_overlay.selection.has_value(); }, 10s));
    // From here on, every screenshot the desktop hands over is a different image.
    desktop.screenshotUri = [this] {
        return handOver(QImage(screenWidth, screenHeight, QImage::Format_RGB32));
    };
    m_portal->setScript(desktop);
    const QRect area(20, 30, 200, 150);
    m_overlay.choose(QRectF(area));
    ASSERT_TRUE(settlesAt(CapturePhase::preview)) << m_model->alert().toStdString();
    EXPECT_EQ(m_model->preview().convertToFormat(QImage::Format_RGB32), expected(area));
    // Two screenshots came from the loop and one from this selection; choosing the area took no
    // new screenshot, so the still is cut from the picture the user saw.
    EXPECT_EQ(m_portal->calls("Screenshot"), 3);
}

} // namespace
} // namespace Ferrowind::Testing
