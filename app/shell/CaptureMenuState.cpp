/*
 * Copies what the capture model and the shortcut controller report into one CaptureMenuState
 * value, so that a menu is built from values read at a single moment. The caller supplies whether
 * quick actions follow a capture. `startsAtLogin` is not read here and stays false unless the
 * caller sets it.
 */
#include "CaptureMenuState.h"

#include <controller/CaptureModel.h>
#include <controller/CaptureShortcutController.h>

namespace Ferrowind {

CaptureMenuState CaptureMenuState::read(const CaptureModel& model, const CaptureShortcutController& shortcuts,
                                        bool showQuickActionsAfterCapture) {
    CaptureMenuState state;
    state.phase = model.phase();
    state.status = model.status();
    state.run = CaptureRunState::of(model);
    // When the model has no scroll target, `targetTitle` stays empty and the menu has no window
    // title to show.
    if (model.scrollTarget()) {
        state.targetTitle = model.scrollTarget()->title;
    }
    state.shortcutWarning = model.shortcutWarning();
    state.scrollPace = model.scrollPace();

    state.hasPreview = model.capturedScreenshot().has_value();
    state.hasLastArea = model.hasLastArea();
    state.isEditing = model.isEditing();
    state.saving = model.saving();
    state.showQuickActionsAfterCapture = showQuickActionsAfterCapture;
    state.recoveryEnabled = model.recoveryEnabled();
    state.hasRecoveryCopy = model.hasRecoveryCopy();

    state.shortcutsAvailable = shortcuts.isAvailable();
    state.shortcut = shortcuts.shortcut();
    for (const ScrollingCaptureAction action : allScrollingCaptureActions) {
        state.scrollingShortcuts[action] = shortcuts.scrollingShortcut(action);
        // Only an action that has a menu key gets an entry in `actionKeys`, so an action without
        // one shows no key text beside its item.
        if (const std::optional<HotKey> key = shortcuts.menuShortcut(action)) {
            state.actionKeys[action] = hotKeyText(*key);
        }
    }
    for (const StillCaptureAction action : allStillCaptureActions) {
        // A disabled still shortcut is left out of the map, so an absent action means it has no
        // key.
        if (const StillCaptureShortcut shortcut = shortcuts.stillShortcut(action);
            shortcut != StillCaptureShortcut::disabled) {
            state.stillShortcuts[action] = shortcut;
        }
    }
    return state;
}

} // namespace Ferrowind
