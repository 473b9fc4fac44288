#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Ferrowind::Testing {

/// How a screenshot of text looks. Drawing text needs a QGuiApplication (the offscreen platform will do).
struct TextScreenshotStyle {
    bool dark = false;
    /// The device pixel ratio of the capture: 2 draws everything twice as large.
    int scale = 1;
    /// Font size in pixels at 1×.
    int pixelSize = 14;
    QString family = QStringLiteral("DejaVu Sans");
};

/// A rendered screenshot and the text it shows, one entry per line in reading order.
struct TextScreenshot {
    QImage image;
    QStringList lines;
    /// Where each shown line was drawn, in pixels of the image (its advance and the font's line height).
    std::vector<QRect> bounds;
};

/// `lines` drawn one under the other from the top left, like a window's text; blank entries leave a blank
/// line and are not part of the shown text. The image's device pixel ratio is the style's scale.
TextScreenshot renderTextScreenshot(const QStringList& lines, const TextScreenshotStyle& style, int width);

/// A long page of paragraphs like a web page or a document: headings, prose in English and Swedish, digit
/// runs, dates and colour codes, and a dark block. The same seed always gives the same page.
TextScreenshot renderTextPage(QSize size, uint32_t seed);

/// Edit distance between the two texts, in Unicode scalars, divided by the length of `expected`.
double characterErrorRate(const QString& expected, const QString& recognised);

/// `lines` with blank entries dropped, each trimmed and its inner runs of whitespace made one space,
/// joined by newlines: the form in which recognised and expected text are compared.
QString comparableText(const QStringList& lines);

} // namespace Ferrowind::Testing
