#pragma once

#include "AppProbe.h"
#include "PageImage.h"
#include "TestPageWindow.h"
#include "XServerSession.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointF>
#include <QRect>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ferrowind::Testing {

/// The program (through `AppProbe`) on a private X server, driven with xdotool as a user drives it: the
/// pointer on the overlay, the tool buttons and the canvas, the keyboard in the save panel.
class WorkspaceFixture : public testing::Test {
protected:
    /// Starts the server and the program; a test whose display cannot be captured is skipped.
    void start(QSize screen = QSize(1280, 800), AppProbe::Options options = {});

    /// Runs xdotool with `arguments` on the test's display and waits until it has ended.
    void xdotool(const std::vector<std::string>& arguments);
    /// Presses the left button at `from`, moves to `to` in steps with pauses (so that every toolkit sees the
    /// motion), and releases there unless `release` is false.
    void drag(QPointF from, QPointF to, bool release = true);
    void click(QPointF at);

    /// Selects `area` (root pixels) on the selection overlay of a still or scrolling capture, as a user does
    /// after choosing the menu item; the capture begins with Enter.
    void selectArea(const std::string& mode, const QRect& area);

    /// What the workspace shows (the probe's "workspace" answer); waits until it is shown.
    std::vector<std::string> workspace();
    /// A point of the shown image (image pixels) on the screen, as the workspace lays it out now.
    QPointF onScreen(QPointF imagePoint);
    /// Clicks the tool's button in the rail.
    void chooseTool(const std::string& tool);
    /// Saves the shown part with Ctrl+S under `path`, typed into the save panel, and reads it back.
    QImage saveWithCtrlS(const QString& path);

    /// What the screen shows in `rect`, red, green, blue, alpha.
    QImage screen(const QRect& rect) const;

    std::unique_ptr<XServerSession> m_session;
    std::optional<AppProbe> m_probe;
};

} // namespace Ferrowind::Testing
