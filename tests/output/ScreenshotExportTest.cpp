/*
 * Checks three things about the export kinds: the file names they propose, the halving behind the
 * 50% PNG, and the PNG bytes that imageExportData produces.
 */
#include <capture/PngCodec.h>
#include <output/ScreenshotExport.h>

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

TEST(ScreenshotExportTest, ProposesNamesThatTellPartsApart) {
    struct Case {
        ScreenshotExport kind;
        int64_t part;
        bool multipleParts;
        const char* expected;
    };
    // PNG names gain a "Part N" prefix only when a capture has several parts; the PDF name stays
    // the same either way.
    const Case cases[] = {
        {ScreenshotExport::png, 1, false, "Screenshot.png"},
        {ScreenshotExport::halfSizePNG, 1, false, "Screenshot (50%).png"},
        {ScreenshotExport::pdf, 1, false, "Screenshot.pdf"},
        {ScreenshotExport::png, 3, true, "Part 3 Screenshot.png"},
        {ScreenshotExport::halfSizePNG, 3, true, "Part 3 Screenshot (50%).png"},
        {ScreenshotExport::pdf, 3, true, "Screenshot.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(defaultFileName(c.kind, c.part, c.multipleParts), QString::fromUtf8(c.expected));
    }
}

TEST(ScreenshotExportTest, HalfSizeNeverDropsBelowOnePixel) {
    struct Case {
        int width, height;
        int expectedWidth, expectedHeight;
    };
    // Each side is halved, rounded down and kept at least 1. So 3×5 gives 1×2, 1×1 stays 1×1, and
    // 1081 rows give 540.
    const Case cases[] = {{1, 1, 1, 1}, {3, 5, 1, 2}, {2, 1, 1, 1}, {1920, 1081, 960, 540}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "×" << c.height);
        QImage image(c.width, c.height, QImage::Format_RGBX8888);
        image.fill(Qt::darkCyan);
        const QImage half = halfSize(image);
        EXPECT_EQ(half.size(), QSize(c.expectedWidth, c.expectedHeight));
        EXPECT_EQ(half.pixelColor(0, 0).rgb(), QColor(Qt::darkCyan).rgb()); // a flat colour stays itself
    }
}

TEST(ScreenshotExportTest, ImageExportsAreReadableBackAtTheirSize) {
    QImage image(7, 9, QImage::Format_RGBX8888);
    image.fill(QColor(10, 200, 30));
    // A single red corner pixel shows whether the full-size export keeps the last row and column
    // intact.
    image.setPixelColor(6, 8, QColor(250, 0, 0));
    struct Case {
        ScreenshotExport kind;
        QSize expected;
    };
    // The half-size export of 7×9 is 3×4, by the same round-down halving.
    for (const Case& c : {Case{ScreenshotExport::png, {7, 9}}, Case{ScreenshotExport::halfSizePNG, {3, 4}}}) {
        SCOPED_TRACE(defaultFileName(c.kind, 1, false).toStdString());
        const auto data = imageExportData(c.kind, image);
        ASSERT_TRUE(data.hasValue());
        QBuffer buffer;
        buffer.setData(*data);
        // The bytes are decoded from memory as PNG, with no file involved.
        QImageReader reader(&buffer, "png");
        const QImage decoded = reader.read();
        ASSERT_FALSE(decoded.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(decoded.size(), c.expected);
        if (c.kind == ScreenshotExport::png) {
            EXPECT_EQ(decoded.pixelColor(6, 8), QColor(250, 0, 0));
        }
    }
    // A null image gives an error instead of data.
    EXPECT_FALSE(imageExportData(ScreenshotExport::png, QImage()).hasValue());
}

} // namespace
