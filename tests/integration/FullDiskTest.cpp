// What a full disk or a lost part file does to a capture and its exports: nothing reported as saved that is
// not complete on disk, no earlier file replaced by a short one, and the file system's reason in the alert.
#include <support/CaptureModelFixture.h>

#include <support/SmallDisk.h>
#include <support/SyntheticPage.h>

#include <QDir>
#include <QFile>

using namespace Ferrowind;
using namespace Ferrowind::Testing;
using namespace std::chrono_literals;

namespace {

const QRect browserBounds(100, 100, 320, 300);
const QRectF captureArea(140, 100, 200, 300);
const QString noSpace = QStringLiteral("No space left on device");

class FullDiskTest : public CaptureModelFixture {
protected:
    void SetUp() override {
        std::string whyNot;
        // A file system of 1 << 20 bytes (1 MiB) that can be filled on demand; if it cannot be
        // mounted here, the whole test is skipped with the reason.
        m_disk = SmallDisk::mount(1 << 20, &whyNot);
        if (!m_disk) {
            GTEST_SKIP() << whyNot;
        }
        addBrowser(browserBounds, makePage(320, 1500, 11));
    }

    QString diskPath(const QString& name = {}) const {
        return QDir(QString::fromStdString(m_disk->root().string())).filePath(name);
    }
    // Hidden entries are listed too, so a leftover temporary file from an aborted write would make
    // the exact-list checks fail.
    QStringList diskEntries() const {
        return QDir(diskPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    /// A capture running in its second part; the first is a file in the test's part folder.
    void captureTwoParts() {
        // 900 is the height handed to makeModel; the part-folder test later expects a kept part of
        // exactly 900 rows.
        makeModel(900);
        startCaptureWithFirstFrame(captureArea);
        fillParts(1);
    }

    std::optional<SmallDisk> m_disk;
};

TEST_F(FullDiskTest, SaveKeepsTheEarlierFileAndTellsWhy) {
    makeModel();
    startCaptureWithFirstFrame(captureArea);
    finish();
    const QString path = diskPath("Screenshot.png");
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the user's earlier screenshot");
    }
    // The disk is filled only after the earlier file exists, so any new write of the screenshot
    // runs out of space.
    m_disk->fill();

    // Both export kinds must fail the same way: the alert gives the file system's reason and the
    // path, the status stays empty, and the earlier file keeps its contents.
    for (const ScreenshotExport kind : {ScreenshotExport::png, ScreenshotExport::halfSizePNG}) {
        model().dismissAlert();
        model().save(kind);
        m_dialogs.answer(path);
        settle();
        EXPECT_FALSE(model().saving());
        EXPECT_TRUE(model().alert().contains(noSpace)) << model().alert().toStdString();
        EXPECT_TRUE(model().alert().contains(path)) << "the alert names the file";
        EXPECT_EQ(model().status(), "");
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), "the user's earlier screenshot");
    }
    // Only the filler and the earlier screenshot are left, so a failed save leaves no partial or
    // temporary file behind.
    EXPECT_EQ(diskEntries(), (QStringList{"filler", "Screenshot.png"}));
}

TEST_F(FullDiskTest, SaveAllPartsLeavesNothingHalfWrittenAndTellsWhy) {
    captureTwoParts();
    finish();
    ASSERT_TRUE(model().hasMultipleParts());
    m_disk->fill();

    model().saveAllPartsAsPNGs();
    m_dialogs.answer(diskPath());
    settle();
    EXPECT_FALSE(model().saving());
    EXPECT_TRUE(model().alert().contains(noSpace)) << model().alert().toStdString();
    // The success status must not appear when any part failed to save.
    EXPECT_NE(model().status(), "All parts saved as PNGs");
    // No PNG of any part remains in the chosen folder after the failure.
    EXPECT_EQ(diskEntries(), QStringList{"filler"});
}

TEST_F(FullDiskTest, ACaptureWhosePartFolderFillsUpKeepsWhatItHasAndTellsWhy) {
    // The part folder is placed on the small disk, so it is the first part's file that cannot be
    // written once the disk is full.
    makeModel(900, diskPath());
    startCaptureWithFirstFrame(captureArea);
    m_disk->fill();
    model().toggleAutoScroll();
    // Auto-scroll is given at most 100 steps of 100 ms to reach the part limit, which bounds the
    // wait at ten simulated seconds.
    for (int waited = 0; waited < 100 && !model().reachedLimit(); ++waited) {
        advance(100ms);
    }
    ASSERT_TRUE(model().reachedLimit());
    model().beginNextPart();
    settle();
    EXPECT_EQ(model().status(), "Couldn’t start a new part. You can still keep the partial capture.");
    EXPECT_TRUE(model().alert().contains(noSpace)) << model().alert().toStdString();

    model().dismissAlert();
    finish();
    // The preview keeps the 900 rows already held in memory even though the next part could not be
    // written.
    EXPECT_EQ(model().phase(), CapturePhase::preview) << "the part in memory is kept";
    EXPECT_EQ(model().preview().height(), 900);
}

TEST_F(FullDiskTest, AFinishedPartThatCannotBeReadIsLeftOutAndNamed) {
    captureTwoParts();
    // A temporary-folder cleaner (or a disk fault) takes the first part's file away before the finish.
    QDir partFolders(m_partFolder.path());
    const QStringList folders = partFolders.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    QDir folder(partFolders.filePath(folders.front()));
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // Cutting the file to 40 bytes breaks it inside its header, so reading it fails at finish.
    QFile(folder.filePath(files.front())).resize(40); // truncated inside its header

    finish();
    ASSERT_EQ(model().phase(), CapturePhase::preview);
    EXPECT_FALSE(model().hasMultipleParts());
    EXPECT_TRUE(
        model().alert().startsWith("Some parts of the capture couldn’t be read and were left out.\nPart 1: "))
        << model().alert().toStdString();
    EXPECT_TRUE(model().alert().contains(files.front())) << "names the file that was refused";
    // The alert names the unreadable part and its file without adding the hint about the selected
    // area's visibility.
    EXPECT_FALSE(model().alert().contains("Make sure the selected area is visible"));
}

} // namespace
