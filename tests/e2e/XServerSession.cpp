/*
 * Runs a private Xvfb server with the openbox window manager for end-to-end tests, and starts
 * programs on it. start launches Xvfb and reads back the display number it picked. It then
 * connects over xcb and starts openbox, and returns only once openbox is known to frame new
 * windows. The one xcb connection is shared by the helpers that capture the root window's pixels,
 * intern atoms, set RandR monitors, set the font DPI resource and check openbox's client list.
 * Programs started with launch are owned by the session, which destroys them before closing the
 * connection and stopping Xvfb.
 */
#include "XServerSession.h"
#include "WaitUntil.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QFile>

#include <sys/uio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Ferrowind::Testing {

namespace {

// Limits how long the session waits for Xvfb's display number, openbox's announcement and the
// probe window leaving the client list.
constexpr std::chrono::seconds startTimeout{15};

/// Whether a window manager announces itself on the root window (EWMH).
bool hasWindowManager(xcb_connection_t* connection) {
    // Uses the first screen in the connection setup, which is the only one that start configures.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (atom == nullptr) {
        return false;
    }
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    // The property must hold exactly one window ID, which is 4 bytes. The request asks for at most
    // one 32-bit value.
    const bool found = property != nullptr && xcb_get_property_value_length(property) == 4;
    std::free(property);
    std::free(atom);
    return found;
}

} // namespace

// The screen argument is width x height x 24-bit depth; for example, a 1280 by 800 size gives
// "1280x800x24".
Expected<std::unique_ptr<XServerSession>, std::string> XServerSession::start(QSize screenSize) {
    const std::string screen =
        std::to_string(screenSize.width()) + "x" + std::to_string(screenSize.height()) + "x24";
    ChildProcess::Options options;
    options.passesPipeAsFd3 = true;
    auto server = ChildProcess::start(
        {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, options);
    if (!server) {
        return unexpected(server.error());
    }
    // Xvfb writes the display number it chose once it accepts connections.
    const std::optional<std::string> number = server->readLine(startTimeout);
    if (!number || number->empty()) {
        return unexpected(std::string("Xvfb did not start."));
    }
    std::unique_ptr<XServerSession> session(
        new XServerSession(std::move(*server), ":" + *number, screenSize));
    if (xcb_connection_has_error(session->m_connection) != 0) {
        return unexpected("Can’t connect to the new X server " + session->m_displayName + ".");
    }
    if (auto started = session->startWindowManager(); !started) {
        return unexpected(started.error());
    }
    return session;
}

XServerSession::XServerSession(ChildProcess server, std::string displayName, QSize screenSize)
    : m_server(std::move(server)), m_displayName(std::move(displayName)), m_screenSize(screenSize),
      m_connection(xcb_connect(m_displayName.c_str(), nullptr)) {}

XServerSession::~XServerSession() {
    // Destroys launched programs newest first, so the window manager, which is launched first,
    // goes last. All programs go before the connection is closed and the server is stopped.
    while (!m_programs.empty()) {
        m_programs.pop_back();
    }
    xcb_disconnect(m_connection);
    m_server.stop();
}

Expected<ChildProcess*, std::string> XServerSession::launch(const std::vector<std::string>& command,
                                                            ChildProcess::Options options) {
    // The display's own programs: never the test's offscreen Qt platform or a Wayland session.
    options.environment.insert(
        options.environment.begin(),
        {"DISPLAY=" + m_displayName, "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=x11"});
    auto program = ChildProcess::start(command, options);
    if (!program) {
        return unexpected(program.error());
    }
    // The session owns the process; the returned pointer stays valid until the session is
    // destroyed.
    m_programs.push_back(std::make_unique<ChildProcess>(std::move(*program)));
    return m_programs.back().get();
}

PixelFrame XServerSession::grab(const QRect& rect) const {
    // A rectangle that is empty or reaches outside the screen gives an empty frame rather than a
    // partial one.
    if (!QRect(QPoint(0, 0), m_screenSize).contains(rect) || rect.isEmpty()) {
        return PixelFrame{};
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(rect.x()),
                      static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                      static_cast<uint16_t>(rect.height()), ~0U),
        nullptr);
    // Each pixel needs 4 bytes, so a reply shorter than width × height × 4 counts as a failure.
    const size_t pixels = static_cast<size_t>(rect.width()) * static_cast<size_t>(rect.height());
    if (image == nullptr || static_cast<size_t>(xcb_get_image_data_length(image)) < pixels * 4) {
        std::free(image);
        return PixelFrame{};
    }
    // A 24-bit screen holds each pixel in 32 bits: blue, green, red, unused.
    PixelFrame frame{rect.width(), rect.height(), std::vector<uint8_t>(pixels * 4)};
    const uint8_t* source = xcb_get_image_data(image);
    // Reorders each pixel to red, green, blue and sets alpha to opaque; for example, source bytes
    // 10, 20, 30, 0 become 30, 20, 10, 255.
    for (size_t i = 0; i < pixels; ++i) {
        frame.bytes[i * 4] = source[i * 4 + 2];
        frame.bytes[i * 4 + 1] = source[i * 4 + 1];
        frame.bytes[i * 4 + 2] = source[i * 4];
        frame.bytes[i * 4 + 3] = 0xFF;
    }
    std::free(image);
    return frame;
}

uint32_t XServerSession::atom(const std::string& name) const {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr);
    // Returns XCB_ATOM_NONE when the server sends no reply.
    const uint32_t atom = reply != nullptr ? reply->atom : uint32_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

void XServerSession::sync() const {
    // A round trip: once the reply arrives, the server has handled every request sent before it.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

Expected<void, std::string> XServerSession::setMonitor(const Monitor& monitor, bool takesOutput) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_randr_get_screen_resources_current_reply_t* resources = xcb_randr_get_screen_resources_current_reply(
        m_connection, xcb_randr_get_screen_resources_current(m_connection, root), nullptr);
    if (resources == nullptr || xcb_randr_get_screen_resources_current_outputs_length(resources) < 1) {
        std::free(resources);
        return unexpected(std::string("The X server has no RandR output."));
    }
    // Only the first RandR output is used.
    const xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(resources)[0];
    std::free(resources);
    xcb_randr_monitor_info_t info{};
    info.name = atom(monitor.name);
    // A monitor that takes the output carries one output ID at the end of the request; any other
    // monitor has none.
    info.nOutput = takesOutput ? 1 : 0;
    info.x = static_cast<int16_t>(monitor.geometry.x());
    info.y = static_cast<int16_t>(monitor.geometry.y());
    info.width = static_cast<uint16_t>(monitor.geometry.width());
    info.height = static_cast<uint16_t>(monitor.geometry.height());
    // About 96 dots per inch, so that a toolkit reading physical sizes sees no scale of its own.
    info.width_in_millimeters = static_cast<uint32_t>(monitor.geometry.width() * 254 / 960);
    info.height_in_millimeters = static_cast<uint32_t>(monitor.geometry.height() * 254 / 960);
    // Sent by hand: libxcb 1.15's own RRSetMonitor request breaks the connection ("request length
    // exceeded").
    uint8_t request[36] = {};
    // The request is RandR's major opcode, the SetMonitor minor opcode, a length in 4-byte words
    // and the root window. The monitor info follows from byte 8, then the output ID.
    request[0] = xcb_get_extension_data(m_connection, &xcb_randr_id)->major_opcode;
    request[1] = XCB_RANDR_SET_MONITOR;
    // Nine words cover all 36 bytes including the output ID. Eight words stop before it, so the ID
    // is not sent.
    const uint16_t words = takesOutput ? 9 : 8;
    std::memcpy(request + 2, &words, 2);
    std::memcpy(request + 4, &root, 4);
    std::memcpy(request + 8, &info, sizeof info);
    std::memcpy(request + 8 + sizeof info, &output, 4);
    iovec parts[3]{};
    // xcb_send_request needs two iovec entries before the data for its own use, so the request
    // goes in the third entry.
    parts[2].iov_base = request;
    parts[2].iov_len = words * 4U;
    // One iovec, RandR's SetMonitor, and no reply expected. XCB_REQUEST_RAW below sends the header
    // as built here instead of one filled in by xcb.
    xcb_protocol_request_t protocol{1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    const xcb_void_cookie_t cookie{
        xcb_send_request(m_connection, XCB_REQUEST_CHECKED | XCB_REQUEST_RAW, &parts[2], &protocol)};
    xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
    // The connection itself is checked as well, since a malformed request can break it without
    // returning an error.
    if (error != nullptr || xcb_connection_has_error(m_connection) != 0) {
        std::free(error);
        return unexpected("Can’t set the monitor " + monitor.name + ".");
    }
    return {};
}

Expected<void, std::string> XServerSession::setMonitors(const std::vector<Monitor>& monitors) {
    if (xcb_get_extension_data(m_connection, &xcb_randr_id)->present == 0) {
        return unexpected(std::string("The X server has no RandR."));
    }
    // Announces RandR 1.5 to the server, the version that has monitor requests. The reply is freed
    // unread.
    free(xcb_randr_query_version_reply(m_connection, xcb_randr_query_version(m_connection, 1, 5), nullptr));
    // Iterates over a copy, because removeMonitor erases names from m_monitors.
    const std::vector<std::string> previous = m_monitors;
    for (const std::string& name : previous) {
        if (auto removed = removeMonitor(name); !removed) {
            return removed;
        }
    }
    for (size_t index = 0; index < monitors.size(); ++index) {
        // Only the first monitor takes the output. The loop stops at the first failure, and
        // monitors already set stay in place and in m_monitors.
        if (auto set = setMonitor(monitors[index], index == 0); !set) {
            return set;
        }
        m_monitors.push_back(monitors[index].name);
    }
    return {};
}

Expected<void, std::string> XServerSession::removeMonitor(const std::string& name) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_generic_error_t* error =
        xcb_request_check(m_connection, xcb_randr_delete_monitor_checked(m_connection, root, atom(name)));
    std::free(error);
    if (error != nullptr) {
        return unexpected("Can’t remove the monitor " + name + ".");
    }
    // Erases every entry with the name, so a name listed twice is removed entirely.
    m_monitors.erase(std::remove(m_monitors.begin(), m_monitors.end(), name), m_monitors.end());
    return {};
}

void XServerSession::setFontDpi(int dpi) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Replaces the root's whole resource database with this single line; for example, 192 gives
    // "Xft.dpi:\t192\n".
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING,
                        8, static_cast<uint32_t>(resources.size()), resources.data());
    // Waits until the property is in place, so a program started next already reads the new DPI.
    sync();
}

Expected<void, std::string> XServerSession::startWindowManager() {
    const auto config = writeWindowManagerConfig();
    if (!config) {
        return unexpected(config.error());
    }
    auto manager = launch({"openbox", "--sm-disable", "--config-file", *config});
    if (!manager) {
        return unexpected(manager.error());
    }
    // The EWMH check comes first, but it does not prove openbox frames windows yet, so the probe
    // check must still follow.
    if (!waitUntil([this] { return hasWindowManager(m_connection); }, startTimeout)) {
        return unexpected(std::string("openbox did not start."));
    }
    return waitUntilWindowsAreManaged();
}

Expected<std::string, std::string> XServerSession::writeWindowManagerConfig() {
    // openbox's own configuration with one key binding left, Alt+F4 closing the active window as on every
    // desktop. Its others include Print and Alt+Print, and whichever program grabs a key first gets it, so
    // the tests' global shortcuts would depend on who starts faster.
    const QString systemPath = QStringLiteral("/etc/xdg/openbox/rc.xml");
    QFile system(systemPath);
    if (!system.open(QIODevice::ReadOnly)) {
        return unexpected("Can’t read openbox's configuration " + systemPath.toStdString() + ": " +
                          system.errorString().toStdString());
    }
    QByteArray config = system.readAll();
    const qsizetype begin = config.indexOf("<keyboard>");
    const qsizetype end = config.indexOf("</keyboard>");
    if (begin < 0 || end < begin) {
        return unexpected("openbox's configuration " + systemPath.toStdString() + " has no key bindings.");
    }
    // The replaced span runs from the opening tag through the end of the closing tag, so the whole
    // keyboard section is swapped for one binding.
    config.replace(begin, end + qsizetype(std::strlen("</keyboard>")) - begin,
                   R"(<keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>)");
    if (!m_configDirectory.isValid()) {
        return unexpected("Can’t make a folder for openbox's configuration: " +
                          m_configDirectory.errorString().toStdString());
    }
    QFile file(m_configDirectory.filePath(QStringLiteral("rc.xml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size() || !file.flush()) {
        return unexpected("Can’t write openbox's configuration: " + file.errorString().toStdString());
    }
    // Returns the written file's path for openbox's --config-file. The file lives in
    // m_configDirectory.
    return file.fileName().toStdString();
}

Expected<void, std::string> XServerSession::waitUntilWindowsAreManaged() {
    // openbox announces itself before it handles events, and a window shown in between may never get a
    // frame. A probe window of our own, shown again until openbox manages it, tells when it really does.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const xcb_window_t probe = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    bool managed = false;
    // At most 10 attempts of 500 ms each, about 5 s in all. The probe is unmapped after each miss,
    // so the next map is a fresh request for openbox.
    for (int attempt = 0; attempt < 10 && !managed; ++attempt) {
        xcb_map_window(m_connection, probe);
        xcb_flush(m_connection);
        managed = waitUntil([&] { return isManaged(probe); }, std::chrono::milliseconds(500));
        if (!managed) {
            xcb_unmap_window(m_connection, probe);
        }
    }
    // Destroyed whether or not openbox managed it, so a failed start leaves no probe window
    // behind.
    xcb_destroy_window(m_connection, probe);
    xcb_flush(m_connection);
    if (!managed) {
        return unexpected(std::string("openbox does not manage windows."));
    }
    // Gone from the window manager's list too, so that the tests see only their own windows.
    if (!waitUntil([&] { return !isManaged(probe); }, startTimeout)) {
        return unexpected(std::string("openbox keeps a window that is gone."));
    }
    return {};
}

bool XServerSession::isManaged(xcb_window_t window) const {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
    bool found = false;
    if (list != nullptr) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
        // The value length is in bytes, and each window ID takes 4.
        const int count = xcb_get_property_value_length(list) / 4;
        found = std::find(windows, windows + count, window) != windows + count;
    }
    std::free(list);
    return found;
}

} // namespace Ferrowind::Testing
