/*
 * Checks that the controller keeps its latest capture, its edits and its undo history in a
 * recovery folder, and that a new controller restores them. Most tests capture a 1500-row page
 * into parts of at most 600 rows and then act on the capture. They then inspect the folder on
 * disk, its Capture.json, or what relaunch brings back. Recovery writes run in the background, so
 * tests settle before looking at the disk. The full-disk case mounts its own small disk and builds
 * its own store there.
 */
#include <support/CaptureModelFixture.h>

#include <persistence/RecoveryFolder.h>
#include <support/SmallDisk.h>
#include <support/SyntheticPage.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace Ferrowind::Testing {
namespace {

namespace fs = std::filesystem;

const QRect browserBounds(40, 100, 1200, 300);
const QRectF captureArea(140, 100, 200, 300);

ScreenshotEdit redaction(QRectF rect) {
    return {ScreenshotEdit::Annotation{{QUuid::createUuid(), {ScreenshotAnnotation::Redact{rect}}}}};
}

ScreenshotEdit cutRows(double start, double end) {
    return {ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, start, end}}};
}

std::vector<QImage> pixelsOf(const CapturedScreenshot& screenshot) {
    std::vector<QImage> images;
    for (const CapturedPart& part : screenshot.parts) {
        images.push_back(part.loadImage()->convertToFormat(QImage::Format_RGBX8888));
    }
    return images;
}

/// The controller keeping its captures in the fixture's recovery store, started again as a new launch would.
class CaptureModelRecoveryTest : public CaptureModelFixture {
protected:
    CaptureModelRecoveryTest() {
        addBrowser(browserBounds, m_page);
        // The preference is set before any controller is made, because a controller reads
        // preferences when it is constructed.
        m_preferences.setValue(PreferenceKey::keepLastCaptureLocally, true);
    }

    fs::path folder() const { return m_recoveryStore.folder(); }

    /// Captures the whole page into three parts of at most 600 rows and shows the first.
    void captureThreeParts() {
        // With a 600-row cap, the 1500 rows split as 600, 600 and 300.
        makeModel(600);
        startCaptureWithFirstFrame(captureArea);
        fillParts(2);
        if (!model().isAutoScrolling()) { // a new part goes on with Auto-scroll
            model().toggleAutoScroll();
        }
        advance(6s);
        finish();
        ASSERT_EQ(model().capturedScreenshot()->parts.size(), 3u);
        settle();
    }

    /// Ends the controller as quitting does and starts a new one, which restores what was kept.
    void relaunch() {
        m_model.reset();
        makeModel(600);
        model().restoreLastCaptureIfAvailable();
        settle();
    }

    QJsonObject storedMetadata() const {
        QFile file(QString::fromStdString((folder() / "Capture.json").string()));
        // A missing or unreadable file gives an empty object, so lookups return empty values and
        // the checks fail instead of the test crashing.
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    const PixelFrame m_page = makePage(1200, 1500, 3);
};

TEST_F(CaptureModelRecoveryTest, ARelaunchShowsTheCaptureAsItWasWithItsEditsAndUndoHistory) {
    captureThreeParts();
    model().apply(redaction(QRectF(10, 10, 40, 20)));
    settle();
    model().selectPart(2);
    settle();
    // The cut goes into part 2 and is then undone, so it lives only in the redo history, which
    // must survive the relaunch.
    model().apply(cutRows(50, 80));
    settle();
    model().undoEdit();
    settle();
    // No write may still be pending, otherwise the copy on disk could lag behind the state
    // recorded below.
    ASSERT_EQ(model().pendingRecoveryWrites(), 0);
    EXPECT_TRUE(model().hasRecoveryCopy());
    const CapturedScreenshot captured = *model().capturedScreenshot();
    const PartEdits edits = model().partEdits();
    const ScreenshotEditHistory history = model().editHistory();
    const QUuid id = model().recoveryID();
    const QImage preview = model().preview().convertToFormat(QImage::Format_RGBX8888);

    relaunch();
    EXPECT_EQ(model().phase(), CapturePhase::preview);
    EXPECT_EQ(model().status(), "Last capture restored");
    EXPECT_TRUE(model().hasRecoveryCopy());
    EXPECT_EQ(model().recoveryID(), id);
    EXPECT_EQ(model().selectedPartIndex(), 2);
    EXPECT_TRUE(model().hasMultipleParts());
    EXPECT_EQ(pixelsOf(*model().capturedScreenshot()), pixelsOf(captured));
    EXPECT_EQ(model().partEdits(), edits);
    EXPECT_EQ(model().editHistory(), history);
    EXPECT_EQ(model().preview().convertToFormat(QImage::Format_RGBX8888), preview);

    // The history goes on where it was: redo brings the cut back.
    model().redoEdit();
    settle();
    EXPECT_EQ(editsOfPart(model().partEdits(), 2), std::vector<ScreenshotEdit>{cutRows(50, 80)});
}

TEST_F(CaptureModelRecoveryTest, TwoQuickEditsAreWrittenInOrderAndTheOriginalsOnce) {
    captureThreeParts();
    // The first part's original is stat'ed so that its inode can later show whether the file was
    // replaced.
    const fs::path part = folder() / RecoveryFolder::originalsName(model().recoveryID()) / "Part 0001.png";
    struct stat before {};
    ASSERT_EQ(::stat(part.c_str(), &before), 0);

    const ScreenshotEdit first = redaction(QRectF(10, 10, 40, 20));
    const ScreenshotEdit second = redaction(QRectF(60, 10, 40, 20));
    model().apply(first);
    m_model->waitForBackgroundSteps();
    QCoreApplication::sendPostedEvents(); // the first install queues its write; the second edit follows
    model().apply(second);
    settle();
    EXPECT_EQ(model().pendingRecoveryWrites(), 0);
    EXPECT_EQ(model().partEdits(), (PartEdits{{0, {first, second}}}));
    // Part 0 holds both redactions in the stored metadata, in the order they were applied.
    EXPECT_EQ(storedMetadata()["edits"].toObject()["0"].toArray().size(), 2);
    struct stat after {};
    ASSERT_EQ(::stat(part.c_str(), &after), 0);
    // An unchanged inode means neither edit wrote the part's original again.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(CaptureModelRecoveryTest, SwitchedOffAtLaunchTheLeftOverCopyIsRemovedAndNothingShown) {
    captureThreeParts();
    // The preference is switched off without the controller knowing, so only the next launch acts
    // on it.
    m_preferences.setValue(PreferenceKey::keepLastCaptureLocally, false);
    relaunch();
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_EQ(model().phase(), CapturePhase::idle);
    EXPECT_FALSE(model().capturedScreenshot());
    EXPECT_FALSE(model().hasRecoveryCopy());
}

TEST_F(CaptureModelRecoveryTest, ADamagedCopyIsReportedOnceAndCanBeDeleted) {
    captureThreeParts();
    // Removing the originals leaves Capture.json referring to images that no longer exist, so the
    // restore must fail.
    fs::remove_all(folder() / RecoveryFolder::originalsName(model().recoveryID()));
    relaunch();
    EXPECT_TRUE(model().alert().startsWith("Couldn’t restore the last capture. No screenshot was captured."))
        << model().alert().toStdString();
    EXPECT_TRUE(model().hasRecoveryCopy()) << "offered for deletion";
    EXPECT_EQ(model().phase(), CapturePhase::idle);
    EXPECT_TRUE(fs::exists(folder() / "Capture.json")) << "left for the user";

    model().dismissAlert();
    // Deleting the copy removes the damaged folder, and with it the offer to delete.
    model().clearRecoveryCopy();
    settle();
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_FALSE(model().hasRecoveryCopy());
    EXPECT_TRUE(model().alert().isEmpty());
}

TEST_F(CaptureModelRecoveryTest, ADeletedCopyIsNotWrittenAgainUntilTheNextCapture) {
    captureThreeParts();
    model().clearRecoveryCopy();
    settle();
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_FALSE(model().hasRecoveryCopy());
    EXPECT_TRUE(model().recoveryEnabled()) << "the feature stays on";

    // Neither an edit nor a change of part may write the deleted copy back.
    model().apply(redaction(QRectF(10, 10, 40, 20)));
    model().selectPart(1);
    settle();
    EXPECT_FALSE(fs::exists(folder())) << "the capture whose copy was deleted";

    startCaptureWithFirstFrame(captureArea);
    finish();
    settle();
    // The new capture's copy records its own id, the same name its originals folder gets.
    EXPECT_EQ(storedMetadata()["id"].toString(), RecoveryFolder::originalsName(model().recoveryID()).c_str());
    EXPECT_TRUE(model().hasRecoveryCopy());
}

TEST_F(CaptureModelRecoveryTest, SwitchingOffRemovesTheCopyAndSwitchingOnWritesTheCaptureShown) {
    captureThreeParts();
    model().setRecoveryEnabled(false);
    settle();
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_FALSE(m_preferences.value(PreferenceKey::keepLastCaptureLocally).toBool());
    // With recovery off, edits leave nothing on disk.
    model().apply(redaction(QRectF(10, 10, 40, 20)));
    settle();
    EXPECT_FALSE(fs::exists(folder()));

    model().setRecoveryEnabled(true);
    settle();
    EXPECT_TRUE(m_preferences.value(PreferenceKey::keepLastCaptureLocally).toBool());
    // Turning recovery back on writes the capture as it is now, including the redaction made while
    // recovery was off.
    EXPECT_EQ(storedMetadata()["edits"].toObject()["0"].toArray().size(), 1);
    EXPECT_TRUE(model().hasRecoveryCopy());
}

TEST_F(CaptureModelRecoveryTest, AWriteOnAFullDiskSaysWhyAndKeepsTheOlderCopy) {
    std::string whyNot;
    // The store lives on a disk of 2 << 20 bytes (2 MiB). Where that can't be mounted, the test is
    // skipped.
    std::optional<SmallDisk> disk = SmallDisk::mount(2 << 20, &whyNot);
    if (!disk) {
        GTEST_SKIP() << whyNot;
    }
    CaptureRecoveryStore store(disk->root() / "LastCapture", m_partFolder.path());
    makeModel(Stitcher::maximumPartHeight, {}, &store);
    startCaptureWithFirstFrame(captureArea);
    finish();
    settle();
    ASSERT_TRUE(model().hasRecoveryCopy());
    const QUuid kept = model().recoveryID();
    // The first capture's copy is already on disk, and after the fill the next capture's copy
    // can't be written.
    disk->fill();

    startCaptureWithFirstFrame(captureArea);
    advance(100ms);
    finish();
    settle();
    EXPECT_TRUE(model().alert().startsWith("Couldn’t keep a recovery copy. “"))
        << model().alert().toStdString();
    // The alert ends with the system's own reason.
    EXPECT_TRUE(model().alert().endsWith("No space left on device")) << model().alert().toStdString();
    // The controller is destroyed before reading, so the folder is read exactly as it was left.
    m_model.reset();
    RecoveryFolder folder(store.folder(), m_partFolder.path());
    const auto restored = folder.restore();
    // restore returns a nested result, and both levels must hold a value for the older copy to
    // count as restored.
    ASSERT_TRUE(restored && *restored);
    EXPECT_EQ((*restored)->metadata.id, kept);
}

} // namespace
} // namespace Ferrowind::Testing
