/*
 * Stands in for the capture menu's command sink in the workspace tests. Every command does nothing
 * except beginSelection, which appends the requested area capture mode to selections. A test can
 * therefore check which modes were asked for, and in what order. The scroll direction passed along
 * with a selection is dropped.
 */
#pragma once

#include <app/common/CaptureMenuCommands.h>

#include <vector>

namespace Ferrowind::Testing {

/// Menu commands for the workspace's tests: the captures it asks for are recorded, the rest ignored.
class SelectionCommands final : public CaptureMenuCommands {
public:
    void cancel() override {}
    void retryFirstFrame() override {}
    void setScrollPace(ScrollPace) override {}
    void toggleAutoScroll() override {}
    void continueManually() override {}
    void beginNextPart() override {}
    void finish() override {}
    void beginSelection(AreaCaptureMode mode, ScrollDirection) override { selections.push_back(mode); }
    void captureWindow() override {}
    void captureDisplay() override {}
    void repeatLastArea() override {}
    void runPreset(CapturePreset) override {}
    void choosePDFPresetFolder() override {}
    void setShortcut(CaptureShortcut) override {}
    void setScrollingShortcut(ScrollingActionShortcut, ScrollingCaptureAction) override {}
    void setStillShortcut(StillCaptureShortcut, StillCaptureAction) override {}
    void setRecoveryEnabled(bool) override {}
    void clearRecoveryCopy() override {}
    void setStartsAtLogin(bool) override {}
    void setShowQuickActionsAfterCapture(bool) override {}
    void showWorkspace() override {}
    void showAbout() override {}
    void quit() override {}

    // Grows by one entry per beginSelection call, in call order, with duplicates kept; this class
    // never clears it.
    std::vector<AreaCaptureMode> selections;
};

} // namespace Ferrowind::Testing
