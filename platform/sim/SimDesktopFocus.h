#pragma once

#include <capture/DesktopFocus.h>

namespace Ferrowind {

class SimDesktop;

/// The pointer and the focus on the simulated desktop. Unless another application is put in front, the
/// application of the front window is the frontmost one and its front window is focused.
class SimDesktopFocus final : public DesktopFocus {
public:
    explicit SimDesktopFocus(SimDesktop& desktop) : m_desktop(desktop) {}

    /// Native pixels; absent makes the pointer unknown.
    void movePointer(std::optional<QPoint> position) { m_pointer = position; }
    /// Puts an application in front without raising a window (this program, or one without windows);
    /// absent returns to the application of the front window.
    void setFrontmostProcess(std::optional<int64_t> processID) { m_frontmost = processID; }
    /// When false, the focused window of an application cannot be told, as without accessibility access.
    void setFocusKnown(bool known) { m_focusKnown = known; }
    /// When false, activation requests are accepted but nothing happens.
    void setActivationHonoured(bool honoured) { m_activationHonoured = honoured; }

    std::optional<QPoint> pointerPosition() override { return m_pointer; }
    std::optional<int64_t> frontmostProcessID() override;
    std::optional<FocusedWindow> focusedWindow(int64_t processID) override;
    /// Raises the application's front window and makes it frontmost.
    bool activateApplication(int64_t processID) override;
    /// Moves the simulated pointer unless `setPointerWarpable(false)` was called.
    bool warpPointer(QPoint position) override;
    void setPointerWarpable(bool warpable) { m_warpable = warpable; }

private:
    SimDesktop& m_desktop;
    std::optional<QPoint> m_pointer;
    std::optional<int64_t> m_frontmost;
    bool m_focusKnown = true;
    bool m_activationHonoured = true;
    bool m_warpable = true;
};

} // namespace Ferrowind
