#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace Ferrowind {

class CaptureModel;
class CaptureMenuCommands;
class PreviewView;

/// The window that shows the capture: the shown part scaled to fit, which part it is, and the capture and
/// export commands. Closing it only hides it, so the capture is never lost that way.
class WorkspaceWindow final : public QWidget {
    Q_OBJECT

public:
    /// `unavailableReason` says why nothing can be captured; empty when capture works.
    WorkspaceWindow(CaptureModel& model, CaptureMenuCommands& commands, const QString& unavailableReason,
                    QWidget* parent = nullptr);

    /// The first size: the screen's visible area less 40 points each way, kept between 640 × 450 and
    /// 1080 × 720; 1080 × 720 without a screen.
    static QSize initialSize(const std::optional<QRect>& visibleArea);

private:
    void refresh();

    CaptureModel& m_model;
    QString m_unavailableReason;
    PreviewView* m_preview;
    QLabel* m_emptyText;
    QLabel* m_partLabel;
    QLabel* m_status;
    QPushButton* m_previousPart;
    QPushButton* m_nextPart;
    QPushButton* m_copy;
    QPushButton* m_save;
    QPushButton* m_saveAll;
    std::vector<QPushButton*> m_captureButtons;
};

} // namespace Ferrowind
