/*
 * Tests the drag payload for a screenshot, which can provide PNG bytes or a file URL. No file is
 * written until a receiver asks for URLs; the file is then put in a folder with a fixed name
 * prefix that only its owner can open. A new payload removes the folder written for the previous
 * one.
 */
#include <app/common/ScreenshotDrag.h>
#include <capture/PngCodec.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace Ferrowind {
namespace {

TEST(ScreenshotDragTest, AReceiverGetsPNGDataOrAPrivateFileKeptUntilTheNextDrag) {
    QImage image(40, 30, QImage::Format_RGBX8888);
    image.fill(Qt::darkCyan);
    ScreenshotMimeData first(image);
    // The URL list comes before the PNG data in the offered formats.
    EXPECT_EQ(first.formats(), (QStringList{"text/uri-list", "image/png"}));
    EXPECT_TRUE(first.filePath().isEmpty()) << "nothing is written before a receiver asks";
    const QByteArray png = first.data(QStringLiteral("image/png"));
    auto decoded = PngCodec::decode(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(decoded.hasValue());
    // The decoded image is converted to the source format first, because decoding may produce a
    // different format with the same pixels.
    EXPECT_EQ(decoded->convertToFormat(QImage::Format_RGBX8888), image);
    EXPECT_TRUE(first.filePath().isEmpty()) << "PNG data needs no file";

    const QList<QUrl> urls = first.urls();
    ASSERT_EQ(urls.size(), 1);
    const QFileInfo file(urls.front().toLocalFile());
    EXPECT_EQ(file.fileName(), "Screenshot.png");
    EXPECT_TRUE(file.dir().dirName().startsWith("Ferrowind-Drag-"));
    // The mask keeps only the permission and special bits, and 0700 means only the owner may read,
    // write or enter the folder.
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(file.absolutePath()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700U);
    QFile written(file.absoluteFilePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), png);
    // The uri-list data is the file URL; trimmed removes the line ending the format adds.
    EXPECT_EQ(first.data(QStringLiteral("text/uri-list")).trimmed(), urls.front().toEncoded());

    ScreenshotMimeData second(image);
    ASSERT_EQ(second.urls().size(), 1);
    // Asking the second payload for URLs removes the folder from the first, so only one drag
    // folder remains.
    EXPECT_FALSE(file.dir().exists()) << "the next drag removes the previous drag's folder";
    EXPECT_TRUE(QFileInfo::exists(second.filePath()));
}

} // namespace
} // namespace Ferrowind
