#pragma once

#include <capture/ScrollDirection.h>
#include <controller/CapturePhase.h>
#include <controller/CaptureShortcut.h>
#include <controller/ScrollPace.h>
#include <controller/ScrollingActionShortcut.h>
#include <controller/ScrollingCaptureAction.h>

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace Ferrowind {

class CaptureModel;
class CaptureShortcutController;

/// What the status menu shows, read from the controller and the shortcuts at one moment.
struct CaptureMenuState {
    CapturePhase phase = CapturePhase::idle;
    QString status;
    bool canRetryFirstFrame = false;

    // A running capture.
    /// The window Auto-scroll scrolls, when it has one.
    std::optional<QString> targetTitle;
    QString shortcutWarning;
    int64_t captureHeight = 0;
    int64_t capturePart = 1;
    ScrollDirection scrollDirection = ScrollDirection::down;
    ScrollPace scrollPace = ScrollPace::normal;
    bool isAutoScrolling = false;
    bool didStartAutoScroll = false;
    bool canAutoScroll = false;
    bool captureNeedsRecovery = false;
    bool reachedLimit = false;
    bool isContinuingPart = false;
    QString finishButtonTitle;
    bool canFinish = false;

    // Between captures.
    bool hasPreview = false;
    bool hasLastArea = false;
    bool isEditing = false;
    bool saving = false;
    bool showQuickActionsAfterCapture = false;

    // Shortcuts.
    bool shortcutsAvailable = true;
    CaptureShortcut shortcut = CaptureShortcut::disabled;
    std::map<ScrollingCaptureAction, ScrollingActionShortcut> scrollingShortcuts;
    /// The keys registered right now for the actions, as shown beside their items.
    std::map<ScrollingCaptureAction, QString> actionKeys;

    /// The state of the running program.
    static CaptureMenuState read(const CaptureModel& model, const CaptureShortcutController& shortcuts,
                                 bool showQuickActionsAfterCapture);
};

} // namespace Ferrowind
