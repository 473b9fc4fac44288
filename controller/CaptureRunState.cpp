/*
 * Copies every query a CaptureModel answers into a plain CaptureRunState value, so the status menu
 * and the controls shelf work from one set of values read together.
 */
#include "CaptureRunState.h"
#include "CaptureModel.h"

namespace Ferrowind {

CaptureRunState CaptureRunState::of(const CaptureModel& model) {
    CaptureRunState state;
    state.reachedLimit = model.reachedLimit();
    state.canRetryFirstFrame = model.canRetryFirstFrame();
    state.captureNeedsRecovery = model.captureNeedsRecovery();
    state.waitingForOverlap = model.waitingForOverlap();
    state.isAutoScrolling = model.isAutoScrolling();
    state.didStartAutoScroll = model.didStartAutoScroll();
    state.canAutoScroll = model.canAutoScroll();
    state.canFinish = model.canFinish();
    state.isContinuingPart = model.isContinuingPart();
    // The title is copied as the model gives it; the shelf puts its own title in its place when a
    // retry is offered.
    state.finishButtonTitle = model.finishButtonTitle();
    state.direction = model.scrollDirection();
    state.captureHeight = model.captureHeight();
    state.capturePart = model.capturePart();
    return state;
}

} // namespace Ferrowind
