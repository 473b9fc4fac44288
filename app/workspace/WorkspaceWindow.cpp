/*
 * Fills the window edge to edge with a single CapturePreview, built from the model, the commands
 * and the hooks, and computes the window's first size.
 */
#include "WorkspaceWindow.h"

#include <app/common/SymbolIcon.h>

#include <QVBoxLayout>

#include <algorithm>

namespace Ferrowind {

WorkspaceWindow::WorkspaceWindow(CaptureModel& model, CaptureMenuCommands& commands,
                                 CapturePreview::Hooks hooks, QWidget* parent)
    : QWidget(parent), m_preview(new CapturePreview(model, commands, std::move(hooks), this)) {
    setWindowTitle(QStringLiteral("Ferrowind"));
    setWindowIcon(applicationIcon());
    setMinimumSize(640, 450);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_preview);
}

// For example, a 1440 × 900 area gives 1400 × 860, clamped to 1080 × 720; an 800 × 500 area gives
// 760 × 460, which already lies within the bounds.
QSize WorkspaceWindow::initialSize(const std::optional<QRect>& visibleArea) {
    const int width = visibleArea ? visibleArea->width() - 40 : 1080;
    const int height = visibleArea ? visibleArea->height() - 40 : 720;
    return {std::clamp(width, 640, 1080), std::clamp(height, 450, 720)};
}

} // namespace Ferrowind
