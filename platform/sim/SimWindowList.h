#pragma once

#include <capture/WindowList.h>

namespace Ferrowind {

class SimDesktop;

/// The windows of the simulated desktop, front to back.
class SimWindowList final : public WindowList {
public:
    explicit SimWindowList(SimDesktop& desktop) : m_desktop(desktop) {}

    Expected<std::vector<WindowInfo>, CaptureError> windows() override;

private:
    SimDesktop& m_desktop;
};

} // namespace Ferrowind
