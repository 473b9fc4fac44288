/*
 * Drives the program on a private X server the way a user does: `start` brings up the server and
 * the probe and waits until the probe's "workspace" answer names a window. Pointer and key input
 * goes through xdotool processes launched on the session, and each one is waited for before the
 * next step. Screen grabs of an area tell when the overlay has dimmed it or drawn a selection, so
 * keys are sent only once they reach the right window. `start` must run first, because every other
 * member dereferences `m_session` or `m_probe`.
 */
#include "WorkspaceFixture.h"
#include "WaitUntil.h"

#include <QFile>

#include <sstream>
#include <thread>

namespace Ferrowind::Testing {

namespace {

using namespace std::chrono_literals;

// xdotool takes whole pixels, so coordinates are rounded: 12.5 becomes "13" and 12.4 becomes "12".
std::string number(double value) {
    return std::to_string(qRound(value));
}

} // namespace

void WorkspaceFixture::start(QSize screen, AppProbe::Options options) {
    auto session = XServerSession::start(screen);
    ASSERT_TRUE(session) << session.error();
    m_session = std::move(*session);
    m_probe.emplace(*m_session, std::move(options));
    ASSERT_TRUE(m_probe->started()) << "the program did not answer";
    ASSERT_TRUE(
        waitUntil([&] { return AppProbe::value(m_probe->ask("workspace"), "window").has_value(); }, 20s))
        << "the workspace did not open at launch";
}

void WorkspaceFixture::xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto tool = m_session->launch(command);
    ASSERT_TRUE(tool) << tool.error();
    ASSERT_TRUE(waitUntil([&] { return !(*tool)->isRunning(); }, 10s)) << "xdotool did not end";
}

void WorkspaceFixture::drag(QPointF from, QPointF to, bool release) {
    xdotool({"mousemove", number(from.x()), number(from.y()), "mousedown", "1"});
    constexpr int steps = 6;
    for (int step = 1; step <= steps; ++step) {
        // Moves in even sixths: from (0, 0) to (60, 30), step 1 lands on (10, 5) and step 6 lands
        // exactly on `to`.
        const QPointF at = from + (to - from) * step / double(steps);
        xdotool({"mousemove", number(at.x()), number(at.y())});
        std::this_thread::sleep_for(40ms);
    }
    if (release) {
        xdotool({"mouseup", "1"});
    }
}

void WorkspaceFixture::click(QPointF at) {
    xdotool({"mousemove", number(at.x()), number(at.y()), "click", "1"});
}

QImage WorkspaceFixture::screen(const QRect& rect) const {
    const PixelFrame shown = m_session->grab(rect);
    // The grab holds only `rect`, so the whole grab is converted, starting at its own origin.
    return pageArea(shown, QRect(QPoint(0, 0), rect.size()));
}

void WorkspaceFixture::selectArea(const std::string& mode, const QRect& area) {
    // Taken before the mode is asked for, so the overlay's dimming shows up as a change.
    const QImage before = screen(area);
    m_probe->ask(mode);
    ASSERT_TRUE(m_probe->waitForPhase("selecting")) << m_probe->phase();
    // The overlay dims the screen once it shows.
    ASSERT_TRUE(waitUntil([&] { return screen(area) != before; }, 10s)) << "the overlay did not show";
    const QImage dimmed = screen(area);
    // Press, pass, release in one run; the release point is one past `QRect::right()`: area (40,
    // 40, 400, 150) releases at (440, 190).
    xdotool({"mousemove", number(area.left()), number(area.top()), "mousedown", "1", "mousemove",
             number(area.center().x()), number(area.center().y()), "mousemove",
             number(area.left() + area.width()), number(area.top() + area.height()), "mouseup", "1"});
    // The overlay takes the keyboard when the button goes down and draws the area undimmed after: a Return
    // sent before a busy program has handled the press would reach the window that had the keyboard.
    ASSERT_TRUE(waitUntil([&] { return screen(area) != dimmed; }, 10s)) << "the overlay took no selection";
    xdotool({"key", "Return"});
}

std::vector<std::string> WorkspaceFixture::workspace() {
    std::vector<std::string> answer;
    EXPECT_TRUE(waitUntil(
        [&] {
            // Asks again on every poll; on timeout the last answer is still returned, because
            // EXPECT lets the test go on.
            answer = m_probe->ask("workspace");
            return AppProbe::value(answer, "image").has_value();
        },
        20s))
        << "the workspace shows no image";
    return answer;
}

QPointF WorkspaceFixture::onScreen(QPointF imagePoint) {
    const std::vector<std::string> shown = workspace();
    const auto frame = AppProbe::rect(shown, "image");
    // Only the first number (the image width) is read; without an answer the width stays 1.
    std::istringstream size(AppProbe::value(shown, "image-size").value_or("1 1"));
    int width = 1;
    size >> width;
    if (!frame) {
        return {};
    }
    // The scale is screen width over image width: a frame 800 wide showing a 400-pixel image
    // doubles, so image point (10, 20) lands at topLeft + (20, 40). With no frame, (0, 0) is
    // returned.
    return frame->topLeft() + imagePoint * (frame->width() / width);
}

void WorkspaceFixture::chooseTool(const std::string& tool) {
    const auto button = AppProbe::point(workspace(), "tool " + tool);
    ASSERT_TRUE(button) << "no " << tool << " tool in the rail";
    // A window that has just appeared may not take the first click yet; a user clicks again.
    bool chosen = false;
    // At most four clicks, each given 3 s for "current-tool" to name the tool.
    for (int attempt = 0; attempt < 4 && !chosen; ++attempt) {
        click(*button);
        chosen = waitUntil([&] { return AppProbe::value(workspace(), "current-tool") == tool; }, 3s);
    }
    ASSERT_TRUE(chosen) << "the " << tool << " tool was not chosen";
}

QImage WorkspaceFixture::saveWithCtrlS(const QString& path) {
    xdotool({"key", "ctrl+s"});
    // The save panel takes the keyboard once it shows.
    const auto panelShown = [&] {
        ChildProcess::Options options;
        options.readsOutput = true;
        // The anchored name matches only a visible window titled exactly "Save"; xdotool prints a
        // line for each match, so any line read within 5 s means the panel is up.
        auto search = m_session->launch({"xdotool", "search", "--onlyvisible", "--name", "^Save$"}, options);
        return search && (*search)->readLine(5s).has_value();
    };
    if (!waitUntil(panelShown, 20s)) {
        ADD_FAILURE() << "no save panel";
        return {};
    }
    // Gives the panel time to take the keyboard after it becomes visible.
    std::this_thread::sleep_for(300ms);
    // Selects the name the panel proposes, so the typed path replaces it.
    xdotool({"key", "ctrl+a"});
    xdotool({"type", path.toStdString()});
    xdotool({"key", "Return"});
    QImage saved;
    // Retried until a load succeeds, since the file may exist before it can be read in full.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(path) && saved.load(path); }, 20s)) << "nothing saved";
    return rgba(saved);
}

} // namespace Ferrowind::Testing
