#include <text/ScreenshotTextCorrections.h>

#include <QPainter>

#include <gtest/gtest.h>

namespace Ferrowind::ScreenshotText {
namespace {

/// Glyphs drawn as rectangles of ink in a 10 × 16 box at (10, 4) on a light ground.
enum class Glyph { capitalL, footedL, plainStem };

QImage glyphImage(Glyph glyph) {
    QImage image(40, 24, QImage::Format_RGB32);
    image.fill(QColor("#f4ecd8"));
    QPainter painter(&image);
    const QColor ink("#5b4636");
    switch (glyph) {
    case Glyph::capitalL: // stem at the left edge, foot to the right
        painter.fillRect(QRect(10, 4, 2, 16), ink);
        painter.fillRect(QRect(10, 18, 10, 2), ink);
        break;
    case Glyph::footedL: // flag to the left at the top, stem in the middle, foot to the right
        painter.fillRect(QRect(10, 4, 6, 2), ink);
        painter.fillRect(QRect(14, 4, 2, 16), ink);
        painter.fillRect(QRect(14, 18, 6, 2), ink);
        break;
    case Glyph::plainStem: // a bare stem in a box as wide as a letter
        painter.fillRect(QRect(14, 4, 2, 16), ink);
        break;
    }
    return image;
}

TEST(ScreenshotTextLetterLTest, AnLReadBeforeLowerCaseIsKeptOnlyWhereItsStemIsItsLeftEdge) {
    struct Case {
        const char* name;
        Glyph glyph;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"a capital L stays", Glyph::capitalL, "Lists", "Lists"},
        {"an l with flag and foot", Glyph::footedL, "Libcob4", "libcob4"},
        {"an l that is a bare stem", Glyph::plainStem, "Libz", "libz"},
        {"an L before a capital is no l's", Glyph::footedL, "LIB", "LIB"},
        {"an L alone is no l's", Glyph::footedL, "L", "L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextObservation candidate{c.text, 0.9f, QRectF(10, 4, 40, 16), {{0, 1, QRectF(10, 4, 10, 16)}}};
        EXPECT_EQ(restoringLowercaseL(candidate, glyphImage(c.glyph)), QString(c.expected));
    }
}

TEST(ScreenshotTextLetterLTest, AGlyphAtTheEdgeOfTheTileIsLeftAsRead) {
    const TextObservation candidate{"Libz", 0.9f, QRectF(0, 4, 40, 16), {{0, 1, QRectF(0, 4, 10, 16)}}};
    EXPECT_EQ(restoringLowercaseL(candidate, glyphImage(Glyph::footedL)), QString("Libz"));
}

} // namespace
} // namespace Ferrowind::ScreenshotText
