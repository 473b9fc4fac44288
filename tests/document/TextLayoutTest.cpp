/*
 * Tests the text helpers behind annotation drawing. These cover font lookup by Helvetica names,
 * measuring and hit testing on a single line, wrapped height and drawing, and the padded height of
 * a text style. Wrapped drawing is compared pixel for pixel with an image drawn by Qt's
 * QTextLayout using the same font and wrap mode, so any difference in line breaks or placement
 * shows up. Drawn sizes are expected in pixels, independent of the image's resolution.
 */
#include <document/AnnotationText.h>
#include <document/TextLayout.h>
#include <document/TextStyle.h>

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <optional>

namespace Ferrowind {
namespace {

bool isHelveticaCompatible(const QString& family) {
    // Faces drawn to Helvetica's metrics; fontconfig substitutes one of them for the name.
    for (const char* compatible :
         {"Nimbus Sans", "TeX Gyre Heros", "Liberation Sans", "Arimo", "Helvetica"}) {
        // Matching by prefix accepts any family name that begins with one of the listed faces.
        if (family.startsWith(QLatin1String(compatible))) {
            return true;
        }
    }
    return false;
}

TEST(TextLayout, HelveticaNamesResolveToAMetricCompatibleInstalledFace) {
    const struct Case {
        const char* name;
        bool bold;
    } cases[] = {{"Helvetica", false}, {"Helvetica-Bold", true}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The -Bold name must resolve to a bold face; QFontInfo reports the face actually matched,
        // not the one requested.
        QFont font = fontNamed(QString::fromLatin1(testCase.name));
        font.setPointSizeF(12);
        const QFontInfo info(font);
        EXPECT_TRUE(isHelveticaCompatible(info.family())) << info.family().toStdString();
        EXPECT_EQ(info.bold(), testCase.bold);
    }
}

TEST(TextLayout, LineBoundsScaleWithTheSize) {
    const LineBounds small = lineBounds(annotationText(QStringLiteral("Step 12"), 20, Qt::black));
    const LineBounds large = lineBounds(annotationText(QStringLiteral("Step 12"), 40, Qt::black));
    EXPECT_GT(small.width, 0);
    // Width must double with size within 2 percent, and ascent plus descent within 2 pixels.
    EXPECT_NEAR(large.width, 2 * small.width, 0.02 * large.width);
    EXPECT_NEAR(large.ascent + large.descent, 2 * (small.ascent + small.descent), 2);
    // An empty string measures zero width.
    EXPECT_EQ(lineBounds(annotationText(QString(), 20, Qt::black)).width, 0);
}

TEST(TextLayout, OffsetsAndIndicesInALineAgree) {
    const StyledText text = annotationText(QStringLiteral("Hello world"), 30, Qt::black);
    // lineOffset maps an index to an x offset and lineIndexNearest maps back. One pixel past the
    // start of the w at index 6 still maps to 6, and offsets beyond either end clamp to 0 or the
    // text length.
    EXPECT_EQ(lineOffset(text, 0), 0);
    EXPECT_NEAR(lineOffset(text, text.text.size()), lineBounds(text).width, 0.5);
    const double offsetOfW = lineOffset(text, 6);
    EXPECT_GT(offsetOfW, lineOffset(text, 5));
    EXPECT_EQ(lineIndexNearest(text, offsetOfW + 1), 6);
    EXPECT_EQ(lineIndexNearest(text, -50), 0);
    EXPECT_EQ(lineIndexNearest(text, 1e6), text.text.size());
}

TEST(TextLayout, WrappedHeightGrowsWithLinesAndKeepsTypedLineBreaks) {
    const StyledText oneLine = annotationText(QStringLiteral("Short"), 22, Qt::black);
    const StyledText twoLines = annotationText(QStringLiteral("Short\nShort"), 22, Qt::black);
    // At width 500 "Short" fits on one line, so this is one line's height, at least the 22-pixel
    // size.
    const double lineHeight = wrappedTextHeight(oneLine, 500);
    EXPECT_GE(lineHeight, 22);
    // A typed line break adds exactly one more line height, within 0.01.
    EXPECT_NEAR(wrappedTextHeight(twoLines, 500), 2 * lineHeight, 0.01);
    const StyledText sentence = annotationText(QStringLiteral("several words that must wrap"), 22, Qt::black);
    // At width 80 the sentence needs more than two lines.
    EXPECT_GT(wrappedTextHeight(sentence, 80), 2 * lineHeight);
}

/// The text drawn by Qt's own word-or-anywhere wrapping, line below line, as the reference for wrapping.
QImage drawnByQtWrapping(const StyledText& text, const QRectF& frame, QSize imageSize) {
    QImage image(imageSize, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    QString lines = text.text;
    // Each newline is replaced by QChar::LineSeparator so that QTextLayout starts a new line
    // there.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // The image is passed as the paint device so the layout uses the image's metrics.
    QTextLayout layout(lines, fontForDevice(text, image), &image);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double top = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(frame.width());
        // Lines are stacked by their full height including leading, from 0 relative to the frame's
        // top-left given to draw.
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();
    QPainter painter(&image);
    // Anything the reference would draw outside the frame is clipped away.
    painter.setClipRect(frame);
    painter.setPen(text.color);
    layout.draw(&painter, frame.topLeft());
    return image;
}

QString licenseText() {
    QFile file(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    // Reads at most 2500 bytes of a system licence file as prose with line breaks; if the file
    // cannot be opened the case runs on an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(2500)) : QString();
}

TEST(TextLayout, LongUnbrokenWordsWrapWhereQtWrapsThem) {
    // Repeated words much wider than any box force breaks inside a word.
    const QString word = QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis").repeated(12);
    const QString path = QStringLiteral("/usr/share/doc/some-package/examples/").repeated(4);
    const struct Case {
        const char* name;
        QString text;
    } texts[] = {
        {"a long word between words",
         QStringLiteral("see ") + word + QStringLiteral(" and then a few words")},
        {"a long word alone", word},
        {"narrow letters",
         QString(300, QLatin1Char('i')) + QStringLiteral(" ii ") + QString(90, QLatin1Char('l'))},
        {"a long path", QStringLiteral("open ") + path + QStringLiteral(" now")},
        {"real prose with line breaks", licenseText()},
    };
    const struct Box {
        double width;
        double size;
    } boxes[] = {{40, 10}, {60, 22}, {150, 22}, {600, 60}};
    for (const Case& testCase : texts) {
        for (const Box& box : boxes) {
            SCOPED_TRACE(testing::Message()
                         << testCase.name << ", width " << box.width << ", size " << box.size);
            const StyledText text = annotationText(testCase.text, box.size, Qt::black);
            const double height = wrappedTextHeight(text, box.width);
            // The frame uses the computed wrapped height. The 10-pixel margin around it lets the
            // comparison catch ink the code under test puts outside the frame, which the reference
            // clips.
            const QRectF frame(10, 10, box.width, height);
            const QSize imageSize(int(box.width) + 20, int(height) + 20);
            QImage drawn(imageSize, QImage::Format_RGBA8888_Premultiplied);
            drawn.fill(Qt::white);
            QPainter painter(&drawn);
            drawWrappedText(painter, text, frame);
            painter.end();
            // QImage equality requires every pixel to match.
            EXPECT_TRUE(drawn == drawnByQtWrapping(text, frame, imageSize));
        }
    }
}

TEST(TextStyle, FittedHeightCoversTheTextAndThePadding) {
    const struct Case {
        const char* name;
        TextStyle style;
        QString value;
        double width;
    } cases[] = {
        {"padded",
         {AnnotationColor::white, 22, TextBackground::accent, TextPreset::label},
         QStringLiteral("One"),
         300},
        {"no background, no padding",
         {AnnotationColor::black, 22, TextBackground::none, TextPreset::label},
         QStringLiteral("One"),
         300},
        {"empty value as a blank",
         {AnnotationColor::white, 22, TextBackground::dark, TextPreset::note},
         QString(),
         300},
        {"size clamped up",
         {AnnotationColor::white, 2, TextBackground::light, TextPreset::callout},
         QStringLiteral("x"),
         300},
        {"narrower than the padding",
         {AnnotationColor::white, 40, TextBackground::dark, TextPreset::note},
         QStringLiteral("x"),
         5},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // drawnSize can differ from the stored size, as the case with size 2 shows.
        const double size = testCase.style.drawnSize();
        const double padding2 = 2 * testCase.style.padding();
        const StyledText text =
            annotationText(testCase.value.isEmpty() ? QStringLiteral(" ") : testCase.value, size, Qt::white);
        // The expected height wraps the text in the width less padding on both sides, but at least
        // 1 pixel wide. It takes at least the drawn size, adds both paddings and rounds up. An
        // empty value is measured as one space, so an empty box keeps one line's height.
        const double expected = std::ceil(
            std::max(wrappedTextHeight(text, std::max(testCase.width - padding2, 1.0)), size) + padding2);
        EXPECT_EQ(testCase.style.fittedHeight(testCase.value, testCase.width), expected);
    }
    // With no background there is no padding; a dark background adds 6.
    EXPECT_EQ((TextStyle{AnnotationColor::black, 22, TextBackground::none, TextPreset::label}.padding()), 0);
    EXPECT_DOUBLE_EQ(
        (TextStyle{AnnotationColor::black, 22, TextBackground::dark, TextPreset::label}.padding()), 6);
}

/// The smallest rectangle holding every dark pixel.
QRect inkBounds(const QImage& image) {
    // A null QRect united with a pixel gives that pixel, so an image without dark pixels yields a
    // null rectangle.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(image.pixel(x, y)) < 128) {
                bounds = bounds.united(QRect(x, y, 1, 1));
            }
        }
    }
    return bounds;
}

TEST(TextLayout, DrawnTextHasTheSameSizeOnDevicesOfAnyResolution) {
    const QRectF frame(20, 20, 160, 80);
    std::optional<QRect> firstInk;
    // The second resolution is twice the first, yet the ink must come out identical.
    for (const int dotsPerMeter : {3780, 7559}) {
        SCOPED_TRACE(dotsPerMeter);
        QImage image(200, 120, QImage::Format_RGBA8888_Premultiplied);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        QPainter painter(&image);
        drawWrappedText(painter, annotationText(QStringLiteral("HHH HHH"), 22, Qt::black), frame);
        painter.end();
        const QRect ink = inkBounds(image);
        EXPECT_TRUE(frame.contains(QRectF(ink))) << "top-aligned inside the frame";
        // A capital H has no descender, so the ink height is the cap height.
        EXPECT_NEAR(ink.height(), 22 * 0.72, 2) << "cap height of a 22-pixel font";
        if (firstInk) {
            // Each resolution after the first must give exactly the first one's ink rectangle.
            EXPECT_EQ(ink, *firstInk);
        }
        firstInk = ink;
    }
}

} // namespace
} // namespace Ferrowind
