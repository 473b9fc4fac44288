#pragma once

#include <capture/ScrollDirection.h>
#include <controller/CaptureShelfPlacement.h>

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace Ferrowind {

class CaptureModel;

/// What the controls shelf of a running capture shows for a state of the controller: which actions, their
/// labels and whether they can be used, the status indicator and the size captured so far.
struct CaptureShelfContent {
    /// The controller's state the shelf reads.
    struct State {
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

        static State of(const CaptureModel& model);
    };

    enum class Indicator { attention, recording, working };

    struct Action {
        bool shown = false;
        bool enabled = true;
        QString title; ///< the full title: tooltip and accessible name
        QString label; ///< what the button shows
        const char* icon = "";
    };

    Indicator indicator = Indicator::working;
    Action newPart;
    Action continueManually;
    Action scrollSpeed;
    Action autoScroll;
    Action finish;
    QString finishTooltip;
    bool finishRetries = false;  ///< the finish button restarts the capture instead
    QString size;                ///< "W × H px"
    std::optional<QString> part; ///< "Part N" from the second part on

    static CaptureShelfContent of(const State& state, QSize aperture, CaptureShelfPlacement::Layout layout);
};

} // namespace Ferrowind
