/*
 * Checks that largeImage yields an ordinary QImage. It must have the requested size, format and
 * stride, and be painted in place. It must be null when the size or format cannot hold pixels. Its
 * pixels must be releasable from any thread through the last QImage holding them.
 */
#include <document/LargeImage.h>

#include <QPainter>

#include <gtest/gtest.h>

#include <climits>
#include <thread>

namespace Ferrowind {
namespace {

TEST(LargeImageTest, IsAnOrdinaryWritableImageOfTheSizeAndFormatAskedFor) {
    for (const auto& [size, format] :
         {std::pair{QSize(1920, 4096), QImage::Format_RGBA8888_Premultiplied},
          std::pair{QSize(3, 5), QImage::Format_RGB888}, std::pair{QSize(7, 2), QImage::Format_Grayscale8}}) {
        QImage image = largeImage(size, format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), size);
        EXPECT_EQ(image.format(), format);
        // Same stride as a plain QImage, so code that walks rows by bytesPerLine works unchanged.
        EXPECT_EQ(image.bytesPerLine(), QImage(size, format).bytesPerLine());
        // Painted in place: a copy here would double the memory of every render.
        const uchar* pixels = image.constBits();
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.end();
        // An unchanged bits pointer shows that QPainter wrote into the existing buffer instead of
        // detaching to a copy.
        EXPECT_EQ(image.constBits(), pixels);
        EXPECT_EQ(image.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::white));
    }
}

TEST(LargeImageTest, ASizeWithoutMemoryOrPixelsIsNull) {
    // Three kinds of null: a size too large to allocate, a zero width, and an invalid format.
    EXPECT_TRUE(largeImage(QSize(INT_MAX, INT_MAX), QImage::Format_RGBA8888).isNull());
    EXPECT_TRUE(largeImage(QSize(0, 10), QImage::Format_RGBA8888).isNull());
    EXPECT_TRUE(largeImage(QSize(10, 10), QImage::Format_Invalid).isNull());
}

TEST(LargeImageTest, PixelsDroppedOnAnyThreadAreGivenBack) {
    QImage onMain = largeImage(QSize(64, 64), QImage::Format_RGB32);
    QImage elsewhere = largeImage(QSize(64, 64), QImage::Format_RGB32);
    // A copy shares the pixels; they go when the last holder does, wherever that is.
    const QImage copy = onMain;
    onMain = QImage();
    EXPECT_FALSE(copy.isNull());
    // The test passes if releasing pixels on another thread neither crashes nor hangs. The lambda
    // is mutable so the captured image can be reassigned.
    std::thread([image = std::move(elsewhere)]() mutable { image = QImage(); }).join();
}

} // namespace
} // namespace Ferrowind
