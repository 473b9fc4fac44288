/*
 * Checks that DarkBackgrounds::inverted inverts a dark panel and the light marks inside it, and
 * leaves the light ground and the dark marks on it as they were. A grayscale image is painted,
 * inverted with the default radius, and sampled at chosen points, including pixels just inside and
 * just outside the panel's top and left edges.
 */
#include <platform/tesseract/DarkBackgrounds.h>

#include <QPainter>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

/// White ground with a dark panel in the middle; a bar of light "text" in the panel and of dark "text" above.
QImage panelImage() {
    QImage image(300, 200, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.fillRect(QRect(50, 60, 200, 80), QColor(30, 30, 30));
    painter.fillRect(QRect(70, 70, 120, 2), QColor(220, 220, 220));
    painter.fillRect(QRect(60, 40, 120, 2), QColor(20, 20, 20));
    return image;
}

TEST(DarkBackgroundsTest, InvertsDarkPanelsAndNothingElse) {
    const QImage image = panelImage();
    const QImage result = DarkBackgrounds::inverted(image, DarkBackgrounds::defaultRadius);
    struct Case {
        const char* name;
        QPoint point;
        int value;
    };
    // Inverted pixels read 255 minus the painted grey: the panel's 30 becomes 225 and the light
    // bar's 220 becomes 35. The ground (255) and the dark bar above the panel (20) keep their
    // values. The panel starts at (50, 60), so x 50 and y 60 are inside it, while 49 and 59 are
    // outside.
    const Case cases[] = {
        {"light ground", {10, 10}, 255},
        {"dark text on light ground", {100, 40}, 20},
        {"panel inside", {150, 100}, 225},
        {"light text in the panel becomes dark", {100, 70}, 35},
        {"panel just inside its top edge", {150, 60}, 225},
        {"panel just inside its left edge", {50, 100}, 225},
        {"ground just above the panel", {150, 59}, 255},
        {"ground just left of the panel", {49, 100}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qGray(result.pixel(c.point)), c.value);
    }
}

} // namespace
} // namespace Ferrowind
