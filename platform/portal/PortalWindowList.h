#pragma once

#include <capture/WindowList.h>

namespace Ferrowind {

/// The windows of a Wayland desktop, which tells its clients nothing about other programs' windows: the
/// list is always empty, and says so, so that nothing is concluded from a window's absence.
class PortalWindowList final : public WindowList {
public:
    Expected<std::vector<WindowInfo>, CaptureError> windows() override { return std::vector<WindowInfo>{}; }
    bool listsWindows() const override { return false; }
};

} // namespace Ferrowind
