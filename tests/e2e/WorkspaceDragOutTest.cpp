#include "WaitUntil.h"
#include "WorkspaceFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sstream>
#include <thread>

namespace Ferrowind::Testing {
namespace {

using namespace std::chrono_literals;

/// `ferrowind-drop-target` beside the workspace: it reports what a drop brought.
class WorkspaceDragOutTest : public WorkspaceFixture {
protected:
    /// Starts the drop target with its left edge at `x`; false when it did not show.
    bool launchDropTarget(int x) {
        ChildProcess::Options options;
        options.readsOutput = true;
        auto target = m_session->launch({FERROWIND_DROP_TARGET_PATH, "--png", droppedPNGPath().toStdString(),
                                         "--x", std::to_string(x), "--y", "100"},
                                        options);
        if (!target) {
            ADD_FAILURE() << target.error();
            return false;
        }
        m_dropTarget = *target;
        const auto shown = nextReport("shown");
        if (!shown) {
            return false;
        }
        std::istringstream numbers(*shown);
        int left = 0, top = 0, width = 0, height = 0;
        numbers >> left >> top >> width >> height;
        m_dropFrame = QRect(left, top, width, height);
        return true;
    }

    /// The rest of the drop target's next report of `kind`.
    std::optional<std::string> nextReport(const std::string& kind) {
        while (const auto line = m_dropTarget->readLine(20s)) {
            m_reports += *line + "\n";
            if (line->starts_with(kind)) {
                return line->size() > kind.size() ? line->substr(kind.size() + 1) : std::string();
            }
        }
        return std::nullopt;
    }

    QString droppedPNGPath() const { return m_probe->home().filePath("dropped.png"); }

    ChildProcess* m_dropTarget = nullptr;
    QRect m_dropFrame;
    std::string m_reports;
};

TEST_F(WorkspaceDragOutTest, APartDraggedOntoAnotherProgramArrivesAsAPNGFileAndAsPNGData) {
    start(QSize(1600, 1000));
    ASSERT_TRUE(launchDropTarget(1200)) << m_reports;
    // A still capture of the drop target's blocks of colour, which hold no text to select instead.
    const QRect captured = QRect(30, 30, 240, 180).translated(m_dropFrame.topLeft());
    const QImage expected = screen(captured);
    selectArea("still", captured);
    ASSERT_TRUE(m_probe->waitForPhase("preview")) << m_probe->phase();
    // The workspace makes room for the drop target beside it.
    const std::string window = AppProbe::value(workspace(), "window-id").value_or("");
    xdotool({"windowsize", window, "1000", "800", "windowmove", window, "0", "0"});
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto frame = AppProbe::rect(m_probe->ask("workspace"), "window");
            return frame && frame->right() < m_dropFrame.left();
        },
        10s))
        << "the workspace did not move aside";
    ASSERT_EQ(AppProbe::value(workspace(), "image-size"), "240 180");

    drag(onScreen({120, 90}), QPointF(m_dropFrame.center()), false);
    // The receiver answers the drag's position before the drop: a last small move, then a moment.
    xdotool({"mousemove_relative", "--", "3", "3"});
    std::this_thread::sleep_for(300ms);
    xdotool({"mouseup", "1"});
    const auto url = nextReport("url");
    ASSERT_TRUE(url) << m_reports;
    const auto pngBytes = nextReport("png");
    ASSERT_TRUE(pngBytes) << m_reports;
    ASSERT_TRUE(nextReport("dropped")) << m_reports;

    // The file: a PNG (by its signature, read by an independent decoder) in a folder of the user's alone.
    const QString file = QUrl(QString::fromStdString(*url)).toLocalFile();
    ASSERT_FALSE(file.isEmpty()) << *url;
    EXPECT_EQ(QFileInfo(file).fileName(), "Screenshot.png");
    EXPECT_EQ(QFileInfo(QFileInfo(file).path()).permissions() & 0x0077, 0) << "group or others may read it";
    QFile reader(file);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const QByteArray bytes = reader.readAll();
    EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    QImage fromFile;
    ASSERT_TRUE(fromFile.loadFromData(bytes, "PNG"));
    EXPECT_EQ(rgba(fromFile), rgba(expected)) << "the file is not the part";
    // The data: the same PNG.
    EXPECT_EQ(std::stoll(*pngBytes), bytes.size());
    QFile data(droppedPNGPath());
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), bytes);
    const QString rendered = m_probe->home().filePath("rendered.png");
    ASSERT_EQ(m_probe->ask("render " + rendered.toStdString()), std::vector<std::string>{"rendered"});
    EXPECT_EQ(rgba(fromFile), rgba(QImage(rendered)));
}

} // namespace
} // namespace Ferrowind::Testing
