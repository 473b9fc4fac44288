#pragma once

#include <QFrame>

class QPlainTextEdit;
class QPushButton;

namespace Ferrowind {

/// The small floating panel in which a text annotation is typed: a field, "Cancel" and "Done"
/// (Ctrl+Enter). Escape cancels.
class InlineTextEditor final : public QFrame {
    Q_OBJECT

public:
    explicit InlineTextEditor(QWidget* parent = nullptr);

    void open(const QString& value);
    QString value() const;
    QPlainTextEdit* field() const { return m_field; }
    QPushButton* doneButton() const { return m_done; }

    /// Where the panel goes for a box at `boxOrigin` of `boxWidth` points on a canvas of `canvasSize`.
    static QRect placement(QPointF boxOrigin, double boxWidth, QSize canvasSize);

signals:
    void textChanged();
    void finished(bool commit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_field;
    QPushButton* m_done;
};

} // namespace Ferrowind
