/*
 * Tests the per-run folders that hold captured parts on disk. create makes a 0700 folder named
 * "Ferrowind-" plus an upper-case UUID inside an existing parent. store and copy put PNG files
 * there as CapturedPart values, and the folder lives as long as any part that refers to it.
 * removeStale deletes such folders left by programs that are no longer running, plus old folders
 * without an owner file. Forked child processes stand in for other running and killed programs.
 */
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

#include <csignal>
#include <ctime>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

class CapturePartDirectoryTest : public ::testing::Test {
protected:
    std::shared_ptr<CapturePartDirectory> makeDirectory() {
        // A failure is recorded through EXPECT and null is returned, so each caller can stop with
        // ASSERT.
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
    // Only the owner's read, write and search bits may be set.
    EXPECT_EQ(status.st_mode & 0777, 0700U);
}

TEST_F(CapturePartDirectoryTest, IsNotCreatedInAMissingParent) {
    const auto directory = CapturePartDirectory::create(m_parent.filePath("missing"));
    EXPECT_FALSE(directory.hasValue());
    // A missing parent makes creation fail, and the parent itself must not be created as a side
    // effect.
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
    // The file must also decode independently of CapturedPart and match the image once converted
    // to RGBX8888.
    EXPECT_EQ(QImageReader(file.path).read().convertToFormat(QImage::Format_RGBX8888), image);

    // Copies of the part share the folder; it goes with the last of them.
    std::optional<CapturedPart> copy = stored;
    // The copy still refers to the folder, so it survives this reset.
    stored.reset();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Dropping the last part that refers to the folder removes the folder.
    copy.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CapturePartDirectoryTest, CopiesAnImageFileUnderANewName) {
    const QImage image = imageOf(makePage(64, 64, 4));
    const QString source = m_parent.filePath("Part 0001.png");
    ASSERT_TRUE(CapturedPart::writePNG(image, source).hasValue());
    const auto directory = makeDirectory();
    ASSERT_TRUE(directory);
    // The copy gets its own name in the part folder, and a missing source file makes copy fail.
    const auto part = directory->copy(source);
    ASSERT_TRUE(part.hasValue());
    EXPECT_NE(std::get<CapturedPart::File>(part->value).path, source);
    EXPECT_EQ(*part->loadImage(), image);
    EXPECT_FALSE(directory->copy(m_parent.filePath("absent.png")).hasValue());
}

/// A child process that makes a part folder in `parent`, stores a part in it and waits to be killed, as a
/// program in the middle of a capture.
class PartFolderOwner {
public:
    // If the pipe cannot be made, no child is started and the folder stays empty.
    explicit PartFolderOwner(const QString& parent) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            return;
        }
        m_process = ::fork();
        // The child reports its folder path over the pipe, then pauses until it is killed. _exit
        // keeps it from returning into the test runner.
        if (m_process == 0) {
            ::close(pipe[0]);
            auto directory = CapturePartDirectory::create(parent);
            const QByteArray path = directory ? QFile::encodeName((*directory)->path()) : QByteArray();
            if (directory) {
                (void)(*directory)->store(imageOf(makePage(40, 30)));
            }
            (void)!::write(pipe[1], path.constData(), size_t(path.size()));
            ::close(pipe[1]);
            ::pause();
            ::_exit(0);
        }
        ::close(pipe[1]);
        char buffer[4096];
        ssize_t length = 0;
        // Reads until end of file, which arrives once the child closes its write end. The parent
        // closed its own copy above, so the read does not block forever.
        while ((length = ::read(pipe[0], buffer, sizeof buffer)) > 0) {
            m_folder += QFile::decodeName(QByteArray(buffer, int(length)));
        }
        ::close(pipe[0]);
    }
    ~PartFolderOwner() { kill(); }
    PartFolderOwner(const PartFolderOwner&) = delete;
    PartFolderOwner& operator=(const PartFolderOwner&) = delete;

    const QString& folder() const { return m_folder; }

    // waitpid reaps the child so it is truly gone before removeStale looks for it. Resetting to -1
    // makes the destructor's call a no-op after an explicit kill.
    void kill() {
        if (m_process > 0) {
            ::kill(m_process, SIGKILL);
            ::waitpid(m_process, nullptr, 0);
            m_process = -1;
        }
    }

private:
    pid_t m_process = -1;
    QString m_folder;
};

/// Sets a file's modification time `age` into the past.
void age(const QString& path, std::chrono::seconds age) {
    // Both the access time and the modification time are set to `age` seconds before now.
    const time_t then = std::time(nullptr) - age.count();
    const utimbuf times{then, then};
    ::utime(QFile::encodeName(path).constData(), &times);
}

TEST_F(CapturePartDirectoryTest, FoldersOfKilledProgramsAreRemovedAndLiveOnesKept) {
    PartFolderOwner killed(m_parent.path());
    PartFolderOwner running(m_parent.path());
    ASSERT_TRUE(QFileInfo(killed.folder()).isDir());
    ASSERT_TRUE(QFileInfo(running.folder()).isDir());
    killed.kill();
    const auto ours = makeDirectory();
    ASSERT_TRUE(ours);
    ASSERT_TRUE(ours->store(imageOf(makePage(40, 30))).hasValue());

    // Folders without an owner file: an old one is stale, a new one may be a folder being made.
    const QString oldUnlocked = m_parent.filePath("Ferrowind-00000000-0000-0000-0000-00000000000A");
    const QString newUnlocked = m_parent.filePath("Ferrowind-00000000-0000-0000-0000-00000000000B");
    // Not part folders: other names, and a link to a folder, which is not followed.
    const QString otherName = m_parent.filePath("Ferrowind-notes");
    // A lower-case hex digit does not match the upper-case UUID pattern.
    const QString lowerCase = m_parent.filePath("Ferrowind-0000000a-0000-0000-0000-00000000000c");
    const QString linked = m_parent.filePath("Ferrowind-00000000-0000-0000-0000-00000000000D");
    for (const QString& path : {oldUnlocked, newUnlocked, otherName, lowerCase}) {
        ASSERT_TRUE(QDir().mkdir(path));
        age(path, std::chrono::hours(1));
    }
    // This folder is reset to now, which is inside the 10-minute limit, so it is kept as possibly
    // still being made.
    age(newUnlocked, std::chrono::seconds(0));
    ASSERT_TRUE(QFile::link(otherName, linked));

    // Exactly two folders are removed: the killed child's folder and the hour-old folder without
    // an owner. Live folders, our own folder, the new unlocked folder, non-matching names and the
    // link are all left alone.
    EXPECT_EQ(CapturePartDirectory::removeStale(m_parent.path(), std::chrono::minutes(10)), 2);
    EXPECT_FALSE(QFileInfo::exists(killed.folder()));
    EXPECT_FALSE(QFileInfo::exists(oldUnlocked));
    for (const QString& kept : {running.folder(), ours->path(), newUnlocked, otherName, lowerCase, linked}) {
        SCOPED_TRACE(kept.toStdString());
        EXPECT_TRUE(QFileInfo::exists(kept));
    }
    EXPECT_EQ(QDir(running.folder()).entryList({"*.png"}, QDir::Files).size(), 1)
        << "a live folder is untouched";
    // A second pass with the default age finds nothing left to remove.
    EXPECT_EQ(CapturePartDirectory::removeStale(m_parent.path()), 0) << "nothing more to remove";
}

TEST(CapturedPartTest, UnreadableFilesAreMissingImagesThatSayWhichFileAndWhy) {
    QTemporaryDir folder;
    const QString path = folder.filePath("gone.png");
    // The file part has a null first field and a path that was never written.
    const CapturedPart gone{CapturedPart::File{nullptr, path}};
    // The cause quotes the path in curly quotes and adds the system's error text.
    const std::string expectedCause = "“" + path.toStdString() + "”: No such file or directory";
    EXPECT_EQ(gone.pixelSize().error(), CaptureError(CaptureFailure::missingImage(), expectedCause));
    EXPECT_EQ(gone.loadImage().error(), CaptureError(CaptureFailure::missingImage(), expectedCause));

    const CapturedPart inMemory{CapturedPart::Image{imageOf(makePage(30, 20))}};
    EXPECT_EQ(*inMemory.pixelSize(), QSize(30, 20));
    // Encoding a null QImage fails with exportFailed and leaves no file behind.
    const auto written = CapturedPart::writePNG(QImage(), folder.filePath("empty.png"));
    EXPECT_EQ(written.error().failure, CaptureFailure::exportFailed());
    EXPECT_EQ(written.error().cause, "There is no image to encode.");
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("empty.png")));
}
