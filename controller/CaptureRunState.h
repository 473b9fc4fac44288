#pragma once

#include <capture/ScrollDirection.h>

#include <QString>

#include <cstdint>

namespace Ferrowind {

class CaptureModel;

/// The controller's state of a running capture read at one moment: what the status menu and the controls
/// shelf both show.
struct CaptureRunState {
    bool reachedLimit = false;
    bool canRetryFirstFrame = false;
    bool captureNeedsRecovery = false;
    bool waitingForOverlap = false;
    bool isAutoScrolling = false;
    bool didStartAutoScroll = false;
    bool canAutoScroll = false;
    bool canFinish = false;
    bool isContinuingPart = false;
    QString finishButtonTitle;
    ScrollDirection direction = ScrollDirection::down;
    int64_t captureHeight = 0;
    int64_t capturePart = 1;

    static CaptureRunState of(const CaptureModel& model);
};

} // namespace Ferrowind
