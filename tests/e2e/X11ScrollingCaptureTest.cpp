#include "WaitUntil.h"
#include "X11BackendFixture.h"

#include <capture/CapturedPart.h>
#include <controller/CaptureModel.h>
#include <controller/QtScheduler.h>
#include <platform/x11/X11ScreenRecordingPermission.h>
#include <support/CaptureModelServices.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#include <unistd.h>

namespace Ferrowind::Testing {
namespace {

using namespace std::chrono_literals;

/// Scrolling captures of the test page through the controller, as the application runs them.
class X11ScrollingCaptureTest : public X11BackendFixture, protected CaptureModelServices {
protected:
    void SetUp() override {
        X11BackendFixture::SetUp();
        FrameSink::Options sinkOptions;
        sinkOptions.partDirectoryParent = m_partFolder.path();
        m_model = std::make_unique<CaptureModel>(
            services({{*m_grabber, *m_windows, getpid()}, *m_focus, *m_events, m_permission}, m_scheduler,
                     sinkOptions));
    }
    void TearDown() override {
        m_model.reset();
        X11BackendFixture::TearDown();
    }

    /// Starts a scrolling capture of `area` (root pixels) with the pointer over it and waits for the first
    /// frame.
    void startCapture(const QRect& area) {
        movePointer(area.center());
        const auto displays = m_grabber->displays();
        ASSERT_TRUE(displays && !displays->empty());
        ASSERT_TRUE(
            m_model->captureScrollingArea(QRectF(area), displays->front().displayID, ScrollDirection::down))
            << m_model->alert().toStdString();
        ASSERT_TRUE(processEventsUntil([&] { return m_model->captureHeight() > 0; }, 10s))
            << m_model->status().toStdString() << m_model->alert().toStdString();
    }
    /// Auto-scrolls until the page ends and Auto-scroll stops by itself. Tells how fast the capture grew,
    /// from the start to its last growth (the wait for more content at the end left out).
    void autoScrollToTheEnd() {
        const int64_t heightAtStart = m_model->captureHeight();
        QElapsedTimer clock;
        clock.start();
        int64_t height = heightAtStart;
        qint64 lastGrowth = 0;
        m_model->toggleAutoScroll();
        ASSERT_TRUE(m_model->isAutoScrolling()) << m_model->status().toStdString();
        EXPECT_TRUE(processEventsUntil(
            [&] {
                if (m_model->captureHeight() != height) {
                    height = m_model->captureHeight();
                    lastGrowth = clock.elapsed();
                }
                return !m_model->isAutoScrolling();
            },
            120s));
        std::cout << "auto-scroll: " << height - heightAtStart << " rows in " << lastGrowth << " ms, "
                  << (height - heightAtStart) * 1000 / std::max<qint64>(lastGrowth, 1) << " px/s\n";
    }
    /// Finishes the capture and returns its one part.
    QImage finish() {
        m_model->completeCapture();
        EXPECT_TRUE(processEventsUntil([&] { return m_model->phase() == CapturePhase::preview; }, 20s));
        const auto& screenshot = m_model->capturedScreenshot();
        if (!screenshot || screenshot->parts.size() != 1) {
            ADD_FAILURE() << "No capture of one part.";
            return {};
        }
        auto image = screenshot->parts.front().loadImage();
        return image ? image->convertToFormat(QImage::Format_RGB32) : QImage();
    }
    /// Auto-scrolls to the end of the page and finishes; the part must be the area's columns of the page from
    /// the area's first row to the last row the view shows at the end. Reports the share of rows that match.
    void expectTheWholePageStitched(const TestPageOptions& options, const QRect& inView) {
        autoScrollToTheEnd();
        const QImage stitched = finish();
        const int lastScroll = options.pageHeight - options.viewportHeight;
        const QImage expected =
            pageImage(testPageContent(options),
                      QRect(inView.x(), inView.top(), inView.width(), lastScroll + inView.height()));
        keepForInspection(stitched, "stitched");
        const int64_t matching = matchingRows(stitched, expected);
        std::cout << "stitched " << stitched.height() << " rows, expected " << expected.height() << ", "
                  << matching << " match exactly (" << 100.0 * matching / std::max(1, expected.height())
                  << "%)\n";
        EXPECT_EQ(stitched.height(), expected.height());
        EXPECT_EQ(matching, expected.height());
    }

    QTemporaryDir m_partFolder;
    X11ScreenRecordingPermission m_permission;
    QtScheduler m_scheduler;
    std::unique_ptr<CaptureModel> m_model;
};

TEST_F(X11ScrollingCaptureTest, AutoScrollToTheEndStitchesExactlyThePageRows) {
    const TestPageOptions options{"Scrolling page", 640, 480, 2400, 21, 0};
    auto page = showPage(options);
    ASSERT_TRUE(page);
    const QRect viewport = page->viewportOnScreen();
    // An area inside the view: columns 20..619, rows 40..439 of what it shows.
    const QRect inView(20, 40, 600, 400);
    startCapture(inView.translated(viewport.topLeft()));
    expectTheWholePageStitched(options, inView);
}

TEST_F(X11ScrollingCaptureTest, FramesAreNotStitchedWhileTheWindowIsCovered) {
    const TestPageOptions options{"Covered scrolling page", 640, 480, 1600, 22, 0};
    auto page = showPage(options);
    ASSERT_TRUE(page);
    const QRect viewport = page->viewportOnScreen();
    const QRect inView(20, 40, 600, 400);
    const QRect area = inView.translated(viewport.topLeft());
    startCapture(area);
    const int64_t heightBefore = m_model->captureHeight();

    // A window over part of the area, away from the pointer; the page scrolls two notches underneath it.
    const pid_t cover = showTerminal("Cover", QRect(area.x() + 20, area.y() + 20, 200, 120));
    const auto runFor = [](std::chrono::milliseconds duration) { processEventsFor(duration); };
    runFor(2 * CaptureModel::targetVisibilityInterval);
    EXPECT_TRUE(m_events->post({0, 2}));
    runFor(1s);
    EXPECT_EQ(m_model->captureHeight(), heightBefore);

    // Uncovered, the capture goes on from where the page is.
    kill(cover, SIGTERM);
    ASSERT_TRUE(processEventsUntil([&] { return m_model->captureHeight() > heightBefore; }, 10s))
        << m_model->status().toStdString();
    // Auto-scroll asks for the page in front, where the window manager puts it once the cover has gone: on
    // a busy machine some time after the page shows again.
    ASSERT_TRUE(processEventsUntil([&] { return m_focus->frontmostProcessID() == page->processID(); }, 10s));
    expectTheWholePageStitched(options, inView);
}

/// A plain window over the screen (or part of it), as the selection overlay is while an area is chosen.
class ScreenCover {
public:
    ScreenCover(xcb_connection_t* connection, QRect rect) : m_connection(connection) {
        const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        m_window = xcb_generate_id(connection);
        const uint32_t values[] = {0x203040, 1}; // a dark colour the page never shows; no window manager
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, root->root,
                          static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                          static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, root->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    }
    ~ScreenCover() {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    /// Shows the cover and returns once the server has drawn it.
    void show() {
        xcb_map_window(m_connection, m_window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    void hide() {
        xcb_unmap_window(m_connection, m_window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window;
};

TEST_F(X11ScrollingCaptureTest, TheFirstImageIsThePageEvenRightAfterACoverWentAway) {
    const TestPageOptions options{"Uncovered page", 640, 480, 1600, 24, 0};
    auto page = showPage(options);
    ASSERT_TRUE(page);
    const QRect viewport = page->viewportOnScreen();
    const QRect inView(20, 40, 600, 400);
    const QImage expected = pageImage(testPageContent(options), inView);
    ScreenCover cover(m_session->connection(), QRect(QPoint(), screenSize));
    movePointer(viewport.center());
    const auto displays = m_grabber->displays();
    ASSERT_TRUE(displays && !displays->empty());
    constexpr int rounds = 50;
    int blank = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // The capture starts the moment the selection goes, before the page had time to paint again.
        cover.show();
        cover.hide();
        ASSERT_TRUE(m_model->captureScrollingArea(QRectF(inView.translated(viewport.topLeft())),
                                                  displays->front().displayID, ScrollDirection::down));
        ASSERT_TRUE(processEventsUntil([&] { return m_model->captureHeight() > 0; }, 10s))
            << m_model->status().toStdString();
        const QImage first = finish();
        if (matchingRows(first, expected) != expected.height()) {
            ++blank;
            keepForInspection(first, "first-" + std::to_string(round));
        }
    }
    std::cout << blank << " of " << rounds << " first images were not the page\n";
    EXPECT_EQ(blank, 0);
}

/// Holds a program still (SIGSTOP) until it is let go or the object ends.
class HeldProgram {
public:
    explicit HeldProgram(pid_t process) : m_process(process) { ::kill(m_process, SIGSTOP); }
    ~HeldProgram() { letGo(); }
    void letGo() {
        if (m_process > 0) {
            ::kill(std::exchange(m_process, -1), SIGCONT);
        }
    }

private:
    pid_t m_process;
};

TEST_F(X11ScrollingCaptureTest, TheFirstImageWaitsForAPageThatRepaintsLate) {
    const TestPageOptions options{"Late page", 640, 480, 1600, 25, 0};
    auto page = showPage(options);
    ASSERT_TRUE(page);
    const QRect viewport = page->viewportOnScreen();
    const QRect inView(20, 40, 600, 400);
    const QRect area = inView.translated(viewport.topLeft());
    // Over the upper half of the area, so that what it leaves behind is no blank image either.
    ScreenCover cover(m_session->connection(), QRect(area.topLeft(), QSize(area.width(), area.height() / 2)));
    movePointer(area.center());
    const auto displays = m_grabber->displays();
    ASSERT_TRUE(displays && !displays->empty());

    // The page's program is held still while the cover is up, as a busy machine may hold it, and repaints
    // what the cover hid only a while after the capture began.
    cover.show();
    HeldProgram held(page->processID());
    cover.hide();
    ASSERT_TRUE(
        m_model->captureScrollingArea(QRectF(area), displays->front().displayID, ScrollDirection::down))
        << m_model->alert().toStdString();
    processEventsFor(2s);
    held.letGo();
    ASSERT_TRUE(processEventsUntil([&] { return m_model->captureHeight() > 0; }, 10s))
        << m_model->status().toStdString() << m_model->alert().toStdString();
    const QImage first = finish();
    keepForInspection(first, "first");
    EXPECT_EQ(matchingRows(first, pageImage(testPageContent(options), inView)), inView.height());
}

/// The number of lines `man -P cat` writes for `page` at `width` columns.
int manPageLines(const std::string& page, int width) {
    const std::string command = "MANWIDTH=" + std::to_string(width) + " man -P cat " + page + " 2>/dev/null";
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        return 0;
    }
    int lines = 0;
    for (int c = std::fgetc(output); c != EOF; c = std::fgetc(output)) {
        lines += c == '\n' ? 1 : 0;
    }
    pclose(output);
    return lines;
}

TEST_F(X11ScrollingCaptureTest, AutoScrollThroughAManPageInATerminalStitchesItExactly) {
    // A man page in a terminal's scroll-back, shown from its first line. Shift+Home goes to the top and
    // Shift+Down moves on by one screen, so that the test can read the whole page itself for comparison.
    constexpr int columns = 100;
    constexpr int rows = 40;
    constexpr int cellWidth = 6;
    constexpr int cellHeight = 13;
    constexpr int border = 2; // xterm's inner border
    const std::string page = "grep";
    const int lines = manPageLines(page, columns - 2);
    if (lines < 3 * rows) {
        GTEST_SKIP() << "the man page of " << page << " is not installed";
    }
    const std::string translations = "#override Shift<Key>Home: scroll-back(100000,line)\\n"
                                     "Shift<Key>Down: scroll-forw(" +
                                     std::to_string(rows) + ",line)";
    auto terminal = m_session->launch(
        {"xterm", "-fn", "6x13", "-T", "Man page", "-geometry",
         std::to_string(columns) + "x" + std::to_string(rows) + "+40+40", "-sl", "10000", "-xrm",
         "XTerm*VT100.translations: " + translations, "-e", "sh", "-c",
         "MANWIDTH=" + std::to_string(columns - 2) + " man -P cat " + page + "; exec sleep 600"});
    ASSERT_TRUE(terminal) << terminal.error();
    std::optional<WindowInfo> window;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const auto windows = m_windows->windows();
            for (const WindowInfo& candidate : windows ? *windows : std::vector<WindowInfo>{}) {
                if (candidate.title == "Man page") {
                    window = candidate;
                }
            }
            return window.has_value();
        },
        10s));
    // The client window's origin on the root, inside the window manager's frame.
    xcb_connection_t* connection = m_session->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window->windowID), screen->root, 0,
                                  0),
        nullptr);
    ASSERT_NE(origin, nullptr);
    const QRect text(origin->dst_x + border, origin->dst_y + border, columns * cellWidth, rows * cellHeight);
    std::free(origin);
    const auto run = [&](const std::vector<std::string>& command) {
        auto program = m_session->launch(command);
        ASSERT_TRUE(program) << program.error();
        ASSERT_TRUE(waitUntil([&] { return !(*program)->isRunning(); }, 10s));
    };
    // The keys go through XTEST to the focused terminal: xterm ignores keys sent to it as events.
    run({"xdotool", "search", "--name", "Man page", "windowactivate", "--sync"});
    const auto key = [&](const char* keys) { run({"xdotool", "key", "--clearmodifiers", keys}); };
    // The page ends with the line of the shell's cursor: lines + 1 lines, of which the last screen is shown.
    const int lastTop = lines + 1 - rows;
    // Waits until the terminal has shown the same for a second: man has written the whole page.
    PixelFrame previous;
    const auto settle = [&] {
        QElapsedTimer unchanged;
        unchanged.start();
        ASSERT_TRUE(waitUntil(
            [&] {
                PixelFrame now = m_session->grab(text);
                if (now != previous) {
                    previous = std::move(now);
                    unchanged.restart();
                }
                return unchanged.elapsed() >= 1000;
            },
            30s));
    };
    settle();
    key("shift+Home");
    settle();

    // The whole page as the terminal shows it, screen by screen.
    QImage reference(text.width(), (lastTop + rows) * cellHeight, QImage::Format_RGB32);
    QPainter painter(&reference);
    for (int top = 0;; top = std::min(top + rows, lastTop)) {
        const QImage screen = pageImage(m_session->grab(text), QRect(QPoint(), text.size()));
        painter.drawImage(0, top * cellHeight, screen);
        if (top == lastTop) {
            break;
        }
        key("shift+Down");
        ASSERT_TRUE(waitUntil([&] { return m_session->grab(text) != previous; }, 5s));
        previous = m_session->grab(text);
    }
    painter.end();
    key("shift+Home");
    ASSERT_TRUE(waitUntil(
        [&] {
            return pageImage(m_session->grab(text), QRect(QPoint(), text.size())) ==
                   reference.copy(QRect(QPoint(), text.size()));
        },
        5s));

    // The area leaves out the first and last rows of cells, where the cursor's line ends the page.
    const QRect inText(0, cellHeight, text.width(), (rows - 2) * cellHeight);
    startCapture(inText.translated(text.topLeft()));
    autoScrollToTheEnd();
    const QImage stitched = finish();
    const QImage expected =
        reference.copy(QRect(0, inText.y(), inText.width(), lastTop * cellHeight + inText.height()));
    keepForInspection(stitched, "stitched");
    keepForInspection(expected, "expected");
    const int64_t matching = matchingRows(stitched, expected);
    std::cout << page << ": " << lines << " lines, stitched " << stitched.height() << " rows, expected "
              << expected.height() << ", " << matching << " match exactly\n";
    EXPECT_EQ(stitched.height(), expected.height());
    EXPECT_EQ(matching, expected.height());
}

TEST_F(X11ScrollingCaptureTest, AWindowThatClosesStopsTheCapture) {
    const TestPageOptions options{"Closing page", 500, 400, 1200, 23, 0};
    auto page = showPage(options);
    ASSERT_TRUE(page);
    startCapture(QRect(20, 20, 400, 300).translated(page->viewportOnScreen().topLeft()));
    page->close();
    // The stream ends with the window; what was captured is kept and shown.
    EXPECT_TRUE(processEventsUntil([&] { return m_model->phase() == CapturePhase::preview; }, 10s))
        << m_model->status().toStdString() << " / " << m_model->alert().toStdString();
    EXPECT_TRUE(m_model->alert().contains("The capture window is no longer available."))
        << m_model->alert().toStdString();
}

} // namespace
} // namespace Ferrowind::Testing
