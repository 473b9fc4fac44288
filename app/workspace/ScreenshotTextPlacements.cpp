/*
 * Turns recognised lines into placements whose characters can be hit-tested and highlighted in
 * image pixels. It answers caret lookups, word and whole ranges, selected text and highlight
 * rectangles. Placement::make typesets a line once, without wrapping, and records its natural
 * width. typesetX and caretX then scale linearly between typeset units and the line's bounds. The
 * constructor keeps only the lines make accepts, so placement indices can differ from line
 * indices, and m_placementOfLine maps one to the other. Positions compare by placement, then by
 * offset, so a range between two positions runs through the placements in the order of the lines
 * vector.
 */
#include "ScreenshotTextPlacements.h"

#include <QFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

/// The pointer must lie on a line or within this share of its height around it to hit it.
constexpr double lineReach = 0.18;
/// Horizontal distance counts this much of vertical distance when choosing the nearest line.
constexpr double horizontalWeight = 0.2;

/// The font the lines are typeset in: only the proportions of its characters matter. Without shaping, no
/// ligature joins two characters, so every offset has a caret of its own.
const QFont& typesettingFont() {
    // Built once, on first use; the language initialises a function-local static exactly once.
    static const QFont font = [] {
        QFont typesetting(QStringLiteral("Helvetica"));
        typesetting.setPointSizeF(12);
        typesetting.setStyleStrategy(QFont::PreferNoShaping);
        return typesetting;
    }();
    return font;
}

/// The distance from `value` to the interval [low, high]; 0 inside it.
double distanceOutside(double value, double low, double high) {
    // For [10, 20]: 5 gives 5, 25 gives 5, and 15 gives 0.
    return value < low ? low - value : (value > high ? value - high : 0.0);
}

/// The composed character around `offset`, so that a mark is never parted from its letter.
std::pair<qsizetype, qsizetype> characterAround(const QString& text, qsizetype offset) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(offset);
    // An offset inside a composed character steps back to that character's start.
    const qsizetype start = characters.isAtBoundary() ? offset : characters.toPreviousBoundary();
    characters.setPosition(start);
    const qsizetype end = characters.toNextBoundary();
    // toNextBoundary gives -1 when there is no next boundary, which is taken as the end of the
    // text.
    return {start, end < 0 ? text.size() : end};
}

} // namespace

ScreenshotTextPlacements::Placement::Placement(QString text, QRectF bounds,
                                               std::shared_ptr<QTextLayout> layout, double width)
    : m_text(std::move(text)), m_bounds(bounds), m_layout(std::move(layout)), m_width(width) {}

std::optional<ScreenshotTextPlacements::Placement>
ScreenshotTextPlacements::Placement::make(const ScreenshotText::Line& line) {
    if (line.value.isEmpty() || line.bounds.isEmpty()) {
        return std::nullopt;
    }
    // QTextLayout cannot be copied, so the shared pointer lets a Placement be copied and moved
    // into the vector; copies share one layout.
    auto layout = std::make_shared<QTextLayout>(line.value, typesettingFont());
    QTextOption oneLine;
    oneLine.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(oneLine);
    layout->beginLayout();
    QTextLine typeset = layout->createLine();
    // A width far beyond any real line, so nothing breaks; naturalTextWidth then measures the text
    // alone.
    typeset.setLineWidth(1e6);
    layout->endLayout();
    const double width = typeset.naturalTextWidth();
    // The width is a divisor in caretX, so zero is refused; the negated test also refuses NaN.
    if (!(width > 0)) {
        return std::nullopt;
    }
    return Placement(line.value, line.bounds, std::move(layout), width);
}

double ScreenshotTextPlacements::Placement::typesetX(double imageX) const {
    // With bounds left 100 and width 200 and a typeset width of 50, image x 150 gives (150 − 100)
    // × 50 / 200 = 12.5.
    return (imageX - m_bounds.left()) * m_width / m_bounds.width();
}

double ScreenshotTextPlacements::Placement::caretX(qsizetype offset) const {
    const double typeset = m_layout->lineAt(0).cursorToX(static_cast<int>(offset));
    // The inverse of typesetX: typeset 12.5 with the same numbers gives 100 + 12.5 × 200 / 50 =
    // 150.
    return m_bounds.left() + typeset * m_bounds.width() / m_width;
}

qsizetype ScreenshotTextPlacements::Placement::offset(double x, bool selectingWord) const {
    const QTextLine typeset = m_layout->lineAt(0);
    const double t = typesetX(x);
    if (selectingWord) {
        // CursorOnCharacter picks the character the point is over rather than the nearest edge;
        // clamping keeps a result past either end inside the text.
        const qsizetype under =
            std::clamp<qsizetype>(typeset.xToCursor(t, QTextLine::CursorOnCharacter), 0, m_text.size());
        // A point past the last character gives the text's length, which wordAround pulls back
        // onto the last character.
        return under >= m_text.size() ? m_text.size() : characterAround(m_text, under).first;
    }
    // The nearest caret; carets lie only between whole composed characters.
    return std::clamp<qsizetype>(typeset.xToCursor(t, QTextLine::CursorBetweenCharacters), 0, m_text.size());
}

QRectF ScreenshotTextPlacements::Placement::rangeRect(qsizetype start, qsizetype end) const {
    const double x0 = caretX(start);
    const double x1 = caretX(end);
    // min and abs keep the width non-negative even where a later offset lies left of an earlier
    // one.
    return QRectF(std::min(x0, x1), m_bounds.top(), std::abs(x1 - x0), m_bounds.height());
}

std::pair<qsizetype, qsizetype> ScreenshotTextPlacements::Placement::wordAround(qsizetype offset) const {
    // make refuses empty text, so the upper bound is at least 0; an offset at the very end falls
    // on the last character, so the word before the end is taken.
    const qsizetype at = std::clamp<qsizetype>(offset, 0, m_text.size() - 1);
    const auto [characterStart, characterEnd] = characterAround(m_text, at);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, m_text);
    words.setPosition(characterStart);
    // The word boundary at or before the character's start.
    const qsizetype start = words.isAtBoundary() ? characterStart : words.toPreviousBoundary();
    words.setPosition(start);
    // Only a word is taken whole; a space or a punctuation mark is taken alone.
    if (!words.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)) {
        return {characterStart, characterEnd};
    }
    // The next word boundary ends the word; -1 means the end of the text.
    const qsizetype end = words.toNextBoundary();
    return {start, end < 0 ? m_text.size() : end};
}

ScreenshotTextPlacements::ScreenshotTextPlacements(const std::vector<ScreenshotText::Line>& lines) {
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (auto placement = Placement::make(lines[index])) {
            m_placementOfLine[static_cast<qsizetype>(index)] = static_cast<int>(m_placements.size());
            m_placements.push_back(std::move(*placement));
        }
    }
}

std::optional<int> ScreenshotTextPlacements::placementOfLine(qsizetype line) const {
    const auto found = m_placementOfLine.find(line);
    return found == m_placementOfLine.end() ? std::nullopt : std::optional(found->second);
}

std::optional<ScreenshotTextPlacements::Position>
ScreenshotTextPlacements::position(QPointF point, bool allowOutsideText, bool selectingWord) const {
    std::optional<int> nearest;
    double nearestScore = 0;
    // Every placement is scored and the lowest wins; a point inside a line's bounds scores 0.
    for (int index = 0; index < static_cast<int>(m_placements.size()); ++index) {
        const QRectF& bounds = m_placements[static_cast<std::size_t>(index)].bounds();
        const double dx = distanceOutside(point.x(), bounds.left(), bounds.right());
        const double dy = distanceOutside(point.y(), bounds.top(), bounds.bottom());
        const double reach = lineReach * bounds.height();
        if (!allowOutsideText && (dx > reach || dy > reach)) {
            continue;
        }
        const double score = std::hypot(horizontalWeight * dx, dy);
        // A strict comparison keeps the earlier placement on a tie.
        if (!nearest || score < nearestScore) {
            nearest = index;
            nearestScore = score;
        }
    }
    if (!nearest) {
        return std::nullopt;
    }
    // Only x decides the offset; how far the point is above or below the chosen line plays no
    // part.
    return Position{*nearest,
                    m_placements[static_cast<std::size_t>(*nearest)].offset(point.x(), selectingWord)};
}

std::pair<ScreenshotTextPlacements::Position, ScreenshotTextPlacements::Position>
ScreenshotTextPlacements::wordRange(Position position) const {
    // position.placement must be a valid index, as position() and wholeRange() give it.
    const auto [start, end] =
        m_placements[static_cast<std::size_t>(position.placement)].wordAround(position.offset);
    return {Position{position.placement, start}, Position{position.placement, end}};
}

std::optional<std::pair<ScreenshotTextPlacements::Position, ScreenshotTextPlacements::Position>>
ScreenshotTextPlacements::wholeRange() const {
    if (m_placements.empty()) {
        return std::nullopt;
    }
    const int last = static_cast<int>(m_placements.size()) - 1;
    // Ends after the last placement's last character, so text() of this range yields every line.
    return std::pair{Position{0, 0}, Position{last, m_placements.back().text().size()}};
}

QString ScreenshotTextPlacements::text(Position start, Position end) const {
    QStringList pieces;
    // The first placement is taken from start.offset, the last up to end.offset, and any in
    // between whole; on a single placement both limits apply.
    for (int index = start.placement; index <= end.placement; ++index) {
        const QString& text = m_placements[static_cast<std::size_t>(index)].text();
        const qsizetype from = index == start.placement ? start.offset : 0;
        const qsizetype to = index == end.placement ? end.offset : text.size();
        pieces.append(text.mid(from, to - from));
    }
    // Selecting from {0, 1} to {1, 1} over "ab" and "cd" gives "b\ncd" cut to "b\nc".
    return pieces.join(QLatin1Char('\n'));
}

std::vector<QRectF> ScreenshotTextPlacements::rangeRects(Position start, Position end) const {
    std::vector<QRectF> rects;
    for (int index = start.placement; index <= end.placement; ++index) {
        const Placement& placement = m_placements[static_cast<std::size_t>(index)];
        // Same limits as text(), giving one rectangle per placement from start to end.
        rects.push_back(placement.rangeRect(index == start.placement ? start.offset : 0,
                                            index == end.placement ? end.offset : placement.text().size()));
    }
    return rects;
}

std::vector<QRectF> ScreenshotTextPlacements::matchRects(const ScreenshotTextMatch& match) const {
    std::vector<QRectF> rects;
    for (const ScreenshotTextMatch::Fragment& fragment : match.fragments) {
        const std::optional<int> index = placementOfLine(fragment.line);
        if (!index) {
            continue;
        }
        const Placement& placement = m_placements[static_cast<std::size_t>(*index)];
        // A fragment whose line has no placement was skipped above; this test drops one that runs
        // past its line's text.
        if (fragment.start + fragment.length <= placement.text().size()) {
            rects.push_back(placement.rangeRect(fragment.start, fragment.start + fragment.length));
        }
    }
    return rects;
}

QRectF ScreenshotTextPlacements::matchBounds(qsizetype start, qsizetype length,
                                             const ScreenshotText::Line& line) {
    // Typesets the line afresh, so it needs no ScreenshotTextPlacements; a line make refuses falls
    // back to its bounds.
    const std::optional<Placement> placement = Placement::make(line);
    if (!placement || start < 0 || start + length > placement->text().size()) {
        return line.bounds;
    }
    return placement->rangeRect(start, start + length);
}

} // namespace Ferrowind
