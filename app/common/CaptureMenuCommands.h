#pragma once

#include <app/common/CapturePreset.h>
#include <capture/AreaCaptureMode.h>
#include <capture/ScrollDirection.h>
#include <controller/CaptureShortcut.h>
#include <controller/ScrollPace.h>
#include <controller/ScrollingActionShortcut.h>
#include <controller/ScrollingCaptureAction.h>
#include <controller/StillCaptureAction.h>
#include <controller/StillCaptureShortcut.h>

namespace Ferrowind {

/// What the items of the status menu do.
class CaptureMenuCommands {
public:
    virtual ~CaptureMenuCommands() = default;

    // A running capture.
    virtual void cancel() = 0;
    virtual void retryFirstFrame() = 0;
    virtual void setScrollPace(ScrollPace pace) = 0;
    virtual void toggleAutoScroll() = 0;
    virtual void continueManually() = 0;
    virtual void beginNextPart() = 0;
    /// Finishes the capture when it can finish.
    virtual void finish() = 0;

    // Captures.
    virtual void beginSelection(AreaCaptureMode mode, ScrollDirection direction) = 0;
    virtual void captureWindow() = 0;
    virtual void captureDisplay() = 0;
    virtual void repeatLastArea() = 0;
    /// Starts a scrolling capture whose result goes straight to the preset's output.
    virtual void runPreset(CapturePreset preset) = 0;
    /// Lets the user choose the folder of the PDF preset; the choice is only stored.
    virtual void choosePDFPresetFolder() = 0;

    // Settings.
    virtual void setShortcut(CaptureShortcut shortcut) = 0;
    virtual void setScrollingShortcut(ScrollingActionShortcut shortcut, ScrollingCaptureAction action) = 0;
    virtual void setStillShortcut(StillCaptureShortcut shortcut, StillCaptureAction action) = 0;
    /// Switches keeping the last capture on this computer; switching it on asks the user first.
    virtual void setRecoveryEnabled(bool enabled) = 0;
    virtual void clearRecoveryCopy() = 0;
    /// Writes or removes the desktop's entry that starts Ferrowind at login.
    virtual void setStartsAtLogin(bool enabled) = 0;
    virtual void setShowQuickActionsAfterCapture(bool show) = 0;

    // The application.
    virtual void showWorkspace() = 0;
    virtual void showAbout() = 0;
    virtual void quit() = 0;
};

} // namespace Ferrowind
