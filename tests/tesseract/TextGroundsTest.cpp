#include <platform/tesseract/TextGrounds.h>

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

/// A light window with, on it, a dark panel, a saturated orange card, a small square swatch and a small
/// badge; a thin bar of "text" in each place: dark on the window, light on the panel, white on the card and
/// on the badge.
QImage windowImage(int scale) {
    QImage image(300 * scale, 200 * scale, QImage::Format_RGB32);
    image.fill(QColor("#f4ecd8"));
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.fillRect(QRect(20, 20, 120, 2), QColor("#5b4636"));
    painter.fillRect(QRect(20, 60, 120, 60), QColor("#1e1e1e"));
    painter.fillRect(QRect(30, 80, 90, 2), QColor("#d4d4d4"));
    painter.fillRect(QRect(160, 60, 120, 60), QColor("#fb8c00"));
    painter.fillRect(QRect(170, 80, 90, 2), QColor(Qt::white));
    painter.fillRect(QRect(20, 150, 16, 16), QColor("#1e88e5"));
    painter.fillRect(QRect(200, 150, 40, 14), QColor("#d81b60"));
    painter.fillRect(QRect(205, 156, 30, 2), QColor(Qt::white));
    return image;
}

TEST(TextGroundsTest, EveryTextBecomesDarkOnWhite) {
    struct Case {
        const char* name;
        QPoint point;
        int atMost;
        int atLeast;
    };
    const Case cases[] = {
        {"window ground", {5, 5}, 255, 255},
        {"dark text on the window stays dark", {60, 20}, 20, 0},
        {"dark panel becomes white", {100, 100}, 255, 255},
        {"light text on the panel becomes dark", {60, 80}, 20, 0},
        {"orange card becomes white", {220, 110}, 255, 255},
        {"white text on the card becomes dark", {200, 80}, 20, 0},
        {"a swatch vanishes", {28, 158}, 255, 255},
        {"the rim of a swatch vanishes with it", {36, 158}, 255, 255},
        {"white text on a badge smaller than a ground becomes dark", {220, 156}, 20, 0},
    };
    for (const int scale : {1, 2}) {
        const QImage result = TextGrounds::darkOnLight(windowImage(scale), scale);
        ASSERT_EQ(result.format(), QImage::Format_Grayscale8);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << scale << "x");
            const int value = qGray(result.pixel(c.point * scale));
            EXPECT_LE(value, c.atMost);
            EXPECT_GE(value, c.atLeast);
        }
    }
}

TEST(TextGroundsTest, ACropOfOneWordOnACardIsStillDarkOnWhite) {
    QImage crop(40, 14, QImage::Format_RGB32);
    crop.fill(QColor("#43a047"));
    QPainter(&crop).fillRect(QRect(5, 6, 30, 2), QColor(Qt::white));
    const QImage result = TextGrounds::darkOnLight(crop, 1);
    EXPECT_EQ(qGray(result.pixel(2, 2)), 255);
    EXPECT_LE(qGray(result.pixel(20, 6)), 20);
}

/// Tiles and cards drawn at fractional positions with rounded corners have blended outlines: neither the
/// outline nor the corners are ink, and text on the tile is measured against the strongest ink of the text,
/// not of the outline.
TEST(TextGroundsTest, TheBlendedEdgeBetweenTwoGroundsIsNoInk) {
    struct Case {
        const char* name;
        QColor page, tile, text;
    };
    const Case cases[] = {
        {"yellow tile on a black terminal", QColor("#0c0c0c"), QColor("#ffff00"), QColor("#202020")},
        {"red card on a white page", QColor("#ffffff"), QColor("#e53935"), QColor(Qt::white)},
        {"light panel on a sepia page", QColor("#f4ecd8"), QColor("#e8dcc0"), QColor("#5b4636")},
    };
    for (const int scale : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << scale << "x");
            QImage image(200 * scale, 100 * scale, QImage::Format_RGB32);
            image.fill(c.page);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale, scale);
            QPainterPath tile;
            tile.addRoundedRect(QRectF(20.4, 20.6, 150.3, 50.5), 8, 8);
            painter.fillPath(tile, c.tile);
            painter.fillRect(QRect(40, 44, 100, 2), c.text);
            painter.end();
            const QImage result = TextGrounds::darkOnLight(image, scale);
            int darkestOutline = 255;
            for (int x = 30 * scale; x < 160 * scale; ++x) {
                darkestOutline = std::min(
                    {darkestOutline, qGray(result.pixel(x, 20 * scale)), qGray(result.pixel(x, 71 * scale))});
            }
            for (int y = 20 * scale; y < 30 * scale; ++y) {
                for (int x = 20 * scale; x < 30 * scale; ++x) {
                    darkestOutline = std::min(darkestOutline, qGray(result.pixel(x, y)));
                }
            }
            EXPECT_GE(darkestOutline, 230);
            EXPECT_LE(qGray(result.pixel(90 * scale, 44 * scale)), 20);
        }
    }
}

} // namespace
} // namespace Ferrowind
