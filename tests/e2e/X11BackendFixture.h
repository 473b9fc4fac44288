#pragma once

#include "TestPageWindow.h"
#include "XServerSession.h"

#include <platform/x11/X11Connection.h>
#include <platform/x11/X11DesktopFocus.h>
#include <platform/x11/X11ScreenGrabber.h>
#include <platform/x11/X11ScrollEventPoster.h>
#include <platform/x11/X11WindowList.h>
#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Ferrowind::Testing {

/// A private X server with the X11 backend's services connected to it. Tests show windows on it
/// (`showPage`, `launch`) and look at them through the backend.
class X11BackendFixture : public ::testing::Test {
protected:
    static constexpr QSize screenSize{1280, 800};

    void SetUp() override;
    void TearDown() override;

    /// Shows a test page and waits until its content is on screen; absent (and the test failed) when it
    /// cannot.
    std::optional<TestPageWindow> showPage(const TestPageOptions& options);
    /// Shows an xterm titled `title` at `geometry` (root pixels of its client area, roughly) and waits until
    /// the window list has it.
    pid_t showTerminal(const std::string& title, const QRect& geometry);
    /// Moves the pointer (root pixels).
    void movePointer(QPoint position);
    /// Runs the Qt event loop until `condition` holds; false when `timeout` (stretched as `waitUntil` does)
    /// passed first.
    static bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    /// Runs the Qt event loop for `duration`.
    static void processEventsFor(std::chrono::milliseconds duration);
    /// Writes an image next to the test binary for a person to look at, named after the running test.
    static void keepForInspection(const QImage& image, const std::string& suffix);

    std::unique_ptr<XServerSession> m_session;
    std::shared_ptr<X11Connection> m_connection;
    std::unique_ptr<X11WindowList> m_windows;
    std::unique_ptr<X11DesktopFocus> m_focus;
    std::unique_ptr<X11ScrollEventPoster> m_events;
    std::unique_ptr<X11ScreenGrabber> m_grabber;
};

/// Columns and rows of a page as an image, for comparing with what was captured.
QImage pageImage(const PixelFrame& page, const QRect& rect);
/// How many rows of `actual` equal the same rows of `expected` (compared as RGB32); both must be as wide.
int64_t matchingRows(const QImage& actual, const QImage& expected);

} // namespace Ferrowind::Testing
