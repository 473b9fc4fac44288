/*
 * Builds the capture displays of an X screen. It reads the RandR monitors, primary first, or falls
 * back to one monitor covering the whole root. For each monitor it derives a scale from Xft.dpi,
 * the environment settings and the monitor's name and position through x11ToolkitScale. Each
 * monitor becomes a CaptureDisplay that keeps its root-pixel origin and has its size divided by
 * that scale.
 */
#include "X11Displays.h"
#include "X11Connection.h"
#include "X11Properties.h"
#include "X11Reply.h"
#include "X11ToolkitScale.h"

#include <xcb/randr.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Ferrowind {

namespace {

// The DPI that counts as scale 1.
constexpr double standardDpi = 96;

/// Xft.dpi from the resource database on the root window, over 96; 1 when unset or unreadable.
double desktopScale(X11Connection& connection) {
    const std::optional<std::string> resources =
        readText(connection, connection.root(), "RESOURCE_MANAGER", XCB_ATOM_STRING);
    // A missing property reads as empty text, which gives scale 1.
    std::istringstream lines(resources.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        // Tests for the prefix. The prefix is 8 characters, so strtod starts right after the colon
        // and skips leading spaces: "Xft.dpi: 144" gives 1.5. Unparsable values (0) and values
        // outside 48 to 768 are skipped, and later lines are still searched.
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
    // The name is not null-terminated, so its length is passed. A failed reply gives an empty
    // name.
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<size_t>(xcb_get_atom_name_name_length(reply.get())));
}

struct Monitor {
    std::string name;
    QRect native;
    bool primary = false;
};

/// A monitor as the toolkit shows it: its top-left corner stays where it is in root pixels and only its
/// size is scaled, so monitors side by side keep their positions (and gaps open between them) in logical
/// coordinates, whatever their scales.
CaptureDisplay displayOf(const Monitor& monitor, double scale) {
    // For example, native (1920,0) 3840x2160 at scale 2 gives (1920,0) 1920x1080. The logical
    // frame ends at x 3840 while the native one reaches 5760.
    const QRect frame(monitor.native.topLeft(),
                      QSize(static_cast<int>(std::lround(monitor.native.width() / scale)),
                            static_cast<int>(std::lround(monitor.native.height() / scale))));
    return CaptureDisplay{CaptureDisplay::idForName(monitor.name), frame, scale, monitor.native.topLeft()};
}

/// The RandR monitors, the primary first as the toolkit lists its screens.
std::vector<Monitor> randrMonitors(X11Connection& connection) {
    std::vector<Monitor> found;
    if (!connection.hasExtension(xcb_randr_id)) {
        return found;
    }
    // The 1 asks for active monitors only.
    const X11Reply<xcb_randr_get_monitors_reply_t> monitors(xcb_randr_get_monitors_reply(
        connection.get(), xcb_randr_get_monitors(connection.get(), connection.root(), 1), nullptr));
    if (!monitors) {
        return found;
    }
    for (auto monitor = xcb_randr_get_monitors_monitors_iterator(monitors.get()); monitor.rem > 0;
         xcb_randr_monitor_info_next(&monitor)) {
        const QRect native(monitor.data->x, monitor.data->y, monitor.data->width, monitor.data->height);
        // Monitors with no width or no height are dropped.
        if (!native.isEmpty()) {
            found.push_back({atomName(connection, monitor.data->name), native, monitor.data->primary != 0});
        }
    }
    // The stable partition moves primary monitors to the front and keeps the server's order among
    // the rest.
    std::stable_partition(found.begin(), found.end(), [](const Monitor& m) { return m.primary; });
    return found;
}

} // namespace

Expected<std::vector<CaptureDisplay>, CaptureError> x11Displays(X11Connection& connection) {
    // Checked first, so a closed connection reports an error instead of quietly giving one
    // fallback screen.
    if (!connection.isUsable()) {
        return unexpected(CaptureError::platform("The connection to the X display was closed."));
    }
    const double desktop = desktopScale(connection);
    const X11ScaleSettings settings = X11ScaleSettings::fromEnvironment();
    std::vector<Monitor> monitors = randrMonitors(connection);
    // With no RandR, or no usable monitor, a single primary monitor named "screen" covers the root
    // window.
    if (monitors.empty()) {
        const xcb_screen_t& screen = connection.screen();
        monitors.push_back({"screen", QRect(0, 0, screen.width_in_pixels, screen.height_in_pixels), true});
    }
    std::vector<CaptureDisplay> displays;
    for (size_t index = 0; index < monitors.size(); ++index) {
        const Monitor& monitor = monitors[index];
        // `index` is the position in the primary-first order, the same order the toolkit lists its
        // screens.
        displays.push_back(displayOf(monitor, x11ToolkitScale(settings, desktop, monitor.name, index)));
    }
    return displays;
}

} // namespace Ferrowind
