#include "OverlayDriver.h"
#include "TestPageWindow.h"
#include "WaitUntil.h"
#include "XServerSession.h"

#include <capture/WholePixels.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Ferrowind::Testing {
namespace {

using namespace std::chrono_literals;
using Monitors = std::vector<XServerSession::Monitor>;

/// A 2560 × 1440 monitor beside a 1920 × 1080 one, tops aligned.
const Monitors sideBySide{{"A", QRect(0, 0, 2560, 1440)}, {"B", QRect(2560, 0, 1920, 1080)}};
/// A 1920 × 1080 monitor centred above a 2560 × 1440 one.
const Monitors stacked{{"A", QRect(320, 0, 1920, 1080)}, {"B", QRect(0, 1080, 2560, 1440)}};
/// A 1920 × 1080 monitor 360 rows down, beside a 2560 × 1440 one: the second neither starts at a round
/// logical position nor shares the first's top.
const Monitors offset{{"A", QRect(0, 360, 1920, 1080)}, {"B", QRect(1920, 0, 2560, 1440)}};
/// Three monitors of three sizes in a row.
const Monitors three{
    {"A", QRect(0, 0, 1920, 1080)}, {"B", QRect(1920, 0, 1280, 1024)}, {"C", QRect(3200, 0, 1280, 720)}};

const QSize screenSize(4480, 2520); // holds every layout above
constexpr uint32_t rootGrey = 0xC0C0C0;

QRect monitorRect(const Monitors& monitors, const std::string& name) {
    const auto found = std::find_if(monitors.begin(), monitors.end(),
                                    [&name](const XServerSession::Monitor& m) { return m.name == name; });
    return found != monitors.end() ? found->geometry : QRect();
}

std::string pointText(QPoint point) {
    return std::to_string(point.x()) + " " + std::to_string(point.y());
}

/// Lines of a report that start with `kind`, without it, sorted.
std::vector<std::string> reported(const std::string& lines, const std::string& kind) {
    std::vector<std::string> found;
    std::istringstream stream(lines);
    for (std::string line; std::getline(stream, line);) {
        if (line.rfind(kind + " ", 0) == 0) {
            found.push_back(line.substr(kind.size() + 1));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

/// One large Xvfb screen split into monitors, a light grey desktop (so that the overlay's dimming shows
/// everywhere) and a test page.
class MonitorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto session = XServerSession::start(screenSize);
        ASSERT_TRUE(session) << session.error();
        m_session = std::move(*session);
        xcb_connection_t* connection = m_session->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_change_window_attributes(connection, root, XCB_CW_BACK_PIXEL, &rootGrey);
        xcb_clear_area(connection, 0, root, 0, 0, 0, 0);
        xcb_flush(connection);
        ASSERT_TRUE(m_folder.isValid());
    }

    void useMonitors(const Monitors& monitors, int dpi) {
        auto set = m_session->setMonitors(monitors);
        ASSERT_TRUE(set) << set.error();
        m_session->setFontDpi(dpi);
        m_monitors = monitors;
    }

    /// Shows the page with its view's top-left corner at `position` (root pixels).
    void showPage(QPoint position) {
        m_options.width = 640;
        m_options.viewportHeight = 480;
        m_options.pageHeight = 3000;
        m_options.seed = 17;
        auto page = TestPageWindow::launch(*m_session, m_options);
        ASSERT_TRUE(page) << page.error();
        m_page.emplace(std::move(*page));
        auto moved = m_page->moveTo(position - m_page->viewportInWindow().topLeft());
        ASSERT_TRUE(moved) << moved.error();
        m_content = testPageContent(m_options);
    }

    /// Starts the driver; false (and the test skipped) when this display cannot be captured.
    bool startDriver(const std::string& command, const std::vector<std::string>& environment = {}) {
        m_driver.emplace(*m_session, m_folder, command, environment);
        if (!m_driver->started()) {
            ADD_FAILURE() << "the driver did not start";
            return false;
        }
        const auto platform = m_driver->expect("platform");
        if (!platform) {
            ADD_FAILURE() << "no platform report";
            return false;
        }
        return *platform == "x11 capture";
    }

    /// Whether one screen pixel is darker than it was: the overlay's dimming shows there.
    bool dimmed(QPoint point, uint8_t before) const {
        const PixelFrame shown = m_session->grab(QRect(point, QSize(1, 1)));
        return !shown.bytes.empty() && shown.bytes[0] < before;
    }

    /// Waits until the overlay dims the middle of every monitor.
    void expectOverlayOnEveryMonitor() {
        for (const XServerSession::Monitor& monitor : m_monitors) {
            // A corner of the monitor that the page does not cover.
            const QPoint probe = monitor.geometry.topLeft() + QPoint(5, 5);
            EXPECT_TRUE(waitUntil([&] { return dimmed(probe, 0xC0); }, 5s))
                << "no overlay on monitor " << monitor.name;
        }
    }

    /// A still area drawn on the overlay between two points of the page's view, moved by `nudges` presses of
    /// the Right and Down keys, and confirmed with Enter.
    void selectStill(QPoint from, QPoint to, int nudges = 0) {
        const QPoint view = m_page->viewportOnScreen().topLeft();
        ASSERT_TRUE(m_driver->expect("phase selecting")) << m_driver->lines();
        expectOverlayOnEveryMonitor();
        dragArea(*m_session, view + from, view + to);
        for (int nudge = 0; nudge < nudges; ++nudge) {
            runTool(*m_session, {"xdotool", "key", "Right", "Down"});
        }
        runTool(*m_session, {"xdotool", "key", "Return"});
    }

    QImage pageRect(const QRect& rect) const { return rgba(pageArea(m_content, rect)); }

    std::unique_ptr<XServerSession> m_session;
    Monitors m_monitors;
    TestPageOptions m_options;
    std::optional<TestPageWindow> m_page;
    PixelFrame m_content;
    QTemporaryDir m_folder;
    std::optional<OverlayDriver> m_driver;
};

TEST_F(MonitorsTest, TheCapturedDisplaysAreTheToolkitsScreens) {
    struct Case {
        const char* name;
        const Monitors* monitors;
        int dpi;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"side by side", &sideBySide, 96, {}},
        {"side by side at scale 2", &sideBySide, 192, {}},
        {"stacked at scale 1.5", &stacked, 144, {}},
        {"offset with a scale factor", &offset, 96, {"QT_SCALE_FACTOR=1.5"}},
        {"offset with one monitor at scale 2", &offset, 96, {"QT_SCREEN_SCALE_FACTORS=B=2"}},
        {"scales by position and a global factor",
         &sideBySide,
         144,
         {"QT_SCREEN_SCALE_FACTORS=1.25;2", "QT_SCALE_FACTOR=1.25"}},
        {"three with a rounding policy", &three, 120, {"QT_SCALE_FACTOR_ROUNDING_POLICY=Round"}},
        {"desktop scaling off", &three, 192, {"QT_ENABLE_HIGHDPI_SCALING=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(useMonitors(*c.monitors, c.dpi));
        if (!startDriver("screens", c.environment)) {
            GTEST_SKIP() << "this display cannot be captured";
        }
        ASSERT_TRUE(m_driver->expect("idle")) << m_driver->lines();
        const std::vector<std::string> screens = reported(m_driver->lines(), "screen");
        EXPECT_EQ(screens.size(), c.monitors->size()) << m_driver->lines();
        EXPECT_EQ(reported(m_driver->lines(), "display"), screens);
    }
}

/// The page pixels a still selection covers. It was dragged between two screen pixels of the page's view
/// (`from`, `to`), which lies at `view` on its monitor; the toolkit reports the pointer in whole logical
/// units of the monitor, `scale` device pixels each, and the selection puts its edges on the nearest device
/// pixel boundary. Each arrow key then moved it by one device pixel; the capture takes the pixels inside.
QRect selectedPixels(QPoint from, QPoint to, QPoint view, double scale, int nudges) {
    const auto edge = [scale, nudges](int pixel, int viewOffset) {
        return std::round(std::round((pixel + viewOffset) / scale) * scale) - viewOffset + nudges;
    };
    const WholePixels columns = WholePixels::between(edge(from.x(), view.x()), edge(to.x(), view.x()));
    const WholePixels rows = WholePixels::between(edge(from.y(), view.y()), edge(to.y(), view.y()));
    return QRect(static_cast<int>(columns.first), static_cast<int>(rows.first),
                 static_cast<int>(columns.count()), static_cast<int>(rows.count()));
}

TEST_F(MonitorsTest, AStillAreaOnTheSecondMonitorIsThePagesPixelsAtEveryScale) {
    struct Case {
        const char* name;
        int dpi;
        std::vector<std::string> environment;
        double scale;
        int nudges;
    };
    const Case cases[] = {
        {"scale 1", 96, {}, 1, 0},
        {"scale 2 moved by an odd pixel", 192, {}, 2, 1},
        {"scale 1.5 moved by a pixel", 144, {}, 1.5, 1},
        {"a scale factor of 2", 96, {"QT_SCALE_FACTOR=2"}, 2, 0},
        {"the second monitor alone at 1.5", 96, {"QT_SCREEN_SCALE_FACTORS=A=1;B=1.5"}, 1.5, 2},
    };
    const QPoint view(301, 203); // on the second monitor
    ASSERT_NO_FATAL_FAILURE(useMonitors(offset, 96));
    ASSERT_NO_FATAL_FAILURE(showPage(monitorRect(offset, "B").topLeft() + view));
    const QPoint from(41, 31);
    const QPoint to(342, 232);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_session->setFontDpi(c.dpi);
        if (!startDriver("still", c.environment)) {
            GTEST_SKIP() << "this display cannot be captured";
        }
        ASSERT_NO_FATAL_FAILURE(selectStill(from, to, c.nudges));
        const QRect expected = selectedPixels(from, to, view, c.scale, c.nudges);
        const auto size = m_driver->expect("preview");
        ASSERT_TRUE(size) << m_driver->lines();
        EXPECT_EQ(*size, pointText(QPoint(expected.width(), expected.height())));
        EXPECT_EQ(rgba(m_driver->preview()), pageRect(expected));
    }
}

TEST_F(MonitorsTest, RepeatLastAreaCapturesOnItsMonitorAndFailsOnceTheMonitorIsGone) {
    ASSERT_NO_FATAL_FAILURE(useMonitors(offset, 144));
    ASSERT_NO_FATAL_FAILURE(showPage(monitorRect(offset, "B").topLeft() + QPoint(300, 200)));
    if (!startDriver("still")) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    ASSERT_NO_FATAL_FAILURE(selectStill(QPoint(60, 40), QPoint(360, 240)));
    ASSERT_TRUE(m_driver->expect("preview")) << m_driver->lines();
    const QImage first = rgba(m_driver->preview());
    EXPECT_EQ(first, pageRect(QRect(60, 40, 300, 200)));

    ASSERT_TRUE(startDriver("repeat"));
    ASSERT_TRUE(m_driver->expect("preview")) << m_driver->lines();
    EXPECT_EQ(rgba(m_driver->preview()), first);

    auto removed = m_session->removeMonitor("B");
    ASSERT_TRUE(removed) << removed.error();
    ASSERT_TRUE(startDriver("repeat"));
    const auto alert = m_driver->expect("alert");
    ASSERT_TRUE(alert) << m_driver->lines();
    EXPECT_EQ(*alert,
              "The last area is unavailable with the current display setup. Select a new area to continue.");
    EXPECT_EQ(m_driver->lines().find("preview"), std::string::npos);
}

TEST_F(MonitorsTest, ADisplayCaptureTakesTheMonitorUnderThePointerAtItsNativeSize) {
    ASSERT_NO_FATAL_FAILURE(useMonitors(offset, 192));
    ASSERT_NO_FATAL_FAILURE(showPage(monitorRect(offset, "B").topLeft() + QPoint(300, 200)));
    // The second monitor: not the first listed, so the pointer decides.
    const QRect monitor = monitorRect(offset, "B");
    runTool(*m_session, {"xdotool", "mousemove", std::to_string(monitor.center().x()),
                         std::to_string(monitor.center().y())});
    const QImage shown = rgba(pageArea(m_session->grab(monitor), QRect(QPoint(0, 0), monitor.size())));
    if (!startDriver("display")) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    const auto size = m_driver->expect("preview");
    ASSERT_TRUE(size) << m_driver->lines();
    EXPECT_EQ(*size, pointText(QPoint(monitor.width(), monitor.height()))); // native pixels at scale 2
    EXPECT_EQ(rgba(m_driver->preview()), shown);
}

TEST_F(MonitorsTest, AWindowAcrossTwoMonitorsIsCapturedWhole) {
    ASSERT_NO_FATAL_FAILURE(useMonitors(offset, 144));
    // Half on each monitor.
    ASSERT_NO_FATAL_FAILURE(showPage(QPoint(monitorRect(offset, "B").x() - 320, 500)));
    const QRect frame = m_page->frameOnScreen();
    ASSERT_TRUE(frame.left() < monitorRect(offset, "B").left() &&
                frame.right() > monitorRect(offset, "B").left());
    if (!startDriver("window")) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    ASSERT_TRUE(m_driver->expect("phase selecting")) << m_driver->lines();
    // The picker lists the page alone; the keyboard picks it.
    runTool(*m_session,
            {"xdotool", "search", "--sync", "--name", "^Capture Window$", "windowactivate", "--sync"});
    runTool(*m_session, {"xdotool", "key", "Down", "Return"});
    const auto size = m_driver->expect("preview");
    ASSERT_TRUE(size) << m_driver->lines();
    EXPECT_EQ(*size, pointText(QPoint(frame.width(), frame.height())));
    // The window manager's decoration may change with the focus; the client area may not.
    const QRect view = m_page->viewportOnScreen().translated(-frame.topLeft());
    EXPECT_EQ(rgba(m_driver->preview()).copy(view),
              pageRect(QRect(0, 0, m_options.width, m_options.viewportHeight)));
}

TEST_F(MonitorsTest, AScrollingCaptureOnTheSecondMonitorAtScale2StitchesThePage) {
    ASSERT_NO_FATAL_FAILURE(useMonitors(offset, 192));
    ASSERT_NO_FATAL_FAILURE(showPage(monitorRect(offset, "B").topLeft() + QPoint(300, 200)));
    if (!startDriver("scrolling")) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    ASSERT_TRUE(m_driver->expect("phase selecting")) << m_driver->lines();
    expectOverlayOnEveryMonitor();
    const QRect view = m_page->viewportOnScreen();
    const QRect area(view.topLeft() + QPoint(60, 40), QSize(400, 300));
    dragArea(*m_session, area.topLeft(), area.topLeft() + QPoint(area.width(), area.height()));
    runTool(*m_session, {"xdotool", "key", "Return"});
    ASSERT_TRUE(m_driver->expect("phase capturing")) << m_driver->lines();
    const auto shelf = m_driver->expect("shelf");
    ASSERT_TRUE(shelf) << m_driver->lines();
    const auto finish = m_driver->expect("finish");
    ASSERT_TRUE(finish) << m_driver->lines();
    // The shelf shows on the capture's monitor, outside the area.
    std::istringstream shelfWords(*shelf);
    int x = 0, y = 0, w = 0, h = 0;
    shelfWords >> x >> y >> w >> h;
    EXPECT_TRUE(monitorRect(offset, "B").contains(QRect(x, y, w, h))) << *shelf;
    EXPECT_FALSE(QRect(x, y, w, h).intersects(area)) << *shelf;
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(rgba(pageArea(m_session->grab(area), QRect(QPoint(0, 0), area.size()))),
              pageRect(QRect(60, 40, 400, 300)));
    for (int notch = 0; notch < 4; ++notch) {
        runTool(*m_session, {"xdotool", "mousemove", std::to_string(area.center().x()),
                             std::to_string(area.center().y()), "click", "5"});
        std::this_thread::sleep_for(300ms);
    }
    std::istringstream at(*finish);
    at >> x >> y;
    runTool(*m_session, {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    const auto size = m_driver->expect("preview");
    ASSERT_TRUE(size) << m_driver->lines();
    EXPECT_EQ(*size, "400 540"); // four notches of 60 rows below the first 300
    EXPECT_EQ(rgba(m_driver->preview()), pageRect(QRect(60, 40, 400, 540)));
}

} // namespace
} // namespace Ferrowind::Testing
