/*
 * Provides the helpers the end-to-end tests use to play the user and to run the overlay driver.
 * runTool and dragArea launch xdotool or other tools through the session and block until each one
 * exits. OverlayDriver launches the driver program with its preferences and preview paths inside
 * the test's temporary folder. expect then reads the driver's output line by line, keeping every
 * line read in m_lines.
 */
#include "OverlayDriver.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace Ferrowind::Testing {

namespace {

using namespace std::chrono_literals;

// The wait applies to each line, so expect may wait much longer in total while reports keep
// arriving.
constexpr auto lineTimeout = 10s;

} // namespace

void runTool(XServerSession& session, const std::vector<std::string>& command) {
    auto tool = session.launch(command);
    ASSERT_TRUE(tool) << tool.error();
    ASSERT_TRUE(waitUntil([&] { return !(*tool)->isRunning(); }, 10s)) << command.front() << " did not end";
}

void dragArea(XServerSession& session, QPoint from, QPoint to) {
    // The pointer passes through the midpoint between press and release; a drag from (40,30) to
    // (340,230) moves through (190,130).
    const QPoint middle = (from + to) / 2;
    runTool(session, {"xdotool", "mousemove", std::to_string(from.x()), std::to_string(from.y()), "mousedown",
                      "1", "mousemove", std::to_string(middle.x()), std::to_string(middle.y()), "mousemove",
                      std::to_string(to.x()), std::to_string(to.y()), "mouseup", "1"});
}

OverlayDriver::OverlayDriver(XServerSession& session, const QTemporaryDir& folder, const std::string& command,
                             const std::vector<std::string>& environment)
    : m_output(folder.filePath("preview.png").toStdString()) {
    ChildProcess::Options options;
    options.readsOutput = true;
    options.environment = {"QT_QPA_PLATFORM=xcb", "FERROWIND_PLATFORM=x11",
                           "LSAN_OPTIONS=suppressions=" FERROWIND_QT_XCB_LEAKS};
    // The test's entries follow the fixed ones.
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    auto driver = session.launch({FERROWIND_OVERLAY_DRIVER_PATH, "--preferences",
                                  folder.filePath("Ferrowind.ini").toStdString(), "--output", m_output,
                                  "--command", command},
                                 options);
    // If the launch fails, m_process stays null and started() reports false.
    if (driver) {
        m_process = *driver;
    }
}

std::optional<std::string> OverlayDriver::expect(const std::string& kind) {
    // The loop ends when no line arrives within lineTimeout. Lines read before a match are used
    // up, so calls must ask for reports in the order the driver sends them.
    while (const auto line = m_process->readLine(lineTimeout)) {
        m_lines += *line + "\n";
        // This matches a bare kind or the kind followed by a space, so "previewX" does not match
        // "preview". For "preview 300 200" the result is "300 200"; a bare "idle" returns an empty
        // string.
        if (line->rfind(kind + " ", 0) == 0 || *line == kind) {
            return line->size() > kind.size() ? line->substr(kind.size() + 1) : std::string();
        }
    }
    return std::nullopt;
}

} // namespace Ferrowind::Testing
