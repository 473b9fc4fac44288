#pragma once

#include <capture/WindowList.h>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

namespace Ferrowind {

class X11Connection;

/// The managed top-level windows of an X display, as the window manager lists them (EWMH): normal windows
/// and dialogs shown on the current desktop, front to back, without this program's own windows. A window's
/// id is its client window; its bounds include the window manager's frame.
class X11WindowList final : public WindowList {
public:
    X11WindowList(std::shared_ptr<X11Connection> connection, int64_t ownProcessID);

    Expected<std::vector<WindowInfo>, CaptureError> windows() override;

    /// One client window as the list shows it; absent when it is gone, hidden or not a normal window.
    std::optional<WindowInfo> window(xcb_window_t client);
    /// The window the window manager calls active; absent when none.
    std::optional<xcb_window_t> activeWindow();
    /// The process of a client window: the server's record of the connection that made it (X-Resource),
    /// else what the client says (`_NET_WM_PID`); 0 when unknown.
    int64_t processID(xcb_window_t client);

    X11Connection& connection() { return *m_connection; }

private:
    bool isNormalWindow(xcb_window_t client);
    bool isOnCurrentDesktop(xcb_window_t client);
    std::optional<QRect> frameBounds(xcb_window_t client);
    QString title(xcb_window_t client);
    QString applicationName(xcb_window_t client);

    std::shared_ptr<X11Connection> m_connection;
    int64_t m_ownProcessID;
    bool m_hasResourceExtension;
};

} // namespace Ferrowind
