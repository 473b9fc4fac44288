/*
 * Starts a private X server and builds the X11 backend's services on it: one connection, shared by
 * the window list and the scroll-event poster; a desktop-focus service that refers to the window
 * list; and a screen grabber that opens the display by name. TearDown destroys them in the reverse
 * order, so nothing outlives what it refers to, and the server goes last. Helpers show a test page
 * or an xterm and wait until they are visible, warp the pointer, and pump the Qt event loop. Two
 * free functions turn page pixels into images and count the rows that match.
 */
#include "X11BackendFixture.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDir>

#include <xcb/xcb.h>

#include <cstring>
#include <thread>
#include <unistd.h>

namespace Ferrowind::Testing {

using namespace std::chrono_literals;

void X11BackendFixture::SetUp() {
    auto session = XServerSession::start(screenSize);
    ASSERT_TRUE(session) << session.error();
    m_session = std::move(*session);
    auto connection = X11Connection::open(m_session->displayName());
    ASSERT_TRUE(connection) << connection.error().message();
    m_connection = std::move(*connection);
    m_windows = std::make_unique<X11WindowList>(m_connection, getpid());
    m_focus = std::make_unique<X11DesktopFocus>(*m_windows);
    m_events = std::make_unique<X11ScrollEventPoster>(m_connection);
    m_grabber = std::make_unique<X11ScreenGrabber>(m_session->displayName());
}

// Reverse of SetUp: `m_focus` refers to `*m_windows`, and every service talks to the server, so
// the session is reset last.
void X11BackendFixture::TearDown() {
    m_grabber.reset();
    m_events.reset();
    m_focus.reset();
    m_windows.reset();
    m_connection.reset();
    m_session.reset();
}

std::optional<TestPageWindow> X11BackendFixture::showPage(const TestPageOptions& options) {
    auto page = TestPageWindow::launch(*m_session, options);
    if (!page) {
        ADD_FAILURE() << page.error();
        return std::nullopt;
    }
    // The page's first screen, rows 0 up to `viewportHeight` before any scroll; the grab must
    // equal it exactly.
    const PixelFrame top = cutFrame(testPageContent(options), 0, options.viewportHeight);
    if (!waitUntil([&] { return m_session->grab(page->viewportOnScreen()) == top; }, 10s)) {
        ADD_FAILURE() << "The test page did not show its content.";
        return std::nullopt;
    }
    return std::move(*page);
}

pid_t X11BackendFixture::showTerminal(const std::string& title, const QRect& geometry) {
    // xterm sizes in character cells; a 6 × 13 font makes the cells small pixels.
    const std::string cells = std::to_string(std::max(geometry.width() / 6, 10)) + "x" +
                              std::to_string(std::max(geometry.height() / 13, 4)) + "+" +
                              std::to_string(geometry.x()) + "+" + std::to_string(geometry.y());
    // Geometry 200 × 120 at (60, 60) gives "33x9+60+60"; small sizes are held to at least 10 × 4
    // cells. `sleep 600` keeps the terminal open.
    auto terminal =
        m_session->launch({"xterm", "-fn", "6x13", "-T", title, "-geometry", cells, "-e", "sleep", "600"});
    if (!terminal) {
        ADD_FAILURE() << terminal.error();
        // Returns 0 when xterm could not be launched, with the test marked failed.
        return 0;
    }
    const pid_t pid = (*terminal)->pid();
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto windows = m_windows->windows();
            return windows && std::any_of(windows->begin(), windows->end(), [&](const WindowInfo& window) {
                       return window.title == QString::fromStdString(title);
                   });
        },
        10s));
    // Returned even if the title never appeared; the EXPECT only marks the failure.
    return pid;
}

void X11BackendFixture::movePointer(QPoint position) {
    // Warps to absolute root coordinates, narrowed to 16 bits. The flush sends the request, and
    // the wait lasts until the focus service reports the new position.
    xcb_warp_pointer(m_connection->get(), XCB_NONE, m_connection->root(), 0, 0, 0, 0,
                     static_cast<int16_t>(position.x()), static_cast<int16_t>(position.y()));
    xcb_flush(m_connection->get());
    EXPECT_TRUE(waitUntil([&] { return m_focus->pointerPosition() == position; }, 2s));
}

bool X11BackendFixture::processEventsUntil(const std::function<bool()>& condition,
                                           std::chrono::milliseconds timeout) {
    return waitUntil(
        [&] {
            // Running queued Qt events on each poll lets signals and timers change what
            // `condition` reads.
            QCoreApplication::processEvents();
            return condition();
        },
        timeout);
}

void X11BackendFixture::processEventsFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        // Each pass handles events for at most 10 ms and then sleeps 5 ms, so the loop can overrun
        // `duration` by one pass.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void X11BackendFixture::keepForInspection(const QImage& image, const std::string& suffix) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QDir::currentPath() + "/e2e-images";
    QDir().mkpath(folder);
    // Saved as "<suite>.<test>-<suffix>.png" in e2e-images under the current directory.
    image.save(folder + "/" +
               QString::fromStdString(std::string(test->test_suite_name()) + "." + test->name() + "-" +
                                      suffix + ".png"));
}

QImage pageImage(const PixelFrame& page, const QRect& rect) {
    QImage image(rect.size(), QImage::Format_RGBX8888);
    for (int y = 0; y < rect.height(); ++y) {
        // The page holds 4 bytes a pixel, row by row: for a page 640 wide and a rect at (20, 40),
        // the first copied row starts at byte (40 × 640 + 20) × 4 = 102480.
        std::memcpy(image.scanLine(y), page.bytes.data() + ((rect.y() + y) * page.width + rect.x()) * 4,
                    static_cast<size_t>(rect.width()) * 4);
    }
    // Converted so that it compares equal to other RGB32 images of the same pixels.
    return image.convertToFormat(QImage::Format_RGB32);
}

int64_t matchingRows(const QImage& actual, const QImage& expected) {
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    // Different widths give 0 matches without comparing any row.
    if (a.width() != b.width()) {
        return 0;
    }
    int64_t matching = 0;
    // Only rows both images have are compared: 500 rows against 480 gives at most 480 matches, and
    // each row counts 1 when all its bytes are equal.
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        matching +=
            std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<size_t>(a.width()) * 4) == 0;
    }
    return matching;
}

} // namespace Ferrowind::Testing
