#pragma once

#include <capture/CaptureError.h>
#include <common/Expected.h>

#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Ferrowind {

/// One connection to an X server, closed when it goes. Requests may come from several threads (XCB
/// serialises them); the atoms the backend uses are interned once when it opens and only read afterwards.
class X11Connection {
public:
    /// Connects to `displayName` (":1"), or to $DISPLAY when it is empty.
    static Expected<std::unique_ptr<X11Connection>, CaptureError> open(const std::string& displayName);

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;
    ~X11Connection();

    xcb_connection_t* get() const { return m_connection; }
    const xcb_screen_t& screen() const { return *m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    const std::string& displayName() const { return m_displayName; }
    /// False once the server has closed the connection or it broke.
    bool isUsable() const { return xcb_connection_has_error(m_connection) == 0; }

    /// The atom of a name: one of those interned at the start, or asked of the server now; XCB_ATOM_NONE when
    /// the server cannot be asked.
    xcb_atom_t atom(std::string_view name) const;
    /// Whether the server has an extension, by the name it announces ("MIT-SHM").
    bool hasExtension(const xcb_extension_t& extension);

private:
    X11Connection(xcb_connection_t* connection, const xcb_screen_t* screen, std::string displayName);
    void internKnownAtoms();

    xcb_connection_t* m_connection;
    const xcb_screen_t* m_screen;
    std::string m_displayName;
    std::map<std::string, xcb_atom_t, std::less<>> m_atoms;
};

} // namespace Ferrowind
