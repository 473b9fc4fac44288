/*
 * Starts the test page program on a test's X server, reads the line it prints once painted, and
 * then asks the X server directly where the client window and its window manager's frame lie.
 * launch builds the command from the options and parses that report; windowOnScreen and
 * frameOnScreen query geometry over the session's XCB connection; moveTo runs xdotool and corrects
 * its request by the frame offset until the client window sits at the wanted point. Each query
 * asks the server anew, so results follow any move.
 */
#include "TestPageWindow.h"

#include "WaitUntil.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <sstream>

namespace Ferrowind::Testing {

namespace {

constexpr std::chrono::seconds showTimeout{20};

} // namespace

Expected<TestPageWindow, std::string> TestPageWindow::launch(XServerSession& session,
                                                             const TestPageOptions& options) {
    std::vector<std::string> command{FERROWIND_TEST_PAGE_PATH};
    const std::vector<std::string> arguments = options.arguments();
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess::Options processOptions;
    processOptions.readsOutput = true;
    // The page is known in pixels: it shows one page pixel per screen pixel at any desktop scale.
    processOptions.environment = {"QT_ENABLE_HIGHDPI_SCALING=0", "QT_SCALE_FACTOR=1",
                                  "QT_SCREEN_SCALE_FACTORS="};
    auto process = session.launch(command, processOptions);
    if (!process) {
        return unexpected(process.error());
    }
    // "shown <window> <x> <y> <width> <height>": the window and where the view lies in it.
    const std::optional<std::string> line = (*process)->readLine(showTimeout);
    // A missing line (timeout or program exit) reads as empty and fails the parse below.
    std::istringstream words(line.value_or(""));
    std::string word;
    uint32_t window = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // A wrong first word, a missing field or a non-number all fail here, and the error quotes the
    // whole line.
    if (!(words >> word >> window >> x >> y >> width >> height) || word != "shown") {
        return unexpected("ferrowind-test-page did not show its window: “" + line.value_or("") + "”.");
    }
    return TestPageWindow(session, **process, window, QRect(x, y, width, height));
}

QRect TestPageWindow::windowOnScreen() const {
    xcb_connection_t* connection = m_session->connection();
    // The root window of the connection's first screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // get_geometry gives the size, but its x and y are relative to the parent, which may be the
    // frame; translating (0, 0) to the root gives the screen position.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, m_windowID), nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, m_windowID, root, 0, 0), nullptr);
    QRect result;
    if (geometry != nullptr && origin != nullptr) {
        result = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
    // XCB replies are malloc'd, and std::free ignores null, so both are freed whether or not the
    // requests worked.
    std::free(geometry);
    std::free(origin);
    return result;
}

QRect TestPageWindow::frameOnScreen() const {
    xcb_connection_t* connection = m_session->connection();
    xcb_window_t window = m_windowID;
    // Climbs parents until the parent is the root: that ancestor is the frame when the window
    // manager reparented, else the client itself; a failed query stops at the current window.
    for (;;) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        const bool topLevel = tree == nullptr || tree->parent == tree->root;
        const xcb_window_t parent = tree != nullptr ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
        std::free(tree);
        if (topLevel) {
            break;
        }
        window = parent;
    }
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    QRect frame;
    if (geometry != nullptr) {
        // X geometry excludes the border, so it is added on both sides.
        frame = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width);
    }
    std::free(geometry);
    return frame;
}

Expected<void, std::string> TestPageWindow::moveTo(QPoint position) {
    // Window managers differ in what a requested position means (the frame's corner or the client's), so
    // the request is corrected by where the window landed.
    QPoint request = position - (windowOnScreen().topLeft() - frameOnScreen().topLeft());
    // Up to three tries, each refining the request by the error left.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto mover = m_session->launch({"xdotool", "windowmove", std::to_string(m_windowID),
                                        std::to_string(request.x()), std::to_string(request.y())});
        if (!mover) {
            return unexpected(mover.error());
        }
        const QPoint before = windowOnScreen().topLeft();
        // Waits for xdotool to exit and the window to move, up to 8 s with the load allowance; no
        // move is tolerated, as the window may already be there.
        waitUntil([&] { return !(*mover)->isRunning() && windowOnScreen().topLeft() != before; },
                  std::chrono::seconds(2));
        if (waitUntil([&] { return windowOnScreen().topLeft() == position; },
                      std::chrono::milliseconds(300))) {
            return {};
        }
        // Adds what is still off, e.g. landing at (98, 100) for (100, 100) shifts the next request
        // by 2 right.
        request += position - windowOnScreen().topLeft();
    }
    return unexpected("The test page did not move to its place: it is at " +
                      std::to_string(windowOnScreen().x()) + ", " + std::to_string(windowOnScreen().y()) +
                      ".");
}

QRect TestPageWindow::viewportOnScreen() const {
    // The view's fixed offset in the client window plus the window's current position, e.g. (0,
    // 40) at (300, 200) gives (300, 240).
    return m_viewport.translated(windowOnScreen().topLeft());
}

} // namespace Ferrowind::Testing
