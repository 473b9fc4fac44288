#pragma once

#include "TestPage.h"
#include "XServerSession.h"

#include <QRect>

#include <cstdint>
#include <string>

namespace Ferrowind::Testing {

/// A running `ferrowind-test-page` on a test's X server, shown and painted.
class TestPageWindow {
public:
    /// Starts the program and waits until its window is shown and painted. The session must outlive it.
    static Expected<TestPageWindow, std::string> launch(XServerSession& session,
                                                        const TestPageOptions& options);

    /// The X window the program made (the client window inside the window manager's frame).
    uint32_t windowID() const { return m_windowID; }
    pid_t processID() const { return m_process->pid(); }
    /// Where the view onto the page lies in the client window.
    QRect viewportInWindow() const { return m_viewport; }
    /// Where the view onto the page lies on the screen (root pixels), asked of the server now.
    QRect viewportOnScreen() const;
    /// The client window's rectangle on the screen (root pixels), asked of the server now.
    QRect windowOnScreen() const;
    /// The window manager's frame around the window (root pixels), asked of the server now.
    QRect frameOnScreen() const;
    /// Moves the window's frame so that the client window's top-left corner lies at `position` (root
    /// pixels) and waits until it is there.
    Expected<void, std::string> moveTo(QPoint position);
    /// Ends the program now.
    void close() { m_process->stop(); }

private:
    TestPageWindow(XServerSession& session, ChildProcess& process, uint32_t windowID, QRect viewport)
        : m_session(&session), m_process(&process), m_windowID(windowID), m_viewport(viewport) {}

    XServerSession* m_session;
    ChildProcess* m_process;
    uint32_t m_windowID;
    QRect m_viewport;
};

} // namespace Ferrowind::Testing
