#include <app/workspace/ScaledImageTiles.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>

#include <cstdlib>

using namespace Ferrowind;

namespace {

constexpr int bandRows = 37;

/// The colour of the k-th band of rows; never black, which is the canvas behind the image.
QRgb bandColour(int k) {
    return qRgb(1 + k * 53 % 250, 1 + k * 97 % 250, 1 + k * 151 % 250);
}

/// Horizontal bands of colour `bandRows` high, so that a seam, a gap or a shifted band shows.
QImage bandedImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), size.width(), bandColour(y / bandRows));
    }
    return image;
}

/// Checks that every band of the image shows its colour in the middle of where it lands, and that no row is
/// left unpainted.
void expectBandsInPlace(const QImage& shown, int imageHeight) {
    const double scale = static_cast<double>(shown.height()) / imageHeight;
    for (int k = 0; (k + 1) * bandRows <= imageHeight; ++k) {
        const int y = static_cast<int>((k * bandRows + bandRows / 2.0) * scale);
        const QRgb pixel = shown.pixel(shown.width() / 2, y);
        const QRgb expected = bandColour(k);
        ASSERT_LE(std::abs(qRed(pixel) - qRed(expected)) + std::abs(qGreen(pixel) - qGreen(expected)) +
                      std::abs(qBlue(pixel) - qBlue(expected)),
                  6)
            << "band " << k << " at row " << y;
    }
    for (int y = 0; y < shown.height() - 1; ++y) {
        ASSERT_NE(shown.pixel(shown.width() / 3, y), qRgb(0, 0, 0)) << "row " << y << " is not painted";
    }
}

/// What the tiles paint of `exposed` when the image is shown `width` device pixels wide.
QImage painted(ScaledImageTiles& tiles, int width, QRect exposed, double ratio) {
    const double height = static_cast<double>(tiles.image().height()) * width / tiles.image().width();
    QImage canvas(QSize(width, static_cast<int>(height)), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    canvas.setDevicePixelRatio(ratio);
    QPainter painter(&canvas);
    tiles.paint(painter, QRectF(0, 0, width / ratio, height / ratio), QRectF(exposed), ratio);
    painter.end();
    return canvas;
}

struct TileCase {
    const char* name;
    int width;
    double ratio;
};

const TileCase tileCases[] = {
    {"fit width at scale 1", 700, 1},
    {"fit width at scale 2", 700, 2},
    {"odd width", 613, 1},
    {"actual size", 1920, 1},
};

TEST(ScaledImageTilesTest, BandsJoinIntoTheWholeImageWithoutGapsOrShifts) {
    const int height = 6000;
    const QImage image = bandedImage({1920, height});
    for (const TileCase& c : tileCases) {
        SCOPED_TRACE(c.name);
        ScaledImageTiles tiles;
        tiles.setImage(image);
        expectBandsInPlace(painted(tiles, c.width, QRect(0, 0, 100000, 100000), c.ratio), height);
    }
}

TEST(ScaledImageTilesTest, BandsScaledInTheBackgroundAreTheSameOnceReady) {
    // As captured, and as a render with edits gives it.
    for (const QImage& image :
         {bandedImage({1920, 6000}),
          bandedImage({1920, 6000}).convertToFormat(QImage::Format_RGBA8888_Premultiplied)}) {
        for (const TileCase& c : tileCases) {
            SCOPED_TRACE(testing::Message() << c.name << ", format " << image.format());
            ScaledImageTiles reference;
            reference.setImage(image);
            const QImage expected = painted(reference, c.width, QRect(0, 0, 100000, 100000), c.ratio);

            int ready = 0;
            ScaledImageTiles tiles([&ready] { ++ready; });
            tiles.setImage(image);
            // Until the bands are ready every row is drawn all the same, each band in its place.
            expectBandsInPlace(painted(tiles, c.width, QRect(0, 0, 100000, 100000), c.ratio), image.height());
            QDeadlineTimer deadline(60'000);
            while (tiles.keptBandCount() < reference.keptBandCount() && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
            EXPECT_EQ(tiles.keptBandCount(), reference.keptBandCount());
            EXPECT_EQ(ready > 0, reference.keptBandCount() > 0) << "told when one is ready";
            EXPECT_EQ(painted(tiles, c.width, QRect(0, 0, 100000, 100000), c.ratio), expected);
        }
    }
}

TEST(ScaledImageTilesTest, ABandScaledForAnEarlierImageIsDropped) {
    ScaledImageTiles tiles([] {});
    tiles.setImage(bandedImage({1920, 6000}));
    painted(tiles, 700, QRect(0, 0, 700, 300), 1);
    const QImage second = bandedImage({1920, 3000});
    tiles.setImage(second);
    QDeadlineTimer deadline(2'000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(tiles.keptBandCount(), 0u) << "nothing of the first image is kept for the second";
}

TEST(ScaledImageTilesTest, APaintScalesOnlyTheExposedBandsAndKeepsFew) {
    ScaledImageTiles tiles;
    tiles.setImage(bandedImage({1920, 32768}));
    painted(tiles, 700, QRect(0, 1000, 700, 300), 1);
    EXPECT_LE(tiles.keptBandCount(), 3u);
    for (int top = 0; top < 11000; top += 300) {
        painted(tiles, 700, QRect(0, top, 700, 300), 1);
    }
    EXPECT_EQ(tiles.keptBandCount(), ScaledImageTiles::keptBands);
}

} // namespace
