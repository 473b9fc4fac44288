// Saving to the Pictures folder from the controller: no panel, a new file or folder named by the time, the
// outcome as status or alert, and nothing left behind by a refused or failed save.
#include <support/CaptureModelFixture.h>

#include <capture/PngCodec.h>
#include <support/SmallDisk.h>
#include <support/SyntheticPage.h>

#include <QDir>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

const QRect browserBounds(100, 100, 320, 300);
const QRectF captureArea(140, 100, 200, 300);

class PicturesTest : public CaptureModelFixture {
protected:
    // The browser is added in the constructor, which runs before PicturesDiskTest::SetUp moves the
    // Pictures folder onto its small disk. The controller is made later, by the capture helpers.
    PicturesTest() { addBrowser(browserBounds, makePage(320, 1500, 5)); }

    void captureOnePart() {
        makeModel();
        startCaptureWithFirstFrame(captureArea);
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview) << model().alert().toStdString();
    }
    // Parts are capped at 900 rows, so fillParts(2) fills two parts, and finish closes the third
    // with the page's remaining rows.
    void captureThreeParts() {
        makeModel(900);
        startCaptureWithFirstFrame(captureArea);
        fillParts(2);
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview) << model().alert().toStdString();
        ASSERT_EQ(model().capturedScreenshot()->parts.size(), 3U);
    }
    /// Every path the controller announced as saved without a panel.
    void recordSaves() {
        // The connection goes to the controller that exists at the time of the call, so this must
        // run after a capture helper has made the model.
        QObject::connect(&model(), &CaptureModel::savedWithoutPanel,
                         [this](const QString& path) { m_saved << path; });
    }
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Returns a null image when the file can't be opened or isn't a valid PNG, so a missing file
    // fails the comparison instead of the run. The conversion to RGBX lets it be compared with a
    // preview held in another pixel format.
    static QImage decodedFile(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray bytes = file.readAll();
        auto image =
            PngCodec::decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return image ? image->convertToFormat(QImage::Format_RGBX8888) : QImage();
    }

    QStringList m_saved;
};

TEST_F(PicturesTest, TheShownPartBecomesANewFileInACreatedFolder) {
    captureOnePart();
    recordSaves();
    ASSERT_FALSE(QDir(m_picturesFolder).exists());
    model().saveToPictures();
    EXPECT_TRUE(model().saving());
    // This request arrives while saving() is true and must add nothing, so exactly one path is
    // recorded.
    model().saveToPictures(); // ignored while the first save runs
    settle();
    EXPECT_FALSE(model().saving());
    EXPECT_EQ(model().status(), "Saved to Pictures");
    EXPECT_EQ(model().alert(), "");
    ASSERT_EQ(m_saved.size(), 1);
    const QString path = m_saved.front();
    EXPECT_EQ(QFileInfo(path).absolutePath(), m_picturesFolder);
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Ferrowind Screenshot ")) << path.toStdString();
    EXPECT_EQ(decodedFile(path), model().preview().convertToFormat(QImage::Format_RGBX8888));

    // A second save into the same folder must get its own name, leaving two entries with two
    // different paths.
    model().saveToPictures();
    settle();
    ASSERT_EQ(m_saved.size(), 2);
    EXPECT_NE(m_saved.back(), path) << "a second save never replaces the first";
    EXPECT_EQ(entries(m_picturesFolder).size(), 2);
}

TEST_F(PicturesTest, SeveralPartsSaveTheShownPartOrAllOfThemInReadingOrder) {
    captureThreeParts();
    // Index 1 is the second of three parts, and a single save writes only that part.
    model().selectPart(1);
    settle();
    recordSaves();
    model().saveToPictures();
    settle();
    EXPECT_EQ(model().status(), "Current part saved to Pictures");
    ASSERT_EQ(m_saved.size(), 1);
    EXPECT_EQ(decodedFile(m_saved.back()), model().preview().convertToFormat(QImage::Format_RGBX8888));

    model().saveAllPartsToPictures();
    settle();
    EXPECT_EQ(model().status(), "All parts saved to Pictures");
    ASSERT_EQ(m_saved.size(), 2);
    // For all parts, the announced path is a new folder inside Pictures rather than a file.
    const QString folder = m_saved.back();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), m_picturesFolder);
    EXPECT_EQ(entries(folder), (QStringList{"Part 0001.png", "Part 0002.png", "Part 0003.png"}));
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const auto part = model().capturedScreenshot()->parts[size_t(index)].loadImage();
        ASSERT_TRUE(part.hasValue());
        // Names are one-based and padded to four digits, so index 0 gives "Part 0001.png".
        EXPECT_EQ(decodedFile(QDir(folder).filePath(
                      QStringLiteral("Part %1.png").arg(index + 1, 4, 10, QLatin1Char('0')))),
                  part->convertToFormat(QImage::Format_RGBX8888));
    }
}

TEST_F(PicturesTest, SavingAllPartsOfAOnePartCaptureDoesNothing) {
    captureOnePart();
    // A one-part capture has no "all parts" to save, so the request is refused before it starts.
    // saving never becomes true, and the Pictures folder is not even created.
    model().saveAllPartsToPictures();
    EXPECT_FALSE(model().saving());
    settle();
    EXPECT_FALSE(QDir(m_picturesFolder).exists());
    EXPECT_EQ(model().status(), "");
}

TEST_F(PicturesTest, AFileInThePlaceOfTheFolderMakesPicturesUnavailable) {
    // An empty file is created where the Pictures folder should be, after making its parent, so
    // neither save can create or use the folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_picturesFolder).absolutePath()));
    {
        QFile blocker(m_picturesFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    captureThreeParts();
    for (const auto& save : {&CaptureModel::saveToPictures, &CaptureModel::saveAllPartsToPictures}) {
        // Each attempt dismisses the previous alert first, so the check sees this attempt's alert
        // and not one left over.
        model().dismissAlert();
        (model().*save)();
        settle();
        EXPECT_FALSE(model().saving());
        EXPECT_EQ(model().alert(),
                  "Couldn’t save to Pictures. The Pictures folder is unavailable. You can still "
                  "save the screenshot as a PNG.");
    }
    EXPECT_EQ(model().status(), "");
}

/// Pictures on a tiny disk of its own.
class PicturesDiskTest : public PicturesTest {
protected:
    void SetUp() override {
        std::string whyNot;
        // Mounts a disk of 1 << 20 bytes (1 MiB). Where that can't be done, the test is skipped
        // with the reason reported.
        m_disk = SmallDisk::mount(1 << 20, &whyNot);
        if (!m_disk) {
            GTEST_SKIP() << whyNot;
        }
        m_diskRoot = QString::fromStdString(m_disk->root().string());
        m_picturesFolder = QDir(m_diskRoot).filePath(QStringLiteral("Screenshots"));
    }
    std::optional<SmallDisk> m_disk;
    QString m_diskRoot;
};

TEST_F(PicturesDiskTest, AReadOnlyFolderIsRefusedBeforeAnythingIsWritten) {
    // The folder exists but can't be written, so both saves must be refused before writing
    // anything and leave it empty.
    ASSERT_TRUE(QDir().mkpath(m_picturesFolder));
    ASSERT_TRUE(m_disk->makeReadOnly());
    captureThreeParts();
    for (const auto& save : {&CaptureModel::saveToPictures, &CaptureModel::saveAllPartsToPictures}) {
        model().dismissAlert();
        (model().*save)();
        settle();
        EXPECT_FALSE(model().saving());
        EXPECT_EQ(model().alert(),
                  "Couldn’t save to Pictures. Ferrowind can’t write to your Pictures folder. "
                  "Check its permissions, or save the screenshot as a PNG.");
    }
    EXPECT_TRUE(entries(m_picturesFolder).isEmpty());
}

TEST_F(PicturesDiskTest, AFullDiskSaysWhyAndLeavesNothingBehind) {
    captureThreeParts();
    ASSERT_TRUE(QDir().mkpath(m_picturesFolder));
    // The capture is made before the disk is filled, so only the saves run into the lack of space.
    m_disk->fill();
    for (const auto& save : {&CaptureModel::saveToPictures, &CaptureModel::saveAllPartsToPictures}) {
        model().dismissAlert();
        (model().*save)();
        settle();
        EXPECT_FALSE(model().saving());
        EXPECT_TRUE(model().alert().startsWith("Couldn’t save to Pictures. "))
            << model().alert().toStdString();
        EXPECT_TRUE(model().alert().contains("No space left on device")) << model().alert().toStdString();
    }
    EXPECT_EQ(model().status(), "");
    // Neither failed save may leave a file or a part folder behind.
    EXPECT_TRUE(entries(m_picturesFolder).isEmpty());
}

} // namespace
