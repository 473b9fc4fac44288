#pragma once

#include <capture/AutoScrollTarget.h>
#include <capture/ScrollDirection.h>
#include <controller/AutoScrollPacing.h>
#include <controller/Scheduler.h>

#include <QUuid>

#include <chrono>
#include <cstdint>

namespace Ferrowind {

/// One run of Auto-scroll, from its start to its stop; dropping it cancels its next step.
struct AutoScrollRun {
    QUuid captureID;
    AutoScrollTarget target;
    ScrollDirection direction = ScrollDirection::down;
    double span = 0; ///< the area's height, or width when scrolling sideways, in points
    AutoScrollPacing pacing;
    double pixelsPerPoint = 1;

    /// The stitched height when the run started, and whether it started right after a stall for content.
    int64_t heightAtStart = 0;
    bool resumedAfterStall = false;

    /// How long events have been posted without the stitched height growing.
    std::chrono::milliseconds stallTime{0};
    int64_t heightAtLastStep = 0;
    /// Wheel notches posted so far, for backends that post whole notches.
    int notchesPosted = 0;
    /// The interval last written to the log, so that the log tells changes of pace, not every event.
    std::chrono::milliseconds loggedInterval{-1};

    ScheduledCall nextStep;
};

} // namespace Ferrowind
