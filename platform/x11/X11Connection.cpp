#include "X11Connection.h"
#include "X11Reply.h"

namespace Ferrowind {

Expected<std::unique_ptr<X11Connection>, CaptureError> X11Connection::open(const std::string& displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return unexpected(CaptureError::platform("Can’t connect to the X display “" + displayName + "”."));
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return unexpected(CaptureError::platform("The X display has no such screen."));
    }
    const char* name = displayName.empty() ? std::getenv("DISPLAY") : displayName.c_str();
    return std::unique_ptr<X11Connection>(
        new X11Connection(connection, screens.data, name != nullptr ? name : ""));
}

X11Connection::X11Connection(xcb_connection_t* connection, const xcb_screen_t* screen,
                             std::string displayName)
    : m_connection(connection), m_screen(screen), m_displayName(std::move(displayName)) {}

X11Connection::~X11Connection() {
    xcb_disconnect(m_connection);
}

xcb_atom_t X11Connection::atom(std::string_view name) {
    if (const auto known = m_atoms.find(name); known != m_atoms.end()) {
        return known->second;
    }
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.data());
    const X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    if (!reply) {
        return XCB_ATOM_NONE;
    }
    m_atoms.emplace(std::string(name), reply->atom);
    return reply->atom;
}

bool X11Connection::hasExtension(const xcb_extension_t& extension) {
    const xcb_query_extension_reply_t* data =
        xcb_get_extension_data(m_connection, const_cast<xcb_extension_t*>(&extension));
    return data != nullptr && data->present != 0;
}

} // namespace Ferrowind
