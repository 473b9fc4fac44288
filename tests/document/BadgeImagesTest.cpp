/*
 * Checks drawBadge against a plain ellipse painted with the same brush and pen. On a raster image
 * the two must stay within a colour tolerance, and two draws of the badge must give identical
 * images. On a QPicture the badge must be recorded as shapes, not as an image. drawnOnWhite gives
 * every render the same white 160×160 antialiased canvas and transform, so images compare pixel by
 * pixel.
 */
#include <document/MarkShapes.h>

#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace Ferrowind {
namespace {

/// A badge drawn through `draw` on a white image under `transform`.
template <typename Draw> QImage drawnOnWhite(const QTransform& transform, Draw draw) {
    // Every case maps into this canvas. For example, "zoomed out" puts centre (300, 260.5) at (75,
    // 65.125) with radius 10, and "negative coordinates" lands at (80.7, 77.9).
    QImage image(160, 160, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(transform);
    draw(painter);
    return image;
}

// Only red, green and blue are compared. Both images are iterated over the first image's size, so
// callers must pass images of equal size.
int largestChannelDifference(const QImage& first, const QImage& second) {
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = first.pixel(x, y);
            const QRgb b = second.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        }
    }
    return largest;
}

TEST(BadgeImages, AReusedBadgeLooksLikeTheDiscDrawnInPlace) {
    const struct Case {
        const char* name;
        QPointF centre;
        double radius;
        QTransform transform;
    } cases[] = {
        {"whole pixel", QPointF(80, 80), 16, QTransform()},
        {"fractional centre", QPointF(80.3, 79.62), 16.1, QTransform()},
        {"zoomed and moved", QPointF(20.7, 30.2), 11, QTransform::fromScale(2.5, 2.5).translate(10.25, -2)},
        {"negative coordinates", QPointF(-39.4, -41.9), 20, QTransform::fromTranslate(120.1, 119.8)},
        {"zoomed out", QPointF(300, 260.5), 40, QTransform::fromScale(0.25, 0.25)},
    };
    const QColor fill(230, 40, 40);
    const QColor rim(Qt::white);
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QImage reused = drawnOnWhite(testCase.transform, [&](QPainter& painter) {
            // A rim width of 2 is passed to match the 2-pixel pen in the in-place drawing below.
            drawBadge(painter, testCase.centre, testCase.radius, fill, rim, 2);
        });
        const QImage inPlace = drawnOnWhite(testCase.transform, [&](QPainter& painter) {
            painter.setBrush(fill);
            painter.setPen(QPen(rim, 2));
            painter.drawEllipse(testCase.centre, testCase.radius, testCase.radius);
        });
        // A centre rounded to a quarter pixel moves an edge pixel's coverage by at most an eighth.
        EXPECT_LE(largestChannelDifference(reused, inPlace), 255 / 8 + 8);
        // Drawn twice, the reused badge is the same image.
        EXPECT_EQ(reused, drawnOnWhite(testCase.transform, [&](QPainter& painter) {
                      drawBadge(painter, testCase.centre, testCase.radius, fill, rim, 2);
                  }));
    }
}

// QPicture records drawing commands, so the recorded bounding rectangle shows what drawBadge
// emitted for a non-raster device.
TEST(BadgeImages, OtherDevicesGetTheDiscAsShapes) {
    QPicture picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawBadge(painter, QPointF(40, 40), 16, Qt::red, Qt::white, 2);
    painter.end();
    // Radius 16 plus half of the 2-pixel pen reaches 17 pixels from centre 40, giving 23 to 57,
    // hence QRect(23, 23, 34, 34).
    EXPECT_EQ(picture.boundingRect(), QRect(23, 23, 34, 34)) << "an ellipse with its rim, not an image";
}

} // namespace
} // namespace Ferrowind
