#include "CaptureModel.h"
#include "ControllerLogging.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Ferrowind {

namespace {

using namespace std::chrono_literals;

constexpr int activationChecks = 12;
constexpr auto activationCheckInterval = 50ms;
constexpr auto overlapCheckInterval = 50ms;
constexpr auto pointerCheckInterval = 80ms;
constexpr auto waitingForContentAfter = 3s;
constexpr auto stopForContentAfter = 8s;
/// Views of background crossed by the expected distance alone that still count as the page growing.
constexpr int blankViewsBeforeStalling = 3;
/// A notch that moves more than this share of the area could leave no overlap between two frames.
constexpr double largestNotchShare = 2.0 / 3.0;

// Whole notches at the normal pace go as fast as the frames show them.
/// How often the loop looks at the frames while notches are on their way.
constexpr auto notchPollInterval = 20ms;
/// The frames have shown a batch in full once the capture grew and then stayed for this long.
constexpr auto notchSettleTime = 60ms;
/// A batch that moved nothing in this time was lost (the end of the page, or a busy window).
constexpr auto notchResponseLimit = 240ms;
/// A window that keeps moving this long after a batch is taken to have shown it.
constexpr auto longestNotchMovement = 2s;
/// Movement that frames have not shown yet stays within this share of the area, so that the next frame
/// always overlaps the last one by at least half the area.
constexpr double unseenMovementShare = 0.5;
constexpr int mostNotchesAtOnce = 20;

const QString autoScrollingText = QStringLiteral("Auto-scrolling");
const QString bringToFrontText =
    QStringLiteral("Bring the capture window to the front, then try Auto-scroll again.");
const QString returnToWindowText =
    QStringLiteral("Auto-scroll paused. Return to the capture window, then resume Auto-scroll.");
const QString unavailableText = QStringLiteral("Auto-scroll is unavailable. You can scroll manually.");
/// The wheel itself is the problem, so scrolling by hand with it would fail the same way.
const QString notchTooFarText = QStringLiteral(
    "Each wheel step scrolls too far to follow. Select a taller area, or scroll with the arrow keys.");

/// One event's movement: `amount` pixels or notches towards the content that the direction reveals.
QPoint scrollDelta(ScrollDirection direction, int amount) {
    switch (direction) {
    case ScrollDirection::down:
        return {0, amount};
    case ScrollDirection::up:
        return {0, -amount};
    case ScrollDirection::right:
        return {amount, 0};
    case ScrollDirection::left:
        return {-amount, 0};
    }
    return {0, amount};
}

/// The pointer moved by at most one pixel on each axis.
bool isSteady(QPoint first, QPoint second) {
    return std::abs(first.x() - second.x()) <= 1 && std::abs(first.y() - second.y()) <= 1;
}

} // namespace

void CaptureModel::stopAutoScroll() {
    if (m_autoScrollTask && m_capture) {
        m_capture->sink().forgetExpectedAdvance(); // events that moved nothing are owed nothing
    }
    m_autoScrollTask.reset();
    m_overlapDeadline.reset();
    setIsAutoScrolling(false);
}

void CaptureModel::continueManually() {
    if (!canFinish() || m_reachedLimit) {
        return;
    }
    stopAutoScroll();
    const bool targetVisible =
        !m_scrollTarget || m_scrollTarget
                               ->visibleWindow(AutoScrollTarget::windows(m_services.capture.windows,
                                                                         m_services.capture.ownProcessID))
                               .has_value();
    if (!targetVisible) {
        setCaptureNeedsRecovery(true);
        setStatus(
            QStringLiteral("Keep the target window uncovered and in its original position to continue."));
        return;
    }
    setCaptureNeedsRecovery(false);
    setStatus(m_waitingForOverlap ? QStringLiteral("Scroll back until the last captured content is visible.")
                                  : QStringLiteral("Scroll ") +
                                        QString::fromLatin1(scrollDirectionName(m_scrollDirection).data()) +
                                        QStringLiteral(" manually to add more content."));
}

void CaptureModel::toggleAutoScroll() {
    if (m_isAutoScrolling) {
        if (m_waitingForOverlap) {
            stopForMissingOverlap();
        } else {
            stopAutoScroll();
            setStatus(QStringLiteral("Auto-scroll paused. You can scroll manually."));
        }
        return;
    }
    if (!canAutoScroll() || !m_captureID) {
        return;
    }
    if (!m_scrollTarget && m_services.capture.windows.listsWindows()) {
        interruptAutoScroll(QStringLiteral("Select an area over a window to use Auto-scroll."));
        return;
    }
    // Where the desktop lists no windows (Wayland), the area alone is the target: nothing can be known of
    // its window, so the stitcher's overlap check is what notices a window that moved or was covered.
    AutoScrollTarget target = m_scrollTarget.value_or(AutoScrollTarget{});
    if (!m_scrollTarget) {
        target.area = m_rollingSelection->rect;
    }
    ScrollEventPoster& events = m_services.scrollEvents;
    if (!events.hasPostingAccess() && !events.requestPostingAccess()) {
        interruptAutoScroll(QStringLiteral(
            "Allow Ferrowind to control scrolling when your desktop asks, or scroll manually."));
        return;
    }
    // The user may just have pressed our own control, which made this program the frontmost one.
    const std::optional<int64_t> frontmost = m_services.focus.frontmostProcessID();
    const bool ownFrontmost = m_scrollTarget && frontmost == m_services.capture.ownProcessID;
    const bool targetInFront = !m_scrollTarget || (frontmost == target.processID &&
                                                   target.isFrontWindow(currentWindows(), m_services.focus));
    if (!ownFrontmost && !targetInFront) {
        interruptAutoScroll(bringToFrontText);
        return;
    }
    if (!events.prepare()) {
        interruptAutoScroll(unavailableText);
        return;
    }
    if (m_scrollTarget) {
        bringPointerInside(target.apertureInQuartz); // a backend without windows aims its events itself
    }

    auto run = std::make_unique<AutoScrollRun>();
    run->captureID = *m_captureID;
    run->target = target;
    run->direction = m_scrollDirection;
    run->span = isHorizontal(m_scrollDirection) ? target.area.width() : target.area.height();
    run->pacing = AutoScrollPacing::forSpan(run->span);
    run->pixelsPerPoint = m_rollingSelection ? m_rollingSelection->screen.scale : 1.0;
    run->heightAtStart = m_captureHeight;
    run->heightAtLastStep = m_captureHeight;
    run->heightSeen = m_captureHeight;
    run->startedAt = m_services.scheduler.now();
    run->resumedAfterStall = m_stalledForContent;
    m_autoScrollTask = std::move(run);
    setStalledForContent(false);
    setCaptureNeedsRecovery(false);
    setIsAutoScrolling(true);
    setDidStartAutoScroll(true);
    if (ownFrontmost) {
        setStatus(QStringLiteral("Bringing the capture window to the front…"));
        restoreScrollFocus(target.processID);
    } else {
        setStatus(autoScrollingText);
        autoScrollStep();
    }
}

void CaptureModel::bringPointerInside(const QRectF& aperture) {
    const std::optional<QPoint> pointer = m_services.focus.pointerPosition();
    if (pointer && aperture.contains(*pointer)) {
        return;
    }
    // The user asked for Auto-scroll, most often from the controls shelf outside the area: the events land at
    // the pointer, so it goes where they are meant to go. The centre keeps away from the area's edges.
    const QPoint centre = aperture.center().toPoint();
    if (!m_services.focus.warpPointer(centre)) {
        qCInfo(lcController) << "auto-scroll: the pointer could not be moved into the capture area";
    }
}

void CaptureModel::interruptAutoScroll(const QString& status) {
    stopAutoScroll();
    setCaptureNeedsRecovery(true);
    setStatus(status);
}

std::vector<AutoScrollTarget::Window> CaptureModel::currentWindows() const {
    return AutoScrollTarget::windows(m_services.capture.windows, m_services.capture.ownProcessID);
}

void CaptureModel::restoreScrollFocus(int64_t processID) {
    if (!m_services.focus.activateApplication(processID)) {
        interruptAutoScroll(bringToFrontText);
        return;
    }
    awaitActivation(activationChecks);
}

void CaptureModel::awaitActivation(int checksLeft) {
    AutoScrollRun* run = m_autoScrollTask.get();
    if (run == nullptr || !isCurrent(run->captureID)) {
        return;
    }
    const bool active = m_services.focus.frontmostProcessID() == run->target.processID;
    if (!active && checksLeft > 1) {
        run->nextStep = m_services.scheduler.schedule(
            activationCheckInterval, [this, checksLeft] { awaitActivation(checksLeft - 1); });
        return;
    }
    if (!active || !run->target.isFrontWindow(currentWindows(), m_services.focus)) {
        interruptAutoScroll(bringToFrontText);
        return;
    }
    setStatus(autoScrollingText);
    autoScrollStep();
}

void CaptureModel::autoScrollStep() {
    AutoScrollRun* run = m_autoScrollTask.get();
    if (run == nullptr || !isCurrent(run->captureID) || !m_isAutoScrolling) {
        return;
    }
    DesktopFocus& focus = m_services.focus;
    const AutoScrollTarget& target = run->target;
    const bool watchesWindow = m_scrollTarget.has_value(); // else nothing is known of the window
    if (watchesWindow && focus.frontmostProcessID() != target.processID) {
        interruptAutoScroll(returnToWindowText);
        return;
    }
    const auto windows = currentWindows();
    refreshTargetVisibility(windows);

    const bool notches = m_services.scrollEvents.postsWholeNotches();
    // Lost overlap: nothing is posted until a frame matches again or the grace period ends.
    if (m_overlapDeadline) {
        if (notches && run->notchesPosted > 0 && learnedNotchPoints(*run) == 0) {
            // The first notches went too far to align with: every further notch would too.
            interruptAutoScroll(notchTooFarText);
        } else if (watchesWindow && !target.isFrontWindow(windows, focus)) {
            interruptAutoScroll(returnToWindowText);
        } else if (m_services.scheduler.now() < *m_overlapDeadline) {
            waitBeforeNextStep(overlapCheckInterval);
        } else {
            stopForMissingOverlap();
        }
        return;
    }

    const std::optional<QPoint> pointer = focus.pointerPosition();
    if (watchesWindow && (!pointer || !target.apertureInQuartz.contains(*pointer))) {
        if (!target.isFrontWindow(windows, focus)) {
            interruptAutoScroll(returnToWindowText);
            return;
        }
        setStatus(QStringLiteral("Move the pointer inside the capture frame for Auto-scroll."));
        waitBeforeNextStep(pointerCheckInterval);
        return;
    }
    // The event lands wherever the pointer is when it is posted: wait while the pointer still moves.
    const std::optional<QPoint> eventPosition = focus.pointerPosition();
    if (watchesWindow && (!eventPosition || !target.apertureInQuartz.contains(*eventPosition) ||
                          !isSteady(*pointer, *eventPosition))) {
        waitBeforeNextStep(pointerCheckInterval);
        return;
    }
    if (watchesWindow && !target.isFrontWindow(windows, focus, QPointF(*eventPosition))) {
        interruptAutoScroll(QStringLiteral(
            "Auto-scroll paused. Keep the capture window uncovered and in place, then resume."));
        return;
    }

    if (notches && m_scrollPace == ScrollPace::normal) {
        followNotches(*run);
        return;
    }
    const double notchPoints = notches ? learnedNotchPoints(*run) : 0;
    if (notchPoints > run->span * largestNotchShare) {
        interruptAutoScroll(notchTooFarText);
        return;
    }

    const int64_t grownHeight = heightForStalling(*run);
    if (grownHeight > run->heightAtLastStep) {
        run->stallTime = 0ms;
    }
    run->heightAtLastStep = grownHeight;
    if (run->stallTime >= stopForContentAfter) {
        stopForContent();
        return;
    }
    const bool waitingForContent = run->stallTime >= waitingForContentAfter ||
                                   (run->resumedAfterStall && m_captureHeight <= run->heightAtStart);
    setStatus(waitingForContent ? QStringLiteral("Waiting for more content…") : autoScrollingText);

    if (!m_services.scrollEvents.post(scrollDelta(run->direction, notches ? 1 : run->pacing.eventDelta))) {
        interruptAutoScroll(unavailableText);
        return;
    }
    expectAdvance(*run, notches ? notchPoints : run->pacing.eventDelta);
    std::chrono::milliseconds interval = run->pacing.eventInterval(m_scrollPace, waitingForContent);
    if (notches) {
        ++run->notchesPosted;
        // Until a notch has shown its distance, assume it moves one step's worth.
        interval = run->pacing.notchInterval(notchPoints > 0 ? notchPoints : run->pacing.step, m_scrollPace,
                                             waitingForContent);
    }
    run->stallTime += interval;
    if (interval != run->loggedInterval) {
        qCDebug(lcController) << "auto-scroll: an event every" << interval.count() << "ms; a notch moves"
                              << notchPoints << "pt (0: not learned, or pixel events)";
        run->loggedInterval = interval;
    }
    waitBeforeNextStep(interval);
}

int64_t CaptureModel::heightForStalling(const AutoScrollRun& run) const {
    // Rows placed only by the distance the events should move (a blank stretch) show no content: beyond
    // a few views of them the page has probably ended, so they no longer count as growth.
    const auto unconfirmedAllowed =
        static_cast<int64_t>(run.span * run.pixelsPerPoint * blankViewsBeforeStalling);
    return m_captureHeight - std::max<int64_t>(m_unconfirmedRows - unconfirmedAllowed, 0);
}

void CaptureModel::followNotches(AutoScrollRun& run) {
    const std::chrono::milliseconds now = m_services.scheduler.now();
    if (const int64_t grown = heightForStalling(run); grown != run.heightSeen) {
        run.heightSeen = grown;
        run.grewAt = now;
    }
    if (run.pendingNotches) {
        const AutoScrollRun::NotchBatch& batch = *run.pendingNotches;
        const int64_t growth = m_captureHeight - batch.heightAtPost;
        // Once a notch's distance is known, a batch has shown in full when the capture grew that far; until
        // then, once the window stopped moving.
        const bool shownInFull = run.notchPixels > 0 && growth >= batch.count * run.notchPixels;
        const bool settled = growth > 0 && (shownInFull || now - run.grewAt >= notchSettleTime ||
                                            now - batch.postedAt >= longestNotchMovement);
        const bool lost = growth == 0 && now - batch.postedAt >= notchResponseLimit;
        if (!settled && !lost) {
            waitBeforeNextStep(notchPollInterval);
            return;
        }
        if (settled) {
            run.notchPixels = std::max(run.notchPixels, static_cast<double>(growth) / batch.count);
        }
        run.pendingNotches.reset();
    }
    if (run.notchPixels / run.pixelsPerPoint > run.span * largestNotchShare) {
        interruptAutoScroll(notchTooFarText);
        return;
    }

    const std::chrono::milliseconds stalled = now - std::max(run.grewAt, run.startedAt);
    if (stalled >= stopForContentAfter) {
        stopForContent();
        return;
    }
    const bool waitingForContent =
        stalled >= waitingForContentAfter || (run.resumedAfterStall && m_captureHeight <= run.heightAtStart);
    setStatus(waitingForContent ? QStringLiteral("Waiting for more content…") : autoScrollingText);

    // Until a batch has shown how far a notch goes, one notch at a time.
    const double unseenPixels = unseenMovementShare * run.span * run.pixelsPerPoint;
    const int count = run.notchPixels > 0 && !waitingForContent
                          ? std::clamp(static_cast<int>(unseenPixels / run.notchPixels), 1, mostNotchesAtOnce)
                          : 1;
    if (!m_services.scrollEvents.post(scrollDelta(run.direction, count))) {
        interruptAutoScroll(unavailableText);
        return;
    }
    run.notchesPosted += count;
    expectAdvance(run, count * run.notchPixels / run.pixelsPerPoint);
    run.pendingNotches = AutoScrollRun::NotchBatch{now, m_captureHeight, count};
    if (count != run.loggedBatch) {
        qCDebug(lcController) << "auto-scroll:" << count << "notch(es) at once; a notch moves"
                              << run.notchPixels << "px (0: not learned)";
        run.loggedBatch = count;
    }
    waitBeforeNextStep(waitingForContent ? AutoScrollPacing::shortestWaitingInterval : notchPollInterval);
}

void CaptureModel::stopForContent() {
    stopAutoScroll();
    setStalledForContent(true);
    setCaptureNeedsRecovery(true);
    setStatus(
        QStringLiteral("No new content yet. Review the capture, resume Auto-scroll, or scroll manually."));
}

double CaptureModel::learnedNotchPoints(const AutoScrollRun& run) const {
    const int64_t growth = m_captureHeight - run.heightAtStart;
    if (run.notchesPosted == 0 || growth <= 0) {
        return 0;
    }
    return static_cast<double>(growth) / run.pixelsPerPoint / run.notchesPosted;
}

void CaptureModel::expectAdvance(const AutoScrollRun& run, double points) {
    // Frames that show nothing but background cannot tell how far the page moved; the sink follows this.
    // A notch whose distance is not learned yet promises nothing.
    if (m_capture && points > 0) {
        m_capture->sink().expectAdvance(std::llround(points * run.pixelsPerPoint));
    }
}

void CaptureModel::waitBeforeNextStep(std::chrono::milliseconds delay) {
    m_autoScrollTask->nextStep = m_services.scheduler.schedule(delay, [this] { autoScrollStep(); });
}

} // namespace Ferrowind
