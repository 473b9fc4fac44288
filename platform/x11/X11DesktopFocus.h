#pragma once

#include <capture/DesktopFocus.h>

#include <xcb/xcb.h>

#include <memory>

namespace Ferrowind {

class X11WindowList;

/// The pointer, the active window and window activation on an X display (EWMH). An application's focused
/// window is the active window when the application is active, else its front window.
class X11DesktopFocus final : public DesktopFocus {
public:
    /// The list must outlive this object.
    explicit X11DesktopFocus(X11WindowList& windows) : m_windows(windows) {}

    std::optional<QPoint> pointerPosition() override;
    std::optional<int64_t> frontmostProcessID() override;
    std::optional<FocusedWindow> focusedWindow(int64_t processID) override;
    /// Asks the window manager to activate the application's front window, as a pager would.
    bool activateApplication(int64_t processID) override;
    /// An XTEST motion, so that the server treats it as the user's own movement.
    bool warpPointer(QPoint position) override;

private:
    std::optional<xcb_window_t> frontWindowOf(int64_t processID);

    X11WindowList& m_windows;
};

} // namespace Ferrowind
