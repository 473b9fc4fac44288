#pragma once

#include <capture/AutoScrollTarget.h>
#include <capture/ScrollDirection.h>
#include <controller/AutoScrollPacing.h>
#include <controller/Scheduler.h>

#include <QUuid>

#include <chrono>
#include <cstdint>
#include <optional>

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

    /// Notches posted at once whose movement the frames have not shown in full yet.
    struct NotchBatch {
        std::chrono::milliseconds postedAt{0};
        int64_t heightAtPost = 0;
        int count = 0;
    };
    std::optional<NotchBatch> pendingNotches;
    /// The most pixels one notch has moved the content; 0 until a batch has shown in full.
    double notchPixels = 0;
    /// The stitched height last seen, and when it last grew.
    int64_t heightSeen = 0;
    std::chrono::milliseconds grewAt{0};
    /// The interval and the batch size last written to the log, so that the log tells changes of pace, not
    /// every event.
    std::chrono::milliseconds loggedInterval{-1};
    int loggedBatch = 0;
    std::chrono::milliseconds startedAt{0};

    ScheduledCall nextStep;
};

} // namespace Ferrowind
