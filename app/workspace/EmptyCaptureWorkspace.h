#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace Ferrowind {

/// What the workspace shows without a capture: an invitation to take one, with the two captures a new
/// user starts with and their keyboard shortcuts; or why nothing can be captured on this desktop.
class EmptyCaptureWorkspace final : public QWidget {
    Q_OBJECT

public:
    /// `unavailableReason` is empty when capture works.
    EmptyCaptureWorkspace(const QString& unavailableReason, QWidget* parent = nullptr);

    /// The display name of the scrolling capture's shortcut; empty when it has none.
    void setScrollingShortcut(const QString& name);
    void setCaptureEnabled(bool enabled);

    QPushButton* captureAreaButton() const { return m_captureArea; }
    QPushButton* scrollingButton() const { return m_scrolling; }

signals:
    void captureArea();
    void captureScrolling();

private:
    QPushButton* m_captureArea;
    QPushButton* m_scrolling;
    QLabel* m_scrollingShortcut;
    bool m_available;
};

} // namespace Ferrowind
