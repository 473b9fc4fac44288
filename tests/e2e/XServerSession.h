#pragma once

#include "ChildProcess.h"

#include <common/Expected.h>
#include <stitching/PixelFrame.h>

#include <QRect>
#include <QSize>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;
using xcb_window_t = uint32_t;

namespace Ferrowind::Testing {

/// A private X server for one test: Xvfb on a free display number with one screen of the given size and
/// 24-bit colour, and openbox managing its windows (and grabbing no key but Alt+F4). Programs started through
/// it show on that display. Everything it started is ended by process id when it goes, also when a test
/// fails.
///
///     auto session = XServerSession::start(QSize(1280, 800));
///     ASSERT_TRUE(session) << session.error();
///     auto page = TestPageWindow::launch(**session, {});
class XServerSession {
public:
    static Expected<std::unique_ptr<XServerSession>, std::string> start(QSize screenSize = QSize(1280, 800));
    ~XServerSession();

    /// ":N", for DISPLAY or `xcb_connect`.
    const std::string& displayName() const { return m_displayName; }
    QSize screenSize() const { return m_screenSize; }
    /// The Xvfb process, for measuring what the server does.
    pid_t serverProcessID() const { return m_server.pid(); }
    /// A connection of the test's own to the server, for looking at windows and pixels.
    xcb_connection_t* connection() const { return m_connection; }
    /// What the screen shows in a rectangle of root pixels, red, green, blue, alpha (opaque); empty when the
    /// rectangle is not on the screen.
    PixelFrame grab(const QRect& rect) const;

    /// A monitor of the screen (RandR), named as the toolkit names its screen, in root pixels.
    struct Monitor {
        std::string name;
        QRect geometry;
    };
    /// Splits the screen into these monitors, replacing those set before; the first takes the screen's
    /// output, so that the output's own monitor covering everything goes.
    Expected<void, std::string> setMonitors(const std::vector<Monitor>& monitors);
    /// Removes one monitor, as unplugging it would.
    Expected<void, std::string> removeMonitor(const std::string& name);
    /// Sets the desktop's font resolution (Xft.dpi in the root window's resources, as `xrdb` does), which
    /// programs started afterwards scale their windows by (dpi / 96).
    void setFontDpi(int dpi);

    /// Starts a program on this display; it ends with the session at the latest.
    Expected<ChildProcess*, std::string> launch(const std::vector<std::string>& command,
                                                ChildProcess::Options options = {});

private:
    XServerSession(ChildProcess server, std::string displayName, QSize screenSize);
    Expected<void, std::string> startWindowManager();
    Expected<std::string, std::string> writeWindowManagerConfig();
    Expected<void, std::string> waitUntilWindowsAreManaged();
    bool isManaged(xcb_window_t window) const;
    Expected<void, std::string> setMonitor(const Monitor& monitor, bool takesOutput);
    uint32_t atom(const std::string& name) const;
    /// Waits until the server has handled every request sent so far.
    void sync() const;

    std::vector<std::unique_ptr<ChildProcess>> m_programs; // ended before the server, newest first
    ChildProcess m_server;
    std::string m_displayName;
    QSize m_screenSize;
    xcb_connection_t* m_connection = nullptr;
    std::vector<std::string> m_monitors; // set by setMonitors, still there
    QTemporaryDir m_configDirectory;     // the window manager's configuration
};

} // namespace Ferrowind::Testing
