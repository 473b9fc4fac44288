#pragma once

#include <capture/WindowList.h>

namespace Ferrowind {

class SimDesktop;

/// The windows of the simulated desktop, front to back; or none, as a desktop that lists no windows to its
/// clients (Wayland) has them.
class SimWindowList final : public WindowList {
public:
    explicit SimWindowList(SimDesktop& desktop) : m_desktop(desktop) {}

    Expected<std::vector<WindowInfo>, CaptureError> windows() override;
    bool listsWindows() const override { return m_listsWindows; }
    void setListsWindows(bool listsWindows) { m_listsWindows = listsWindows; }

private:
    SimDesktop& m_desktop;
    bool m_listsWindows = true;
};

} // namespace Ferrowind
