#pragma once

#include "PageImage.h"
#include "XServerSession.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

namespace Ferrowind::Testing {

/// Runs a tool on the session's display and waits until it is done (a test failure when it does not end).
void runTool(XServerSession& session, const std::vector<std::string>& command);
/// Presses at `from`, drags through the middle to `to` and releases there (root pixels).
void dragArea(XServerSession& session, QPoint from, QPoint to);

/// ferrowind-overlay-driver running one capture command on the session's display, with `environment`
/// added to its own ("QT_SCALE_FACTOR=2").
class OverlayDriver {
public:
    OverlayDriver(XServerSession& session, const QTemporaryDir& folder, const std::string& command,
                  const std::vector<std::string>& environment = {});
    bool started() const { return m_process != nullptr; }
    /// The rest of the next report that starts with `kind`; absent when none came in time.
    std::optional<std::string> expect(const std::string& kind);
    /// Everything reported so far.
    const std::string& lines() const { return m_lines; }
    QImage preview() const { return QImage(QString::fromStdString(m_output)); }

private:
    ChildProcess* m_process = nullptr;
    std::string m_output;
    std::string m_lines;
};

} // namespace Ferrowind::Testing
