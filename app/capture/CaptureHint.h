#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace Ferrowind {

/// The rounded bar that floats beside a selection: the instruction while nothing is selected, else the
/// selection's size with "Cancel" and "Start Capture".
class CaptureHint : public QWidget {
    Q_OBJECT

public:
    explicit CaptureHint(QWidget* parent);

    /// Shows the instruction (without a size) or the size and the start button.
    void setContent(const QString& instruction, const std::optional<QString>& size);
    QString text() const;

signals:
    void startRequested();
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
    QPushButton* m_cancel;
    QPushButton* m_start;
};

} // namespace Ferrowind
