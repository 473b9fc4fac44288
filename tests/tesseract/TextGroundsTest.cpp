#include <platform/tesseract/TextGrounds.h>

#include <QPainter>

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

} // namespace
} // namespace Ferrowind
