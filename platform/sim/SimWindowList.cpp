/*
 * Reports each simulated window as a WindowInfo, in the desktop's order, or an empty list rather
 * than an error while listing is switched off.
 */
#include "SimWindowList.h"
#include "SimDesktop.h"

namespace Ferrowind {

Expected<std::vector<WindowInfo>, CaptureError> SimWindowList::windows() {
    std::vector<WindowInfo> windows;
    if (!m_listsWindows) {
        return windows;
    }
    for (const SimWindow& window : m_desktop.windows()) {
        windows.push_back(WindowInfo{window.windowID, window.processID, window.applicationName, window.title,
                                     window.bounds, window.layer, window.isOnScreen});
    }
    return windows;
}

} // namespace Ferrowind
