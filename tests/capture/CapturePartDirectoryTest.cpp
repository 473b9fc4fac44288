#include <capture/CapturePartDirectory.h>
#include <capture/CapturedPart.h>
#include <support/CaptureTestSupport.h>
#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

class CapturePartDirectoryTest : public ::testing::Test {
protected:
    std::shared_ptr<CapturePartDirectory> makeDirectory() {
        auto directory = CapturePartDirectory::create(m_parent.path());
        EXPECT_TRUE(directory.hasValue());
        return directory ? *directory : nullptr;
    }

    QTemporaryDir m_parent;
};

} // namespace

TEST_F(CapturePartDirectoryTest, IsAPrivateFolderNamedByAnUpperCaseUuid) {
    const auto directory = makeDirectory();
    ASSERT_TRUE(directory);
    const QFileInfo info(directory->path());
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.absolutePath(), QFileInfo(m_parent.path()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression("^Ferrowind-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(info.fileName())
                    .hasMatch())
        << info.fileName().toStdString();
    struct stat status {};
    ASSERT_EQ(stat(directory->path().toLocal8Bit().constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700U);
}

TEST_F(CapturePartDirectoryTest, IsNotCreatedInAMissingParent) {
    const auto directory = CapturePartDirectory::create(m_parent.filePath("missing"));
    EXPECT_FALSE(directory.hasValue());
    EXPECT_FALSE(QFileInfo::exists(m_parent.filePath("missing")));
}

TEST_F(CapturePartDirectoryTest, StoredPartsAreReadableFilesThatKeepTheFolderAlive) {
    const QImage image = imageOf(makePage(200, 150, 9));
    std::optional<CapturedPart> stored;
    QString folder;
    {
        const auto directory = makeDirectory();
        ASSERT_TRUE(directory);
        folder = directory->path();
        auto part = directory->store(image);
        ASSERT_TRUE(part.hasValue());
        stored = std::move(*part);
    }
    const auto& file = std::get<CapturedPart::File>(stored->value);
    EXPECT_EQ(QFileInfo(file.path).absolutePath(), folder);
    EXPECT_TRUE(file.path.endsWith(".png"));
    EXPECT_EQ(*stored->pixelSize(), QSize(200, 150));
    EXPECT_EQ(*stored->loadImage(), image);
    EXPECT_EQ(QImageReader(file.path).read().convertToFormat(QImage::Format_RGBX8888), image);

    // Copies of the part share the folder; it goes with the last of them.
    std::optional<CapturedPart> copy = stored;
    stored.reset();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    copy.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CapturePartDirectoryTest, CopiesAnImageFileUnderANewName) {
    const QImage image = imageOf(makePage(64, 64, 4));
    const QString source = m_parent.filePath("Part 0001.png");
    ASSERT_TRUE(CapturedPart::writePNG(image, source).hasValue());
    const auto directory = makeDirectory();
    ASSERT_TRUE(directory);
    const auto part = directory->copy(source);
    ASSERT_TRUE(part.hasValue());
    EXPECT_NE(std::get<CapturedPart::File>(part->value).path, source);
    EXPECT_EQ(*part->loadImage(), image);
    EXPECT_FALSE(directory->copy(m_parent.filePath("absent.png")).hasValue());
}

TEST(CapturedPartTest, UnreadableFilesAreMissingImagesThatSayWhichFileAndWhy) {
    QTemporaryDir folder;
    const QString path = folder.filePath("gone.png");
    const CapturedPart gone{CapturedPart::File{nullptr, path}};
    const std::string expectedCause = "“" + path.toStdString() + "”: No such file or directory";
    EXPECT_EQ(gone.pixelSize().error(), CaptureError(CaptureFailure::missingImage(), expectedCause));
    EXPECT_EQ(gone.loadImage().error(), CaptureError(CaptureFailure::missingImage(), expectedCause));

    const CapturedPart inMemory{CapturedPart::Image{imageOf(makePage(30, 20))}};
    EXPECT_EQ(*inMemory.pixelSize(), QSize(30, 20));
    const auto written = CapturedPart::writePNG(QImage(), folder.filePath("empty.png"));
    EXPECT_EQ(written.error().failure, CaptureFailure::exportFailed());
    EXPECT_EQ(written.error().cause, "There is no image to encode.");
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("empty.png")));
}
