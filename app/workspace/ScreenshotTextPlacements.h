#pragma once

#include <text/ScreenshotTextLine.h>
#include <text/ScreenshotTextMatch.h>

#include <QPointF>
#include <QRectF>
#include <QString>

#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTextLayout;

namespace Ferrowind {

/// The recognised lines laid out so that their characters can be selected where they are seen. Each line's
/// text is typeset once in one font and its characters spread proportionally across the line's recognised
/// bounds, so every character has its own edges in image pixels. All coordinates are image pixels.
class ScreenshotTextPlacements {
public:
    /// A caret between two characters: the placement (not the line) and a UTF-16 offset into its text.
    struct Position {
        int placement = 0;
        qsizetype offset = 0;
        auto operator<=>(const Position&) const = default;
    };

    /// One selectable line.
    class Placement {
    public:
        /// None for a line with no text, no bounds or no typeset width.
        static std::optional<Placement> make(const ScreenshotText::Line& line);

        const QString& text() const { return m_text; }
        const QRectF& bounds() const { return m_bounds; }
        /// The offset of the character edge nearest to `x`; with `selectingWord`, the start of the character
        /// under `x`, for finding the word there.
        qsizetype offset(double x, bool selectingWord) const;
        /// The image x of the caret at `offset`.
        double caretX(qsizetype offset) const;
        /// The rectangle covering the characters from `start` to `end`, over the line's whole height.
        QRectF rangeRect(qsizetype start, qsizetype end) const;
        /// The offsets of the word, space or punctuation mark around `offset`.
        std::pair<qsizetype, qsizetype> wordAround(qsizetype offset) const;

    private:
        Placement(QString text, QRectF bounds, std::shared_ptr<QTextLayout> layout, double width);
        double typesetX(double imageX) const;

        QString m_text;
        QRectF m_bounds;
        std::shared_ptr<QTextLayout> m_layout;
        double m_width = 0;
    };

    ScreenshotTextPlacements() = default;
    explicit ScreenshotTextPlacements(const std::vector<ScreenshotText::Line>& lines);

    const std::vector<Placement>& placements() const { return m_placements; }
    bool isEmpty() const { return m_placements.empty(); }
    /// The placement of line `line`, when it has one.
    std::optional<int> placementOfLine(qsizetype line) const;

    /// The caret for a point: on a line or within 18 % of its height around it, or with `allowOutsideText`
    /// the nearest line, where horizontal distance counts a fifth as much as vertical distance.
    std::optional<Position> position(QPointF point, bool allowOutsideText, bool selectingWord) const;
    /// The word around `position`, as a range within its placement.
    std::pair<Position, Position> wordRange(Position position) const;
    /// The range from the first to the last placement.
    std::optional<std::pair<Position, Position>> wholeRange() const;
    /// The text between two positions, `start` before `end`: the pieces of each placement joined by line
    /// breaks.
    QString text(Position start, Position end) const;
    /// The rectangles covering the characters between two positions, one per placement.
    std::vector<QRectF> rangeRects(Position start, Position end) const;
    /// The rectangles of a find match's pieces; a piece beyond its line's text is left out.
    std::vector<QRectF> matchRects(const ScreenshotTextMatch& match) const;

    /// Where the characters `start`..`start + length` of `line` are, for revealing a match: the line's
    /// bounds when it cannot be typeset or the range runs past its text.
    static QRectF matchBounds(qsizetype start, qsizetype length, const ScreenshotText::Line& line);

private:
    std::vector<Placement> m_placements;
    std::map<qsizetype, int> m_placementOfLine;
};

} // namespace Ferrowind
