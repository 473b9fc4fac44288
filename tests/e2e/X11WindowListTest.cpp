/*
 * End-to-end checks of the X11 window list, focus and event-posting back ends on the fixture's X
 * server. The tests open a test page and sometimes a terminal. They then check the listed windows,
 * which run front to back, together with each window's process, application name and
 * frame-inclusive bounds, and also activation, the frontmost process and focused windows. Because
 * the window manager reacts asynchronously, every change is awaited with waitUntil and a 5 s limit
 * rather than checked at once. A final test posts wheel notches and waits for the page's visible
 * rows to match the expected scroll position.
 */
#include "WaitUntil.h"
#include "X11BackendFixture.h"

namespace Ferrowind::Testing {
namespace {

using namespace std::chrono_literals;

class X11WindowListTest : public X11BackendFixture {};

// Keeps the list's order, so comparing the result against an expected vector also checks the order
// from front to back.
std::vector<QString> titlesOf(const std::vector<WindowInfo>& windows) {
    std::vector<QString> titles;
    for (const WindowInfo& window : windows) {
        titles.push_back(window.title);
    }
    return titles;
}

TEST_F(X11WindowListTest, ListsWindowsFrontToBackWithTheirProcessesAndBounds) {
    auto page = showPage({"Long page", 600, 400, 3000, 2, 0});
    ASSERT_TRUE(page);
    const pid_t terminal = showTerminal("Second window", QRect(700, 300, 400, 300));

    auto windows = m_windows->windows();
    ASSERT_TRUE(windows) << windows.error().message();
    // The terminal was shown after the page, so it is expected first.
    ASSERT_EQ(titlesOf(*windows), (std::vector<QString>{"Second window", "Long page"}));
    const WindowInfo front = (*windows)[0];
    const WindowInfo back = (*windows)[1];
    EXPECT_EQ(front.processID, terminal);
    EXPECT_EQ(front.applicationName, "XTerm");
    EXPECT_EQ(back.processID, page->processID());
    EXPECT_EQ(back.applicationName, "ferrowind-test-page");
    EXPECT_EQ(back.windowID, page->windowID());
    // The bounds hold the client window and the frame the window manager drew around it: its title bar.
    const QRect client = page->windowOnScreen();
    EXPECT_TRUE(back.bounds.contains(client));
    EXPECT_GT(client.top(), back.bounds.top());
    // The frame adds a title bar above the client area, which must be under 60 pixels taller than
    // the client.
    EXPECT_LT(back.bounds.height() - client.height(), 60);

    // The terminal was shown last, so it is active; activating the page brings it to the front.
    EXPECT_TRUE(waitUntil([&] { return m_focus->frontmostProcessID() == terminal; }, 5s));
    EXPECT_TRUE(m_focus->activateApplication(page->processID()));
    EXPECT_TRUE(waitUntil(
        [&] {
            // Reassigns the outer result on each poll; front and back were copied out before this,
            // so they keep the earlier values.
            windows = m_windows->windows();
            return windows && titlesOf(*windows) == std::vector<QString>{"Long page", "Second window"};
        },
        5s));
    EXPECT_TRUE(waitUntil([&] { return m_focus->frontmostProcessID() == page->processID(); }, 5s));
    const std::optional<FocusedWindow> focused = m_focus->focusedWindow(page->processID());
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->title, "Long page");
    // Activation must not move or resize the page's window.
    EXPECT_EQ(focused->bounds, back.bounds);
    // An application that is not active still has a front window.
    const std::optional<FocusedWindow> other = m_focus->focusedWindow(terminal);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->title, "Second window");
    // A process ID expected to have no window cannot be activated.
    EXPECT_FALSE(m_focus->activateApplication(999999));
}

TEST_F(X11WindowListTest, LeavesOutHiddenWindowsAndThisProgramsOwn) {
    auto page = showPage({"Own window", 400, 300, 1000, 3, 0});
    ASSERT_TRUE(page);
    // A list created with the page's process ID as its own process treats the page's windows as
    // its own and leaves them out, so it must be empty.
    X11WindowList ownList(m_connection, page->processID());
    const auto seenAsOwn = ownList.windows();
    ASSERT_TRUE(seenAsOwn);
    EXPECT_TRUE(seenAsOwn->empty());

    page->close();
    // Closing a window is asynchronous, so the test waits until the fixture's list, which excludes
    // only the test process, has no windows left.
    EXPECT_TRUE(waitUntil([&] { return m_windows->windows() && m_windows->windows()->empty(); }, 5s));
}

TEST_F(X11WindowListTest, ReportsThePointerAndPostsWheelNotches) {
    auto page = showPage({"Wheel", 500, 300, 2000, 5, 0});
    ASSERT_TRUE(page);
    const QRect viewport = page->viewportOnScreen();
    movePointer(viewport.center());
    EXPECT_EQ(m_focus->pointerPosition(), viewport.center());

    // These checks must pass before posting, because every later expectation assumes whole notches
    // are delivered.
    ASSERT_TRUE(m_events->postsWholeNotches());
    ASSERT_TRUE(m_events->hasPostingAccess());
    ASSERT_TRUE(m_events->prepare());
    // Two notches down, then one back up: the page shows rows from 120, then from 60.
    const PixelFrame content = testPageContent({"Wheel", 500, 300, 2000, 5, 0});
    struct Case {
        QPoint notches;
        int64_t firstRow;
    };
    // The cases run in order and their effects add up: after +2 notches the page starts at row
    // 120, which is 60 rows per notch, and after −1 it starts at row 60.
    for (const Case& step : {Case{{0, 2}, 120}, Case{{0, -1}, 60}}) {
        SCOPED_TRACE(step.firstRow);
        EXPECT_TRUE(m_events->post(step.notches));
        const PixelFrame expected = cutFrame(content, step.firstRow, viewport.height());
        // Polls the real screen pixels until the viewport shows the expected rows.
        EXPECT_TRUE(waitUntil([&] { return m_session->grab(viewport) == expected; }, 5s));
    }
    // A request for 1000 notches must be refused rather than posted.
    EXPECT_FALSE(m_events->post({0, 1000}));
}

} // namespace
} // namespace Ferrowind::Testing
