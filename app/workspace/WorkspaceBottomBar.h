#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

namespace Ferrowind {

/// The bar under the canvas: which part is shown and the way to the others, the image's size, what the
/// program is doing, and the zoom.
class WorkspaceBottomBar final : public QWidget {
    Q_OBJECT

public:
    struct State {
        int partCount = 0;
        int selectedPart = 0;
        /// Whether part navigation may be used now.
        bool canNavigate = false;
        QSize imageSize;
        /// What the program is doing; empty when nothing.
        QString activity;
        QString activityHelp;
        bool busy = false;
        bool actualSize = false;
    };

    explicit WorkspaceBottomBar(QWidget* parent = nullptr);

    void setState(const State& state);

    QToolButton* previousPartButton() const { return m_previous; }
    QToolButton* nextPartButton() const { return m_next; }
    QToolButton* fitWidthButton() const { return m_fitWidth; }
    QToolButton* actualSizeButton() const { return m_actualSizeButton; }
    QLabel* partLabel() const { return m_partLabel; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    QLabel* activityLabel() const { return m_activity; }

signals:
    void previousPart();
    void nextPart();
    void actualSizeChosen(bool actualSize);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcons();

    QToolButton* m_previous;
    QLabel* m_partLabel;
    QToolButton* m_next;
    QLabel* m_sizeLabel;
    QProgressBar* m_busy;
    QLabel* m_activity;
    QToolButton* m_fitWidth;
    QToolButton* m_actualSizeButton;
};

} // namespace Ferrowind
