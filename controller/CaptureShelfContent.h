#pragma once

#include <controller/CaptureRunState.h>
#include <controller/CaptureShelfPlacement.h>

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace Ferrowind {

/// What the controls shelf of a running capture shows for a state of the controller: which actions, their
/// labels and whether they can be used, the status indicator and the size captured so far.
struct CaptureShelfContent {
    /// The controller's state the shelf reads.
    using State = CaptureRunState;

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
