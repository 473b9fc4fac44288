#include "TextLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace Ferrowind {

namespace {

const QString boldSuffix = QStringLiteral("-Bold");

/// Measurements need a paint device; any will do because fonts are sized for the device they use.
const QPaintDevice& measuringDevice() {
    static const QImage device(1, 1, QImage::Format_RGBA8888_Premultiplied);
    return device;
}

/// QTextLayout breaks lines only at Unicode line separators, not at the newlines users type.
QString withLineSeparators(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

/// The UTF-16 positions after which a line may end, in order, the text's end included.
std::vector<qsizetype> breakOpportunities(const QString& text) {
    std::vector<qsizetype> positions;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype position = finder.toNextBoundary(); position >= 0; position = finder.toNextBoundary()) {
        positions.push_back(position);
    }
    return positions;
}

/// More characters than any line of `width` holds: Latin glyphs are at least a fifth of the font's size
/// wide; counting a tenth, plus a margin, leaves room for narrower marks.
qsizetype charactersBeyondALine(double width, double pixelSize) {
    constexpr double narrowestGlyph = 0.1;
    constexpr qsizetype margin = 64;
    constexpr double most = 1e9;
    const double characters = width / (std::max(pixelSize, 1.0) * narrowestGlyph);
    return margin + qsizetype(characters < most ? std::max(characters, 0.0) : most);
}

/// Lays the text out in lines of `width`, each placed below the previous one, until a line would start at
/// or below `heightLimit`; calls `visit` for every line and returns the height of the lines laid out.
///
/// Qt ends a line at a word boundary by measuring on to the next boundary, so in one long unbroken word
/// every line measures the rest of the word and the word costs its length squared. A line whose next break
/// opportunity lies beyond what a line can hold breaks anywhere instead: where Qt breaks it after measuring.
double layOutLines(QTextLayout& layout, double width, double pixelSize,
                   double heightLimit = std::numeric_limits<double>::infinity(),
                   const std::function<void(QTextLine&)>& visit = {}) {
    const std::vector<qsizetype> breaks = breakOpportunities(layout.text());
    const qsizetype farBreak = charactersBeyondALine(width, pixelSize);
    auto nextBreak = breaks.begin();
    QTextOption option;
    layout.setCacheEnabled(true);
    double top = 0;
    qsizetype start = 0;
    layout.beginLayout();
    while (top < heightLimit) {
        nextBreak = std::upper_bound(nextBreak, breaks.end(), start);
        const bool breakAnywhere = nextBreak != breaks.end() && *nextBreak - start > farBreak;
        option.setWrapMode(breakAnywhere ? QTextOption::WrapAnywhere
                                         : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0, top));
        top += line.height();
        start = line.textStart() + line.textLength();
        if (visit) {
            visit(line);
        }
    }
    layout.endLayout();
    return top;
}

QTextLine singleLine(QTextLayout& layout) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

} // namespace

QFont fontNamed(const QString& name) {
    QFont font;
    if (name.endsWith(boldSuffix)) {
        font.setFamilies({name.chopped(boldSuffix.size())});
        font.setWeight(QFont::Bold);
    } else {
        font.setFamilies({name});
        font.setWeight(QFont::Normal);
    }
    // Unhinted outlines keep advances proportional to the size, so geometry does not depend on zoom or DPI.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

QFont fontForDevice(const StyledText& text, const QPaintDevice& device) {
    QFont font = text.font;
    font.setPointSizeF(text.pixelSize * 72.0 / device.logicalDpiY());
    return font;
}

LineBounds lineBounds(const StyledText& text) {
    const QFontMetricsF metrics(fontForDevice(text, measuringDevice()), &measuringDevice());
    return {metrics.horizontalAdvance(text.text), metrics.ascent(), metrics.descent()};
}

void drawLine(QPainter& painter, const StyledText& text, QPointF baselineOrigin) {
    painter.save();
    painter.setFont(fontForDevice(text, *painter.device()));
    painter.setPen(text.color);
    painter.drawText(baselineOrigin, text.text);
    painter.restore();
}

double lineOffset(const StyledText& text, int index) {
    QTextLayout layout(text.text, fontForDevice(text, measuringDevice()), &measuringDevice());
    return singleLine(layout).cursorToX(index);
}

int lineIndexNearest(const StyledText& text, double x) {
    QTextLayout layout(text.text, fontForDevice(text, measuringDevice()), &measuringDevice());
    return singleLine(layout).xToCursor(x, QTextLine::CursorBetweenCharacters);
}

double wrappedTextHeight(const StyledText& text, double width) {
    QTextLayout layout(withLineSeparators(text.text), fontForDevice(text, measuringDevice()),
                       &measuringDevice());
    return layOutLines(layout, width, text.pixelSize);
}

void drawWrappedText(QPainter& painter, const StyledText& text, const QRectF& frame) {
    const QPaintDevice& device = *painter.device();
    QTextLayout layout(withLineSeparators(text.text), fontForDevice(text, device), &device);
    // Like a text frame, only lines that fit wholly are shown; a small tolerance absorbs rounding.
    int fittingLines = 0;
    layOutLines(layout, frame.width(), text.pixelSize, frame.height(), [&](QTextLine& line) {
        if (line.y() + line.height() <= frame.height() + 0.01) {
            ++fittingLines;
        }
    });
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.setPen(text.color);
    for (int index = 0; index < fittingLines; ++index) {
        layout.lineAt(index).draw(&painter, frame.topLeft());
    }
    painter.restore();
}

} // namespace Ferrowind
