/*
 * Checks that QtClipboard puts both the given PNG bytes and the image onto the system clipboard.
 */
#include <controller/QtClipboard.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

TEST(QtClipboardTest, HoldsThePngDataAndTheImage) {
    QImage image(3, 2, QImage::Format_RGBX8888);
    image.fill(QColor(12, 34, 56));
    // The explicit length of 15 covers every byte; the data is not a valid PNG, so the clipboard
    // must store the bytes exactly as given.
    const QByteArray png("\x89PNG fake bytes", 15);
    QtClipboard clipboard;
    ASSERT_TRUE(clipboard.setImage(png, image));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QStringLiteral("image/png")), png);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()), image);
}

} // namespace
