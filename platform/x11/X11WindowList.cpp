/*
 * Lists the managed top-level windows of an X display through EWMH properties. windows() reads the
 * window manager's stacking list from the root and passes each client, front first, through
 * window(). window() filters by map state, type and desktop before it gathers bounds, process,
 * class and title. Each check is its own round trip on the shared X11Connection. Whether the
 * server offers X-Resource is learnt once, at construction, and decides how processID finds a
 * process.
 */
#include "X11WindowList.h"
#include "X11Connection.h"
#include "X11Properties.h"
#include "X11Reply.h"

#include <xcb/res.h>

#include <algorithm>

namespace Ferrowind {

namespace {

// Upper limit on the entries read from the stacking list, passed to readCardinals.
constexpr uint32_t mostWindows = 4096;
// The _NET_WM_DESKTOP value that EWMH gives a window shown on every desktop.
constexpr uint32_t allDesktops = 0xFFFFFFFF;

} // namespace

X11WindowList::X11WindowList(std::shared_ptr<X11Connection> connection, int64_t ownProcessID)
    : m_connection(std::move(connection)), m_ownProcessID(ownProcessID),
      m_hasResourceExtension(m_connection->hasExtension(xcb_res_id)) {}

Expected<std::vector<WindowInfo>, CaptureError> X11WindowList::windows() {
    if (!m_connection->isUsable()) {
        return unexpected(CaptureError::platform("The connection to the X display was closed."));
    }
    // Bottom to top, as the window manager stacks them.
    const auto stacking = readCardinals(*m_connection, m_connection->root(), "_NET_CLIENT_LIST_STACKING",
                                        XCB_ATOM_WINDOW, mostWindows);
    if (!stacking) {
        return unexpected(CaptureError::platform("The window manager does not list its windows."));
    }
    std::vector<WindowInfo> result;
    // Walking the list backwards yields front to back. A window whose process is unknown (0) is
    // kept unless this program's own id is 0 too.
    for (auto client = stacking->rbegin(); client != stacking->rend(); ++client) {
        if (std::optional<WindowInfo> info = window(*client); info && info->processID != m_ownProcessID) {
            result.push_back(std::move(*info));
        }
    }
    return result;
}

std::optional<WindowInfo> X11WindowList::window(xcb_window_t client) {
    xcb_connection_t* connection = m_connection->get();
    const X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, client), nullptr));
    // The attribute query comes first, so gone or unmapped windows cost no further requests. A
    // mapped window under an unmapped parent is not viewable either.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !isNormalWindow(client) ||
        !isOnCurrentDesktop(client)) {
        return std::nullopt;
    }
    const std::optional<QRect> bounds = frameBounds(client);
    if (!bounds) {
        return std::nullopt;
    }
    WindowInfo info;
    info.windowID = client;
    info.processID = processID(client);
    info.applicationName = applicationName(client);
    info.title = title(client);
    info.bounds = *bounds;
    return info;
}

std::optional<xcb_window_t> X11WindowList::activeWindow() {
    const auto active =
        readCardinals(*m_connection, m_connection->root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 1);
    // XCB_WINDOW_NONE means the window manager names no active window.
    if (!active || active->empty() || active->front() == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return active->front();
}

int64_t X11WindowList::processID(xcb_window_t client) {
    if (m_hasResourceExtension) {
        xcb_connection_t* connection = m_connection->get();
        const xcb_res_client_id_spec_t query{client, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        const X11Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(
            connection, xcb_res_query_client_ids(connection, 1, &query), nullptr));
        // With no reply or no value, the lookup falls back to the property below.
        if (reply) {
            // The server answers only with the kind of identifier asked for: the process.
            for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
                 xcb_res_client_id_value_next(&ids)) {
                if (xcb_res_client_id_value_value_length(ids.data) >= 1) {
                    return *xcb_res_client_id_value_value(ids.data);
                }
            }
        }
    }
    const auto pid = readCardinals(*m_connection, client, "_NET_WM_PID", XCB_ATOM_CARDINAL, 1);
    return pid && !pid->empty() ? pid->front() : 0;
}

bool X11WindowList::isNormalWindow(xcb_window_t client) {
    const auto types = readCardinals(*m_connection, client, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 16);
    if (!types || types->empty()) {
        return true; // a window without a type is a normal one
    }
    // The first type the window manager understands counts; these two are the ones it always knows.
    const xcb_atom_t type = types->front();
    // Only the first listed type is checked, so a window whose list begins with another type is
    // left out even when NORMAL follows it.
    return type == m_connection->atom("_NET_WM_WINDOW_TYPE_NORMAL") ||
           type == m_connection->atom("_NET_WM_WINDOW_TYPE_DIALOG");
}

bool X11WindowList::isOnCurrentDesktop(xcb_window_t client) {
    const auto desktop = readCardinals(*m_connection, client, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL, 1);
    const auto current =
        readCardinals(*m_connection, m_connection->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, 1);
    // A missing property on either side counts as being on the current desktop, so windows are
    // kept under managers without desktops.
    if (!desktop || desktop->empty() || !current || current->empty()) {
        return true;
    }
    return desktop->front() == allDesktops || desktop->front() == current->front();
}

std::optional<QRect> X11WindowList::frameBounds(xcb_window_t client) {
    xcb_connection_t* connection = m_connection->get();
    const X11Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, client), nullptr));
    const X11Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, client, m_connection->root(), 0, 0), nullptr));
    if (!geometry || !origin) {
        return std::nullopt;
    }
    // The origin is the client's (0,0) translated into root coordinates; the size comes from its
    // geometry, which excludes the border width.
    QRect bounds(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    // Left, right, top, bottom: the frame the window manager drew around the client.
    const auto extents = readCardinals(*m_connection, client, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
    // Extents of 4096 or more are not trusted and leave the bounds at the client. For example, a
    // client at (100,50), 800×600, with extents 2,2,30,2 gives (98,20) sized 804×632.
    if (extents && extents->size() == 4 &&
        std::all_of(extents->begin(), extents->end(), [](uint32_t extent) { return extent < 4096; })) {
        bounds.adjust(-static_cast<int>((*extents)[0]), -static_cast<int>((*extents)[2]),
                      static_cast<int>((*extents)[1]), static_cast<int>((*extents)[3]));
    }
    return bounds;
}

QString X11WindowList::title(xcb_window_t client) {
    // _NET_WM_NAME is decoded as UTF-8 and WM_NAME as Latin-1; when neither is present, the title
    // is empty.
    if (auto name = readText(*m_connection, client, "_NET_WM_NAME", m_connection->atom("UTF8_STRING"))) {
        return QString::fromUtf8(*name);
    }
    if (auto name = readText(*m_connection, client, "WM_NAME")) {
        return QString::fromLatin1(*name);
    }
    return QString();
}

QString X11WindowList::applicationName(xcb_window_t client) {
    // WM_CLASS holds the instance and the class name, each ended by a zero byte.
    const std::optional<std::string> names = readText(*m_connection, client, "WM_CLASS", XCB_ATOM_STRING);
    if (!names) {
        return QString();
    }
    // For example, "konsole\0Konsole\0" gives "Konsole". Text with no zero byte is taken whole,
    // and an empty class name falls back to the instance.
    const size_t instanceEnd = names->find('\0');
    if (instanceEnd == std::string::npos) {
        return QString::fromLatin1(*names);
    }
    std::string className = names->substr(instanceEnd + 1);
    className = className.substr(0, className.find('\0'));
    return QString::fromLatin1(className.empty() ? names->substr(0, instanceEnd) : className);
}

} // namespace Ferrowind
