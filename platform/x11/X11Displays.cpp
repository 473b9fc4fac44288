#include "X11Displays.h"
#include "X11Connection.h"
#include "X11Properties.h"
#include "X11Reply.h"

#include <xcb/randr.h>

#include <cmath>
#include <sstream>

namespace Ferrowind {

namespace {

constexpr double standardDpi = 96;

/// Xft.dpi from the resource database on the root window, over 96; 1 when unset or unreadable.
double desktopScale(X11Connection& connection) {
    const std::optional<std::string> resources =
        readText(connection, connection.root(), "RESOURCE_MANAGER", XCB_ATOM_STRING);
    std::istringstream lines(resources.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Xft.dpi:", 0) == 0) {
            const double dpi = std::strtod(line.c_str() + 8, nullptr);
            if (std::isfinite(dpi) && dpi >= standardDpi / 2 && dpi <= standardDpi * 8) {
                return dpi / standardDpi;
            }
        }
    }
    return 1;
}

std::string atomName(X11Connection& connection, xcb_atom_t atom) {
    const X11Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection.get(), xcb_get_atom_name(connection.get(), atom), nullptr));
    if (!reply) {
        return {};
    }
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<size_t>(xcb_get_atom_name_name_length(reply.get())));
}

CaptureDisplay displayOf(const std::string& name, const QRect& native, double scale) {
    // Logical coordinates as the toolkit gives them: the native position and size over the scale.
    const QRect frame(static_cast<int>(std::lround(native.x() / scale)),
                      static_cast<int>(std::lround(native.y() / scale)),
                      static_cast<int>(std::lround(native.width() / scale)),
                      static_cast<int>(std::lround(native.height() / scale)));
    return CaptureDisplay{CaptureDisplay::idForName(name), frame, scale, native.topLeft()};
}

} // namespace

Expected<std::vector<CaptureDisplay>, CaptureError> x11Displays(X11Connection& connection) {
    if (!connection.isUsable()) {
        return unexpected(CaptureError::platform("The connection to the X display was closed."));
    }
    const double scale = desktopScale(connection);
    std::vector<CaptureDisplay> displays;
    if (connection.hasExtension(xcb_randr_id)) {
        const X11Reply<xcb_randr_get_monitors_reply_t> monitors(xcb_randr_get_monitors_reply(
            connection.get(), xcb_randr_get_monitors(connection.get(), connection.root(), 1), nullptr));
        if (monitors) {
            for (auto monitor = xcb_randr_get_monitors_monitors_iterator(monitors.get()); monitor.rem > 0;
                 xcb_randr_monitor_info_next(&monitor)) {
                const QRect native(monitor.data->x, monitor.data->y, monitor.data->width,
                                   monitor.data->height);
                if (!native.isEmpty()) {
                    displays.push_back(displayOf(atomName(connection, monitor.data->name), native, scale));
                }
            }
        }
    }
    if (displays.empty()) {
        const xcb_screen_t& screen = connection.screen();
        displays.push_back(
            displayOf("screen", QRect(0, 0, screen.width_in_pixels, screen.height_in_pixels), scale));
    }
    return displays;
}

} // namespace Ferrowind
