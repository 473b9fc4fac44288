#pragma once

#include "CapturePreview.h"

#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>

namespace Ferrowind {

class CaptureModel;
class CaptureMenuCommands;

/// The window that is the home of a capture. Closing it only hides it, so the capture is never lost that way.
class WorkspaceWindow final : public QWidget {
    Q_OBJECT

public:
    WorkspaceWindow(CaptureModel& model, CaptureMenuCommands& commands, CapturePreview::Hooks hooks,
                    QWidget* parent = nullptr);

    CapturePreview* preview() const { return m_preview; }

    /// The first size: the screen's visible area less 40 points each way, kept between 640 × 450 and
    /// 1080 × 720; 1080 × 720 without a screen.
    static QSize initialSize(const std::optional<QRect>& visibleArea);

private:
    CapturePreview* m_preview;
};

} // namespace Ferrowind
