#pragma once

#include "ScreenshotTextPlacements.h"

#include <QSize>
#include <QWidget>

#include <optional>
#include <vector>

namespace Ferrowind {

/// The text layer over the shown image: the recognised lines behave like text in a document. The pointer
/// becomes an I-beam over a line; dragging selects characters across lines, a double click a word; Ctrl+C,
/// Ctrl+A and the context menu copy and select. It marks the line being reviewed and the current find match.
/// A press beside the text (or with Alt held) drags the image out instead. It knows nothing of the capture:
/// it gets lines and the image's size and tells the selected text.
class ScreenshotTextSelectionView final : public QWidget {
    Q_OBJECT

public:
    explicit ScreenshotTextSelectionView(QWidget* parent = nullptr);

    /// Lays out `lines` over an image of `imageSize` pixels; any change drops the selection without a report.
    void configure(const std::vector<ScreenshotText::Line>& lines, QSize imageSize);
    void setFindMatch(const std::optional<ScreenshotTextMatch>& match);
    void setReviewedLine(const std::optional<int>& line);

    const std::optional<QString>& selectedText() const { return m_selectedText; }
    void selectAll();
    /// Puts the selected text on the clipboard as plain text.
    void copy();

    /// The view point of an image point, and back.
    QPointF toView(QPointF image) const;
    QPointF toImage(QPointF view) const;

signals:
    /// The selection's text, or none; not told while a drag is under way, but when it ends.
    void selectionChanged(const std::optional<QString>& text);
    /// The pointer left a press beside the text far enough to drag the image out.
    void imageDragRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    using Position = ScreenshotTextPlacements::Position;

    std::optional<Position> positionAt(QPointF viewPoint, bool allowOutsideText, bool selectingWord) const;
    std::optional<std::pair<Position, Position>> selectedRange() const;
    void selectWord(Position position);
    /// Recomputes the selected text; tells it when `notify` is set and it changed.
    void updateSelectedText(bool notify);
    void press(QMouseEvent* event, bool selectingWord);
    void fill(QPainter& painter, const QRectF& imageRect, const QColor& colour) const;
    void updateCursor(QPointF viewPoint);
    /// Keeps the pointer's place in view while a selection is dragged past the edge.
    void autoScroll(QPointF viewPoint);

    ScreenshotTextPlacements m_placements;
    std::vector<ScreenshotText::Line> m_lines;
    QSize m_imageSize;
    std::optional<Position> m_anchor;
    std::optional<Position> m_focus;
    std::optional<QString> m_selectedText;
    std::optional<QPointF> m_dragStart;
    std::optional<ScreenshotTextMatch> m_findMatch;
    std::optional<int> m_reviewedLine;
};

} // namespace Ferrowind
