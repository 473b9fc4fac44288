/*
 * Runs a scrolling capture from the request to the preview. begin claims a fresh capture ID and
 * resets the per-capture state. captureScrollingArea and startScrollingCapture resolve the display
 * and the target window, and startCapture arms a first-frame watchdog and visibility polling
 * before it queues startStream to open the CaptureSession. Sink callbacks are posted back to the
 * event loop carrying the ID they were made for, and updateStatus, streamStopped and applyNextPart
 * act only while isCurrent still accepts that ID. completeCapture moves the session aside,
 * snapshots it in the background and shows the first readable part, while resetSession, cancel and
 * failCapture tear the state down and clear m_captureID so late callbacks are dropped.
 */
#include "CaptureModel.h"
#include "ControllerLogging.h"

#include <algorithm>
#include <utility>

namespace Ferrowind {

namespace {

// Fallback text given to failureText when a stream fails to start; startStream is the only user.
const QString captureWindowFallback = QStringLiteral("Keep the capture window visible and try again.");

} // namespace

// Default text passed with failures to failCapture and failureText.
const QString CaptureModel::takeScreenshotFallback =
    QStringLiteral("Couldn’t take the screenshot. Try again.");

// Starts only from idle or preview, with no save and no edit install running, and only if screen
// recording access is held or granted on request; otherwise it returns nullopt and changes
// nothing. On success a new UUID replaces m_captureID, so callbacks tagged with an older ID fail
// isCurrent. All per-capture flags return to their starting values before the phase and status are
// published.
std::optional<QUuid> CaptureModel::begin(CapturePhase phase, const QString& status) {
    if ((m_phase != CapturePhase::idle && m_phase != CapturePhase::preview) || m_saving || m_isEditing) {
        return std::nullopt;
    }
    ScreenRecordingPermission& permission = m_services.screenRecording;
    // requestAccess runs only when hasAccess is false, because of the short-circuit.
    if (!permission.hasAccess() && !permission.requestAccess()) {
        setAlert(QStringLiteral("Ferrowind needs permission to take screenshots. Allow screen sharing for "
                                "Ferrowind when your desktop asks, then try again."));
        return std::nullopt;
    }
    const QUuid id = QUuid::createUuid();
    m_captureID = id;
    setCaptureHeight(0);
    setCapturePart(1);
    setIsContinuingPart(false);
    setWaitingForOverlap(false);
    setReachedLimit(false);
    setCaptureNeedsRecovery(false);
    setCanRetryFirstFrame(false);
    setStalledForContent(false);
    // Zeroed so that updateStatus accepts the new session's first update, whatever sequence the
    // previous session had reached.
    m_progressSequence = 0;
    setPhase(phase);
    setStatus(status);
    return id;
}

// m_captureID is optional: once it is reset (completeCapture, resetSession), no ID matches, and
// every pending callback is ignored.
bool CaptureModel::isCurrent(const QUuid& id) const {
    return m_captureID == id;
}

std::optional<QUuid> CaptureModel::captureScrollingArea(const QRectF& rect, uint32_t displayID,
                                                        ScrollDirection direction) {
    const std::optional<QUuid> id = begin(CapturePhase::starting, QStringLiteral("Starting capture…"));
    if (!id) {
        return std::nullopt;
    }
    setScrollDirection(direction);
    // A display ID that is not in the grabber's list ends the capture through failCapture, using
    // the error findDisplay returned.
    const auto display = CaptureSession::findDisplay(m_services.capture.grabber.displays(), displayID);
    if (!display) {
        failCapture(display.error(), *id, takeScreenshotFallback);
        return std::nullopt;
    }
    startScrollingCapture(*id, rect, *display,
                          SavedArea::of(rect, *display, AreaCaptureMode::scrolling, direction));
    // Returns the member rather than id: a failure inside startScrollingCapture runs failCapture,
    // whose resetSession clears m_captureID.
    return m_captureID; // absent when the area could not be captured
}

// Ignored for a stale ID. The saved area is only remembered after the stream really starts, in
// startStream, so a capture that never starts leaves the remembered area unchanged.
void CaptureModel::startScrollingCapture(const QUuid& id, const QRectF& rect, const CaptureDisplay& display,
                                         std::optional<SavedArea> savedArea) {
    if (!isCurrent(id)) {
        return;
    }
    setPhase(CapturePhase::starting);
    setStatus(QStringLiteral("Starting capture…"));
    std::optional<AutoScrollTarget> target;
    // Where the desktop lists no windows (Wayland), the area alone is captured: the stitcher's overlap
    // check stands in for the window checks.
    if (m_services.capture.windows.listsWindows()) {
        // An empty target means the area could not be tied to a window, and the capture ends with
        // areaOutsideWindow.
        target = AutoScrollTarget::create(
            AutoScrollTarget::windows(m_services.capture.windows, m_services.capture.ownProcessID), rect,
            display.nativeRect(rect));
        if (!target) {
            failCapture(CaptureFailure::areaOutsideWindow(), id, takeScreenshotFallback);
            return;
        }
    }
    qCInfo(lcController).noquote() << "scrolling capture of a" << rect.width() << "×" << rect.height()
                                   << "pt area, scrolling" << scrollDirectionName(m_scrollDirection).data()
                                   << "in a window of process"
                                   << (target ? QString::number(target->processID)
                                              : QStringLiteral("unknown"));
    // Stored before startCapture because watchTargetVisibility and startStream both read
    // m_scrollTarget. Where no windows are listed it stays empty: the visibility watch then
    // returns at once, and the sink's flag stays true.
    m_scrollTarget = std::move(target);
    m_services.overlay.showCapture(rect, display, *this);
    // startStream, retryFirstFrame and completeCapture read the selection. resetSession clears it,
    // which also disables retries.
    m_rollingSelection = RollingSelection{rect, display, m_scrollDirection, std::move(savedArea)};
    startCapture(id);
}

// After firstFrameTimeout the watchdog offers a retry; offerFirstFrameRetry ignores it once rows
// exist, and the started update cancels it. A fresh visibility flag is made for each attempt, so a
// sink built earlier keeps its own flag and never sees this one.
void CaptureModel::startCapture(const QUuid& id) {
    m_firstFrameWatchdog = m_services.scheduler.schedule(firstFrameTimeout, [this, id] {
        offerFirstFrameRetry(
            id, QStringLiteral("No image yet. Keep the window visible and in place, then retry."));
    });
    m_targetVisible = std::make_shared<std::atomic<bool>>(true);
    watchTargetVisibility(id);
    // The stream starts from the event loop, so that whoever asked sees the starting phase first.
    QMetaObject::invokeMethod(
        this, [this, id] { startStream(id); }, Qt::QueuedConnection);
}

// Queued, so the ID is checked again: a cancel or retry may have run in between. A session that
// fails to start offers a retry instead of ending the capture, so the selection and overlay stay
// in place.
void CaptureModel::startStream(const QUuid& id) {
    if (!isCurrent(id) || !m_rollingSelection) {
        return;
    }
    const RollingSelection& selection = *m_rollingSelection;
    const std::optional<WindowID> window =
        m_scrollTarget ? std::optional(m_scrollTarget->windowID) : std::nullopt;
    auto session =
        CaptureSession::start(m_services.capture, selection.rect, selection.screen.displayID, window,
                              selection.direction, sinkHandlers(id), m_services.sinkOptions);
    if (!session) {
        offerFirstFrameRetry(id, QStringLiteral("Couldn’t start capture. ") +
                                     failureText(session.error(), captureWindowFallback));
        return;
    }
    m_capture = std::move(*session);
    if (selection.savedArea) {
        rememberArea(*selection.savedArea);
    }
    setPhase(CapturePhase::capturing);
    // The watchdog may already have offered a retry. Its message stays rather than being replaced
    // by the waiting text.
    if (m_captureHeight == 0 && !m_canRetryFirstFrame) {
        setStatus(QStringLiteral("Waiting for the first image. Keep the capture area visible."));
    }
}

// shouldIngest reads the atomic flag on the sink's own thread and holds the shared_ptr by value,
// so the flag outlives any replacement of m_targetVisible. The other two handlers carry the ID, so
// updates from a replaced session fail isCurrent.
FrameSink::Handlers CaptureModel::sinkHandlers(const QUuid& id) {
    FrameSink::Handlers handlers;
    handlers.shouldIngest = [visible = m_targetVisible] { return visible->load(); };
    // The sessions end before the controller does (see the destructor), so `this` outlives these calls.
    handlers.onUpdate = [this, id](const CaptureProgress& progress) {
        QMetaObject::invokeMethod(
            this, [this, id, progress] { updateStatus(progress, id); }, Qt::QueuedConnection);
    };
    handlers.onStop = [this, id](const CaptureError& error) {
        QMetaObject::invokeMethod(
            this, [this, id, error] { streamStopped(error, id); }, Qt::QueuedConnection);
    };
    return handlers;
}

// Reschedules itself every targetVisibilityInterval. The chain ends when the ID goes stale or
// there is no target, and resetSession cancels the pending step.
void CaptureModel::watchTargetVisibility(const QUuid& id) {
    if (!isCurrent(id) || !m_scrollTarget) {
        return;
    }
    // The window list belongs to the main thread, so the sink reads the answer given here.
    refreshTargetVisibility(
        AutoScrollTarget::windows(m_services.capture.windows, m_services.capture.ownProcessID));
    m_targetVisibilityWatch =
        m_services.scheduler.schedule(targetVisibilityInterval, [this, id] { watchTargetVisibility(id); });
}

void CaptureModel::refreshTargetVisibility(const std::vector<AutoScrollTarget::Window>& windows) {
    if (m_scrollTarget && m_targetVisible) {
        // False while the target window is absent from the visible list, and shouldIngest then
        // tells the sink to skip frames.
        m_targetVisible->store(m_scrollTarget->visibleWindow(windows).has_value());
    }
}

// Drops stale IDs and updates that are not newer than the last one handled. For example, after
// sequence 7 has been handled, a queued update with sequence 7 or lower does nothing.
void CaptureModel::updateStatus(const CaptureProgress& progress, const QUuid& id) {
    if (!isCurrent(id) || !m_capture || progress.sequence <= m_progressSequence) {
        return;
    }
    // After the limit, updates from the full part or earlier are skipped. For example, with the
    // limit reached in part 2, a late part-2 update is ignored, and the first part-3 update clears
    // the limit below.
    if (m_reachedLimit && m_capturePart >= progress.part) {
        return; // frames of the full part, handled before the limit was
    }
    m_progressSequence = progress.sequence;
    // Every frame appends rows: only the other outcomes and new parts make the story.
    if (progress.update != StitchUpdate::appended || progress.part != m_capturePart) {
        qCDebug(lcController) << "stitched:" << stitchUpdateName(progress.update).data() << "part"
                              << progress.part << "extent" << progress.extent;
    }
    // A new part starts with none of the previous part's warnings.
    if (progress.part != m_capturePart) {
        setCapturePart(progress.part);
        setReachedLimit(false);
        setWaitingForOverlap(false);
        setCaptureNeedsRecovery(false);
        setStalledForContent(false);
    }
    m_unconfirmedRows = progress.unconfirmedRows;
    setCaptureHeight(progress.extent);

    switch (progress.update) {
    case StitchUpdate::started:
        // The first frame has arrived, so the watchdog and any retry offer are withdrawn.
        m_firstFrameWatchdog.cancel();
        setCanRetryFirstFrame(false);
        setPhase(CapturePhase::capturing);
        setStatus(QStringLiteral("Scroll ") +
                  QString::fromLatin1(scrollDirectionName(m_scrollDirection).data()) +
                  QStringLiteral(" or start Auto-scroll."));
        break;
    case StitchUpdate::appended:
        setStalledForContent(false);
        // Rows appended while waiting mean the view matches the capture again.
        if (m_waitingForOverlap) {
            restoreOverlap();
        } else if (!m_isAutoScrolling && m_status != QLatin1String("Capturing")) {
            setCaptureNeedsRecovery(false);
            setStatus(QStringLiteral("Capturing"));
        }
        break;
    case StitchUpdate::recovered:
        restoreOverlap();
        break;
    case StitchUpdate::unchanged:
        break;
    case StitchUpdate::lostOverlap:
        // A repeated loss is ignored unless it moves a wait with a known distance into a blank
        // view. For example, if the wait began with distanceUnknown false and a later loss reports
        // true, it passes, the flag turns true, and the blank-area message replaces the earlier
        // one.
        if (m_waitingForOverlap && (m_overlapLostInBlankView || !progress.distanceUnknown)) {
            break;
        }
        m_overlapLostInBlankView = progress.distanceUnknown;
        setWaitingForOverlap(true);
        if (m_isAutoScrolling) {
            // Auto-scroll decides at the deadline.
            if (!m_overlapDeadline) {
                m_overlapDeadline = m_services.scheduler.now() + overlapGracePeriod;
            }
            setStatus(QStringLiteral("Waiting for the next image to match the capture…"));
        } else {
            stopForMissingOverlap();
        }
        break;
    case StitchUpdate::reachedLimit:
        setReachedLimit(true);
        // Remembered so that applyNextPart can resume auto-scroll in the new part.
        m_autoScrollInNextPart = m_isAutoScrolling;
        stopAutoScroll();
        setCaptureNeedsRecovery(true);
        setStatus(QStringLiteral(
            "Image size limit reached. Start a new part or finish with what you’ve captured."));
        break;
    }
}

void CaptureModel::restoreOverlap() {
    setWaitingForOverlap(false);
    m_overlapDeadline.reset();
    setCaptureNeedsRecovery(false);
    setStatus(m_isAutoScrolling ? QStringLiteral("Auto-scrolling")
                                : QStringLiteral("Ready to capture more. Keep scrolling."));
}

// The auto-scroll state is read before stopAutoScroll so that the message can end with the
// matching next step.
void CaptureModel::stopForMissingOverlap() {
    setStalledForContent(false);
    const bool wasAutoScrolling = m_isAutoScrolling;
    stopAutoScroll();
    // Where the view shows only background, no image can tell how far it moved: saying so beats a guess.
    setStatus((m_overlapLostInBlankView
                   ? QStringLiteral("Can’t tell how far the empty area scrolled. Scroll back until the last "
                                    "captured content is visible.")
                   : QStringLiteral("Scroll back until the last captured content is visible.")) +
              (wasAutoScrolling ? QStringLiteral(" Then resume Auto-scroll.")
                                : QStringLiteral(" Then keep scrolling.")));
    setCaptureNeedsRecovery(true);
}

// Does nothing once any rows have been captured or the ID is stale. The watchdog is cancelled so
// the offer cannot be made twice by it.
void CaptureModel::offerFirstFrameRetry(const QUuid& id, const QString& message) {
    if (!isCurrent(id) || m_captureHeight != 0) {
        return;
    }
    m_firstFrameWatchdog.cancel();
    setCanRetryFirstFrame(true);
    setStatus(message);
}

// Allowed only while a retry is offered, nothing has been captured and the selection is still
// kept.
void CaptureModel::retryFirstFrame() {
    if (!m_canRetryFirstFrame || m_captureHeight != 0 || !m_rollingSelection) {
        return;
    }
    stopAutoScroll();
    // The old session is moved out and a new ID claimed before it is stopped, so anything it posts
    // afterwards fails isCurrent.
    std::unique_ptr<CaptureSession> replaced = std::move(m_capture);
    setCanRetryFirstFrame(false);
    m_progressSequence = 0;
    const QUuid id = QUuid::createUuid();
    m_captureID = id;
    setPhase(CapturePhase::starting);
    setStatus(QStringLiteral("Restarting capture…"));
    stopSession(std::move(replaced));
    // Where windows are listed, a retry needs the target window found at the start; without it the
    // capture ends with windowUnavailable.
    if (!m_scrollTarget && m_services.capture.windows.listsWindows()) {
        failCapture(CaptureFailure::windowUnavailable(), id, takeScreenshotFallback);
        return;
    }
    startCapture(id);
}

// A user cancellation tears down at once. Otherwise whether any frame was accepted is awaited in
// the background, and the result decides between offering a retry and finishing with what was
// captured.
void CaptureModel::streamStopped(const CaptureError& error, const QUuid& id) {
    if (!isCurrent(id) || !m_capture) {
        return;
    }
    if (error.cancelledByUser) {
        qCInfo(lcController).noquote()
            << "scrolling capture cancelled:" << QString::fromStdString(error.cause);
        cancel();
        return;
    }
    const QString message = QString::fromStdString(error.explained());
    const CaptureSession* session = m_capture.get();
    // A shared_ptr lets the lambda hold the move-only future.
    auto accepted = std::make_shared<std::future<bool>>(m_capture->hasAcceptedFrame());
    // The outer lambda blocks on the future; the function it returns does the model work.
    inBackground([this, accepted, session, id, message]() -> std::function<void()> {
        const bool hasFrame = accepted->get();
        return [this, hasFrame, session, id, message] {
            // The session pointer is only compared, never dereferenced. A retry or teardown
            // meanwhile replaces or clears m_capture, and the result is then dropped.
            if (!isCurrent(id) || m_capture.get() != session) {
                return;
            }
            if (!hasFrame) {
                std::unique_ptr<CaptureSession> stopped = std::move(m_capture);
                // Back to starting with m_capture empty, so later stops from this session are
                // ignored and retryFirstFrame can start afresh.
                setPhase(CapturePhase::starting);
                offerFirstFrameRetry(id,
                                     QStringLiteral("Capture stopped before the first image. ") + message);
                stopSession(std::move(stopped));
                return;
            }
            // completeCapture acts only in the capturing phase.
            setPhase(CapturePhase::capturing);
            completeCapture(message);
        };
    });
}

// Needs the limit reached, a live session and a current ID, with canFinish also true. The new part
// is prepared in the background and applied with the ID taken now.
void CaptureModel::beginNextPart() {
    if (!canFinish() || !m_reachedLimit || !m_capture || !m_captureID) {
        return;
    }
    const QUuid id = *m_captureID;
    setIsContinuingPart(true);
    setStatus(QStringLiteral("Preparing the next part…"));
    auto next = std::make_shared<std::future<Expected<CaptureProgress, CaptureError>>>(
        m_capture->continueInNewPart());
    inBackground([this, next, id]() -> std::function<void()> {
        Expected<CaptureProgress, CaptureError> progress = next->get();
        return [this, id, progress] { applyNextPart(id, progress); };
    });
}

// A success goes through updateStatus, whose higher part number clears the limit flags.
// std::exchange clears the auto-scroll request on every success, and auto-scroll is resumed only
// if it was on at the limit and is not already running. On failure the partial capture remains,
// marked as needing recovery.
void CaptureModel::applyNextPart(const QUuid& id, const Expected<CaptureProgress, CaptureError>& progress) {
    if (!isCurrent(id)) {
        return;
    }
    setIsContinuingPart(false);
    if (progress) {
        updateStatus(*progress, id);
        if (std::exchange(m_autoScrollInNextPart, false) && !m_isAutoScrolling) {
            toggleAutoScroll();
        }
        return;
    }
    const QString text = QStringLiteral("Couldn’t start a new part. You can still keep the partial capture.");
    setCaptureNeedsRecovery(true);
    setStatus(text);
    setAlert(failureText(progress.error(), text));
}

// Acts only while capturing with a live session. The direction and scale are copied first, with a
// scale of 1 when there is no selection. Clearing m_captureID drops any further sink callbacks,
// while m_finishingSession keeps the session alive until its snapshot has been handled.
void CaptureModel::completeCapture(const std::optional<QString>& interruption) {
    if (m_phase != CapturePhase::capturing || !m_capture) {
        return;
    }
    const ScrollDirection direction = m_scrollDirection;
    const double scale = m_rollingSelection ? m_rollingSelection->screen.scale : 1;
    stopAutoScroll();
    std::unique_ptr<CaptureSession> session = std::move(m_capture);
    m_captureID.reset();
    setPhase(CapturePhase::finishing);
    setStatus(QStringLiteral("Preparing screenshot…"));
    m_services.overlay.close();

    session->stop();
    auto snapshot = std::make_shared<std::future<std::optional<CapturedScreenshot>>>(session->snapshot());
    m_finishingSession = std::move(session);
    inBackground([this, snapshot, direction, scale, interruption]() -> std::function<void()> {
        std::optional<CapturedScreenshot> screenshot = snapshot->get();
        // With no screenshot or no parts, the alert prefers the interruption text over the generic
        // missing-image message.
        if (!screenshot || screenshot->parts.empty()) {
            return [this, interruption] {
                m_finishingSession.reset();
                resetSession();
                setAlert(interruption ? QStringLiteral("Capture was interrupted. ") + *interruption
                                      : QString::fromStdString(CaptureFailure::missingImage().message()));
            };
        }
        // Image loading runs here, off the model work, and removes unreadable leading parts from
        // the screenshot before it is shown.
        FirstReadablePart first = firstReadablePart(*screenshot);
        return [this, screenshot = std::move(*screenshot), first = std::move(first), direction, scale,
                interruption] {
            m_finishingSession.reset();
            if (!first.image) {
                // Every part was lost to the disk, not to the selected area: say what the disk said.
                resetSession();
                const QString lost =
                    QStringLiteral("Couldn’t open the captured image. Try the capture again.\n") +
                    first.lostParts;
                setAlert(interruption ? QStringLiteral("Capture was interrupted. ") + *interruption : lost);
                return;
            }
            showCapture(screenshot, *first.image, direction, scale);
            if (interruption) {
                setAlert(QStringLiteral("Capture was interrupted. The preview shows what was captured. ") +
                         *interruption);
            } else if (!first.lostParts.isEmpty()) {
                setAlert(QStringLiteral("Some parts of the capture couldn’t be read and were left out.\n") +
                         first.lostParts);
            }
        };
    });
}

// Loads parts from the front until one opens. Each failure adds a line with its 1-based position
// and cause, and the part is erased, so the first remaining part is the readable one. For example,
// if part 1 fails and part 2 loads, lostParts is "Part 1: <cause>" and parts begins with the
// former part 2. If every part fails, image is empty and parts is empty.
CaptureModel::FirstReadablePart CaptureModel::firstReadablePart(CapturedScreenshot& screenshot) {
    FirstReadablePart first;
    int partNumber = 0;
    while (!screenshot.parts.empty()) {
        ++partNumber;
        auto image = screenshot.parts.front().loadImage();
        if (image) {
            first.image = std::move(*image);
            break;
        }
        first.lostParts +=
            QStringLiteral("Part %1: %2\n").arg(partNumber).arg(QString::fromStdString(image.error().cause));
        screenshot.parts.erase(screenshot.parts.begin());
    }
    // Removes the trailing newline of the last line.
    first.lostParts = first.lostParts.trimmed();
    return first;
}

// Cancels every timer, drops the selection, session, ID and target, and closes the overlay. The
// phase then goes to preview if a preview image exists, and to idle otherwise.
void CaptureModel::resetSession() {
    stopAutoScroll();
    m_firstFrameWatchdog.cancel();
    m_stillCapture.cancel();
    m_targetVisibilityWatch.cancel();
    m_rollingSelection.reset();
    setCanRetryFirstFrame(false);
    m_capture.reset();
    m_captureID.reset();
    m_scrollTarget.reset();
    setDidStartAutoScroll(false);
    setCaptureNeedsRecovery(false);
    setIsContinuingPart(false);
    m_services.overlay.close();
    setPhase(m_preview.isNull() ? CapturePhase::idle : CapturePhase::preview);
    setStatus(QString());
}

// Acts only in selecting, starting or capturing. The session is moved out before resetSession so
// that it is stopped through stopSession rather than only released by m_capture.reset().
void CaptureModel::cancel() {
    if (m_phase != CapturePhase::selecting && m_phase != CapturePhase::starting &&
        m_phase != CapturePhase::capturing) {
        return;
    }
    std::unique_ptr<CaptureSession> session = std::move(m_capture);
    resetSession();
    stopSession(std::move(session));
}

// Stale IDs are ignored. A user cancellation resets the session and is only logged, with no alert.
void CaptureModel::failCapture(const CaptureError& error, const QUuid& id, const QString& fallback) {
    if (!isCurrent(id)) {
        return;
    }
    resetSession();
    if (error.cancelledByUser) {
        qCInfo(lcController).noquote() << "capture cancelled:" << QString::fromStdString(error.cause);
        return;
    }
    setAlert(failureText(error, fallback));
}

// A null session is accepted and ignored.
void CaptureModel::stopSession(std::unique_ptr<CaptureSession> session) {
    if (session) {
        session->stop(); // errors are of no use to anyone once the session is dropped
    }
}

} // namespace Ferrowind
