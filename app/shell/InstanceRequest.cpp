/*
 * Decides whether the running program can do what a command line asks, given the menu's capture
 * state and the platform's reason it cannot capture, and answers with a short refusal phrase or
 * none. It also tells which requests may start a program when none runs. All five capture requests
 * share one chain of checks. The requests that act on a running capture check only the phase and
 * the run's flags.
 */
#include "InstanceRequest.h"
#include "CaptureMenuState.h"

namespace Ferrowind {

namespace {

// Preview counts as between captures: a new capture may start while the last one is shown, and
// cancel finds nothing to stop.
bool isBetweenCaptures(CapturePhase phase) {
    return phase == CapturePhase::idle || phase == CapturePhase::preview;
}

std::optional<QString> captureRefusal(InstanceRequest request, const CaptureMenuState& state,
                                      const QString& unavailableReason) {
    // The order of the checks picks the reason reported when several apply: a platform that cannot
    // capture is named even while a capture runs.
    if (!unavailableReason.isEmpty()) {
        return QStringLiteral("capture is unavailable: ") + unavailableReason;
    }
    if (!isBetweenCaptures(state.phase)) {
        return QStringLiteral("a capture is already running");
    }
    if (state.saving) {
        return QStringLiteral("the last capture is still being saved");
    }
    if (state.isEditing) {
        return QStringLiteral("an edit is still being applied");
    }
    // Only repeating needs a stored area; the other capture requests pass here.
    if (request == InstanceRequest::captureLastArea && !state.hasLastArea) {
        return QStringLiteral("there is no last area to repeat yet");
    }
    return std::nullopt;
}

} // namespace

bool startsProgram(InstanceRequest request) {
    switch (request) {
    case InstanceRequest::autoScroll:
    case InstanceRequest::finish:
    case InstanceRequest::cancel:
        return false;
    case InstanceRequest::show:
    case InstanceRequest::captureArea:
    case InstanceRequest::captureScrolling:
    case InstanceRequest::captureWindow:
    case InstanceRequest::captureDisplay:
    case InstanceRequest::captureLastArea:
        return true;
    }
    // Reached only for a value outside the enumeration, which then counts as starting the program.
    return true;
}

std::optional<QString> refusalOf(InstanceRequest request, const CaptureMenuState& state,
                                 const QString& unavailableReason) {
    switch (request) {
    case InstanceRequest::show:
        return std::nullopt;
    case InstanceRequest::captureArea:
    case InstanceRequest::captureScrolling:
    case InstanceRequest::captureWindow:
    case InstanceRequest::captureDisplay:
    case InstanceRequest::captureLastArea:
        return captureRefusal(request, state, unavailableReason);
    case InstanceRequest::autoScroll:
        if (state.phase != CapturePhase::capturing) {
            return QStringLiteral("no scrolling capture is running");
        }
        // A run that is already auto-scrolling passes even when canAutoScroll is false.
        if (!state.run.isAutoScrolling && !state.run.canAutoScroll) {
            return QStringLiteral("Auto-scroll cannot start in this capture now");
        }
        return std::nullopt;
    case InstanceRequest::finish:
        if (state.phase != CapturePhase::capturing) {
            return QStringLiteral("no capture is running");
        }
        if (!state.run.canFinish) {
            return QStringLiteral("the capture cannot finish yet");
        }
        return std::nullopt;
    case InstanceRequest::cancel:
        // Any phase other than idle, preview or finishing accepts cancel.
        if (isBetweenCaptures(state.phase)) {
            return QStringLiteral("no capture is running");
        }
        if (state.phase == CapturePhase::finishing) {
            return QStringLiteral("the capture is already finishing");
        }
        return std::nullopt;
    }
    // Reached only for a value outside the enumeration.
    return QStringLiteral("unknown request");
}

} // namespace Ferrowind
