#include "TextLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <functional>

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

/// Lays the text out in lines of `width`, each placed below the previous one, and calls `visit` for every
/// line with its top; returns the total height.
double layOutLines(QTextLayout& layout, double width, const std::function<void(QTextLine&)>& visit = {}) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double top = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0, top));
        top += line.height();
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
    return layOutLines(layout, width);
}

void drawWrappedText(QPainter& painter, const StyledText& text, const QRectF& frame) {
    const QPaintDevice& device = *painter.device();
    QTextLayout layout(withLineSeparators(text.text), fontForDevice(text, device), &device);
    // Like a text frame, only lines that fit wholly are shown; a small tolerance absorbs rounding.
    int fittingLines = 0;
    layOutLines(layout, frame.width(), [&](QTextLine& line) {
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
