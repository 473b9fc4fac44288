#pragma once

#include <controller/CaptureShortcutController.h>

#include <vector>

namespace Ferrowind::Testing {

/// What the global shortcuts asked the program to do, in order.
struct RecordedShortcuts {
    int captures = 0;
    int conflicts = 0;
    std::vector<ScrollingCaptureAction> actions;
    std::vector<StillCaptureAction> stills;

    /// Callbacks that record here; this object must outlive the controller given them.
    CaptureShortcutController::Callbacks callbacks() {
        return {
            .capture = [this] { ++captures; },
            .performScrollingAction = [this](ScrollingCaptureAction action) { actions.push_back(action); },
            .captureStill = [this](StillCaptureAction action) { stills.push_back(action); },
            .onConflict = [this] { ++conflicts; },
        };
    }
};

} // namespace Ferrowind::Testing
