/*
 * Opens an XCB connection, walks the setup's screen list to the screen the display name selects,
 * and wraps both in an X11Connection whose destructor disconnects. Right after construction,
 * open() interns a fixed list of atom names: all requests go out before any reply is read, so the
 * list costs one round trip. atom() answers from that map and sends a blocking request for any
 * other name. connectionProblem turns XCB's connection error codes into a message a user can act
 * on.
 */
#include "X11Connection.h"
#include "X11Reply.h"

#include <array>

namespace Ferrowind {

namespace {

/// The names the backend reads and writes, interned together in one round trip.
constexpr std::array knownAtoms{
    "RESOURCE_MANAGER",
    "UTF8_STRING",
    "WM_CLASS",
    "WM_NAME",
    "WM_PROTOCOLS",
    "_NET_ACTIVE_WINDOW",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_CURRENT_DESKTOP",
    "_NET_FRAME_EXTENTS",
    "_NET_WM_DESKTOP",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_PING",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_NORMAL",
};

/// What xcb_connection_has_error() means, in words a user can act on.
std::string connectionProblem(int error) {
    // Any code not listed here, such as a refused or dropped connection, gets the generic message.
    switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "The display name cannot be understood.";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "The display has no such screen.";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return "There is not enough memory.";
    default:
        return "The X server does not answer or refused the connection (is it running, and may this user "
               "connect to it?).";
    }
}

xcb_intern_atom_cookie_t internAtom(xcb_connection_t* connection, std::string_view name) {
    // only_if_exists is 0, so the server creates the atom when it does not exist yet. The explicit
    // length means `name` needs no terminating null.
    return xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
}

} // namespace

Expected<std::unique_ptr<X11Connection>, CaptureError> X11Connection::open(const std::string& displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    // xcb_connect returns a connection object even when it fails, so the failed object still has
    // to be given back with xcb_disconnect.
    if (const int error = xcb_connection_has_error(connection); error != 0) {
        xcb_disconnect(connection);
        return unexpected(CaptureError::platform("Can’t connect to the X display “" + displayName + "”. " +
                                                 connectionProblem(error)));
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Skips `screenNumber` screens, for example one for ":0.1". It stops when the iterator runs
    // out, so a screen number the server lacks ends with rem at 0.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return unexpected(CaptureError::platform("The X display has no such screen."));
    }
    // The stored name is the one given, else $DISPLAY, else empty when neither is set.
    const char* name = displayName.empty() ? std::getenv("DISPLAY") : displayName.c_str();
    std::unique_ptr<X11Connection> opened(
        new X11Connection(connection, screens.data, name != nullptr ? name : ""));
    // Interning needs m_connection, so it can only run once the object exists.
    opened->internKnownAtoms();
    return opened;
}

void X11Connection::internKnownAtoms() {
    std::array<xcb_intern_atom_cookie_t, knownAtoms.size()> cookies{};
    // Every request is sent before any reply is awaited. Waiting on each in turn would cost one
    // round trip per name.
    for (size_t i = 0; i < knownAtoms.size(); ++i) {
        cookies[i] = internAtom(m_connection, knownAtoms[i]);
    }
    for (size_t i = 0; i < knownAtoms.size(); ++i) {
        const X11Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        // A name whose reply failed stays out of the map, so atom() asks the server again on every
        // call for it.
        if (reply) {
            m_atoms.emplace(knownAtoms[i], reply->atom);
        }
    }
}

X11Connection::X11Connection(xcb_connection_t* connection, const xcb_screen_t* screen,
                             std::string displayName)
    : m_connection(connection), m_screen(screen), m_displayName(std::move(displayName)) {}

X11Connection::~X11Connection() {
    xcb_disconnect(m_connection);
}

xcb_atom_t X11Connection::atom(std::string_view name) const {
    // The std::less<> comparator lets a string_view look up the map without building a
    // std::string.
    if (const auto known = m_atoms.find(name); known != m_atoms.end()) {
        return known->second;
    }
    const X11Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(m_connection, internAtom(m_connection, name), nullptr));
    // With no reply, for example on a broken connection, the caller gets XCB_ATOM_NONE.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool X11Connection::hasExtension(const xcb_extension_t& extension) {
    const xcb_query_extension_reply_t* data =
        xcb_get_extension_data(m_connection, const_cast<xcb_extension_t*>(&extension));
    return data != nullptr && data->present != 0;
}

} // namespace Ferrowind
