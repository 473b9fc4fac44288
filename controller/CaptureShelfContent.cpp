/*
 * Turns a CaptureRunState snapshot, the aperture and the shelf layout into everything the controls
 * shelf shows, with no side effects. of() first picks the status indicator, then decides for each
 * action whether it is shown and enabled, and how it is titled. The compact layout gets shorter
 * labels while titles stay full for tooltips. sizeText folds the captured length into the
 * aperture's size along the scroll axis.
 */
#include "CaptureShelfContent.h"

#include "CaptureModel.h"

#include <QLocale>

namespace Ferrowind {

namespace {

/// Arrow icons towards the edge where new content enters.
const char* directionIcon(ScrollDirection direction) {
    // The return after the switch covers values outside the four named directions.
    switch (direction) {
    case ScrollDirection::down:
        return "go-bottom";
    case ScrollDirection::up:
        return "go-top";
    case ScrollDirection::right:
        return "go-last";
    case ScrollDirection::left:
        return "go-first";
    }
    return "go-bottom";
}

QString sizeText(const CaptureShelfContent::State& state, QSize aperture) {
    int64_t width = aperture.width();
    int64_t height = aperture.height();
    // Zero means nothing is captured yet, so the aperture's own size is shown. Example: an 800 by
    // 600 aperture scrolling down with 4200 captured gives 800 × 4200 px, in the locale's digit
    // grouping.
    if (state.captureHeight > 0) {
        (isHorizontal(state.direction) ? width : height) = state.captureHeight;
    }
    const QLocale locale;
    return locale.toString(static_cast<qlonglong>(width)) + QStringLiteral(" × ") +
           locale.toString(static_cast<qlonglong>(height)) + QStringLiteral(" px");
}

} // namespace

CaptureShelfContent CaptureShelfContent::of(const State& state, QSize aperture,
                                            CaptureShelfPlacement::Layout layout) {
    const bool wide = layout == CaptureShelfPlacement::Layout::wide;
    const bool recovering = state.captureNeedsRecovery || state.waitingForOverlap;
    CaptureShelfContent content;

    // Attention wins over recording. With no captured height, or while Auto-scroll runs, the
    // indicator stays working.
    if (recovering || state.reachedLimit || state.canRetryFirstFrame) {
        content.indicator = Indicator::attention;
    } else if (!state.isAutoScrolling && state.captureHeight > 0) {
        content.indicator = Indicator::recording;
    }

    const QString newPart = QStringLiteral("Continue in New Part");
    // Shown only once the limit is reached, and disabled when this part is already a continuation.
    content.newPart = {state.reachedLimit, !state.isContinuingPart, newPart,
                       wide ? newPart : QStringLiteral("New Part"), "list-add"};
    // At the limit, or when the first frame must be retried, capturing cannot go on, so the
    // manual, speed and Auto-scroll controls are hidden. During recovery, Continue Manually takes
    // the place of Scroll Speed.
    const bool capturingOn = !state.reachedLimit && !state.canRetryFirstFrame;
    content.continueManually = {capturingOn && recovering, true, QStringLiteral("Continue Manually"),
                                QString(), "input-mouse"};
    content.scrollSpeed = {capturingOn && !recovering, true, QStringLiteral("Scroll Speed"), QString(),
                           "media-seek-forward"};

    Action& autoScroll = content.autoScroll;
    autoScroll.shown = capturingOn;
    // Enabled while scrolling even when canAutoScroll is false, so Pause stays usable.
    autoScroll.enabled = state.isAutoScrolling || state.canAutoScroll;
    if (state.isAutoScrolling) {
        autoScroll.title = QStringLiteral("Pause Auto-scroll");
        autoScroll.label = QStringLiteral("Pause");
        autoScroll.icon = "media-playback-pause";
    } else {
        autoScroll.title =
            state.didStartAutoScroll ? QStringLiteral("Resume Auto-scroll") : QStringLiteral("Auto-scroll");
        autoScroll.label =
            state.didStartAutoScroll ? QStringLiteral("Resume") : QStringLiteral("Auto-scroll");
        autoScroll.icon = directionIcon(state.direction);
    }

    Action& finish = content.finish;
    finish.shown = true;
    content.finishRetries = state.canRetryFirstFrame;
    finish.title = state.canRetryFirstFrame ? QStringLiteral("Retry Capture") : state.finishButtonTitle;
    // The label is Keep Partial at the limit. Otherwise it is the full title when retrying or
    // wide. Otherwise it is Review for a Review Capture title and Finish for any other.
    if (state.reachedLimit) {
        finish.label = QStringLiteral("Keep Partial");
    } else if (state.canRetryFirstFrame || wide) {
        finish.label = finish.title;
    } else {
        finish.label = finish.title == QLatin1String("Review Capture") ? QStringLiteral("Review")
                                                                       : QStringLiteral("Finish");
    }
    finish.icon = state.canRetryFirstFrame ? "view-refresh" : "object-select";
    finish.enabled = state.canRetryFirstFrame || state.canFinish;
    content.finishTooltip =
        state.canRetryFirstFrame ? finish.title : QStringLiteral("Finish capture and open the preview.");

    content.size = sizeText(state, aperture);
    if (state.capturePart >= 2) {
        content.part =
            QStringLiteral("Part ") + QLocale().toString(static_cast<qlonglong>(state.capturePart));
    }
    return content;
}

} // namespace Ferrowind
