/*
 * Implements DesktopFocus on top of an X11WindowList. The pointer is queried on the root window,
 * the frontmost process comes from the active window's PID, and a process's focused window is the
 * active window when it is theirs, else the first window of that process in the list. Activation
 * sends a _NET_ACTIVE_WINDOW client message to the root for the window manager, and pointer warps
 * use an XTEST fake motion. Nothing is cached: each call asks the server afresh.
 */
#include "X11DesktopFocus.h"
#include "X11Connection.h"
#include "X11Reply.h"
#include "X11WindowList.h"

#include <xcb/xtest.h>

namespace Ferrowind {

namespace {

/// The source of an activation request that comes from a pager or taskbar rather than an application.
constexpr uint32_t requestFromPager = 2;

} // namespace

std::optional<QPoint> X11DesktopFocus::pointerPosition() {
    X11Connection& connection = m_windows.connection();
    const X11Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(
        connection.get(), xcb_query_pointer(connection.get(), connection.root()), nullptr));
    // same_screen is 0 when the pointer is on another screen of the display, where its coordinates
    // mean nothing on this root.
    if (!pointer || pointer->same_screen == 0) {
        return std::nullopt;
    }
    return QPoint(pointer->root_x, pointer->root_y);
}

std::optional<int64_t> X11DesktopFocus::frontmostProcessID() {
    const std::optional<xcb_window_t> active = m_windows.activeWindow();
    if (!active) {
        return std::nullopt;
    }
    const int64_t processID = m_windows.processID(*active);
    // A process ID of 0 is treated as no process.
    return processID != 0 ? std::optional<int64_t>(processID) : std::nullopt;
}

std::optional<FocusedWindow> X11DesktopFocus::focusedWindow(int64_t processID) {
    std::optional<xcb_window_t> window = m_windows.activeWindow();
    // If no window is active, or the active one belongs to another process, the fallback is that
    // process's first listed window.
    if (!window || m_windows.processID(*window) != processID) {
        window = frontWindowOf(processID);
    }
    if (!window) {
        return std::nullopt;
    }
    const std::optional<WindowInfo> info = m_windows.window(*window);
    if (!info) {
        return std::nullopt;
    }
    return FocusedWindow{info->bounds, info->title};
}

bool X11DesktopFocus::activateApplication(int64_t processID) {
    const std::optional<xcb_window_t> window = frontWindowOf(processID);
    if (!window) {
        return false;
    }
    X11Connection& connection = m_windows.connection();
    // Zero-initialised, so every field and data word not set below is 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = *window;
    message.type = connection.atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = requestFromPager;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The third data word names the window that is active now, or none.
    message.data.data32[2] = m_windows.activeWindow().value_or(XCB_WINDOW_NONE);
    // Sent to the root with propagate off and both substructure masks, which is where the window
    // manager receives such requests. Returning true only means the request was sent, not that the
    // window manager acted on it.
    xcb_send_event(connection.get(), 0, connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection.get());
    return true;
}

bool X11DesktopFocus::warpPointer(QPoint position) {
    X11Connection& connection = m_windows.connection();
    // Without the XTEST extension the pointer is not moved.
    if (!connection.hasExtension(xcb_test_id)) {
        return false;
    }
    // Detail 0: absolute coordinates on the root window.
    const xcb_void_cookie_t moved = xcb_test_fake_input_checked(
        connection.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, connection.root(),
        static_cast<int16_t>(position.x()), static_cast<int16_t>(position.y()), 0);
    // The checked request is awaited here, so a motion the server rejects returns false. The error
    // reply is freed by X11Reply.
    return !X11Reply<xcb_generic_error_t>(xcb_request_check(connection.get(), moved));
}

std::optional<xcb_window_t> X11DesktopFocus::frontWindowOf(int64_t processID) {
    const auto windows = m_windows.windows();
    if (!windows) {
        return std::nullopt;
    }
    // Returns the first match in the order windows() gives. Returns none when the list cannot be
    // read.
    for (const WindowInfo& window : *windows) {
        if (window.processID == processID) {
            return window.windowID;
        }
    }
    return std::nullopt;
}

} // namespace Ferrowind
