#pragma once

#include <capture/CaptureError.h>
#include <capture/StreamConfiguration.h>
#include <common/Expected.h>

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace Ferrowind {

/// One top-level window. `bounds` are in the backend's native pixel space (origin top-left).
struct WindowInfo {
    WindowID windowID = 0;
    int64_t processID = 0;
    QString applicationName;
    QString title;
    QRect bounds;
    int layer = 0; ///< 0 for normal application windows
    bool isOnScreen = true;

    bool operator==(const WindowInfo&) const = default;
};

/// The windows of the desktop, as a platform backend sees them.
class WindowList {
public:
    virtual ~WindowList() = default;
    /// Every window, front to back.
    virtual Expected<std::vector<WindowInfo>, CaptureError> windows() = 0;
    /// False where the desktop tells its clients nothing about other windows (Wayland): the list is then
    /// empty, and a window's absence from it means nothing.
    virtual bool listsWindows() const { return true; }
};

} // namespace Ferrowind
