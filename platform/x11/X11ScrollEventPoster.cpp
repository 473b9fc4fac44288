#include "X11ScrollEventPoster.h"
#include "X11Connection.h"
#include "X11Reply.h"

#include <xcb/xtest.h>

#include <cstdlib>

namespace Ferrowind {

namespace {

// The core protocol's wheel buttons.
constexpr uint8_t wheelUp = 4;
constexpr uint8_t wheelDown = 5;
constexpr uint8_t wheelLeft = 6;
constexpr uint8_t wheelRight = 7;
/// More notches than any single step asks for: a larger delta is a mistake, not a request.
constexpr int mostNotchesPerPost = 20;

} // namespace

X11ScrollEventPoster::X11ScrollEventPoster(std::shared_ptr<X11Connection> connection)
    : m_connection(std::move(connection)), m_hasTest(m_connection->hasExtension(xcb_test_id)) {}

bool X11ScrollEventPoster::prepare() {
    return m_hasTest && m_connection->isUsable();
}

bool X11ScrollEventPoster::post(QPoint delta) {
    if (!prepare() || std::abs(delta.x()) > mostNotchesPerPost || std::abs(delta.y()) > mostNotchesPerPost) {
        return false;
    }
    // Content further down comes into view when the wheel turns down.
    return click(delta.y() > 0 ? wheelDown : wheelUp, std::abs(delta.y())) &&
           click(delta.x() > 0 ? wheelRight : wheelLeft, std::abs(delta.x()));
}

bool X11ScrollEventPoster::click(uint8_t button, int count) {
    xcb_connection_t* connection = m_connection->get();
    for (int i = 0; i < count; ++i) {
        xcb_test_fake_input(connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        const xcb_void_cookie_t released = xcb_test_fake_input_checked(connection, XCB_BUTTON_RELEASE, button,
                                                                       XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        if (X11Reply<xcb_generic_error_t>(xcb_request_check(connection, released))) {
            return false;
        }
    }
    return true;
}

} // namespace Ferrowind
