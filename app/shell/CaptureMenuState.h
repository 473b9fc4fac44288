#pragma once

#include <controller/CapturePhase.h>
#include <controller/CaptureRunState.h>
#include <controller/CaptureShortcut.h>
#include <controller/ScrollPace.h>
#include <controller/ScrollingActionShortcut.h>
#include <controller/ScrollingCaptureAction.h>
#include <controller/StillCaptureAction.h>
#include <controller/StillCaptureShortcut.h>

#include <QString>

#include <map>
#include <optional>

namespace Ferrowind {

class CaptureModel;
class CaptureShortcutController;

/// What the status menu shows, read from the controller and the shortcuts at one moment.
struct CaptureMenuState {
    CapturePhase phase = CapturePhase::idle;
    QString status;

    // A running capture.
    CaptureRunState run;
    /// The window Auto-scroll scrolls, when it has one.
    std::optional<QString> targetTitle;
    QString shortcutWarning;
    ScrollPace scrollPace = ScrollPace::normal;

    // Between captures.
    bool hasPreview = false;
    bool hasLastArea = false;
    bool isEditing = false;
    bool saving = false;
    bool showQuickActionsAfterCapture = false;
    bool recoveryEnabled = false;
    bool hasRecoveryCopy = false;
    /// Whether the desktop starts Ferrowind at login, as its autostart entry says.
    bool startsAtLogin = false;

    // Shortcuts.
    bool shortcutsAvailable = true;
    CaptureShortcut shortcut = CaptureShortcut::disabled;
    std::map<ScrollingCaptureAction, ScrollingActionShortcut> scrollingShortcuts;
    /// The keys registered right now for the actions, as shown beside their items.
    std::map<ScrollingCaptureAction, QString> actionKeys;
    /// The registered key of each still capture; an absent one has none.
    std::map<StillCaptureAction, StillCaptureShortcut> stillShortcuts;

    /// The state of the running program.
    static CaptureMenuState read(const CaptureModel& model, const CaptureShortcutController& shortcuts,
                                 bool showQuickActionsAfterCapture);
};

} // namespace Ferrowind
