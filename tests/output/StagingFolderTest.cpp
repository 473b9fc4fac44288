/*
 * Exercises StagingFolder's cleanup of leftover staging folders in two ways: through
 * CaptureRenderState::writeParts run in forked child processes, and through direct calls to
 * StagingFolder::removeStale and StagingFolder::create. The child writers save a slow,
 * incompressible capture. The parent catches them part way by polling for a .Ferrowind-*.partial
 * folder that already holds its first part, then kills or stops them with signals. The helpers
 * list a destination's entries in name order and join them into one string, so a failed comparison
 * prints every name. Each test works in its own QTemporaryDir.
 */
#include <output/CaptureRenderState.h>
#include <output/StagingFolder.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace Ferrowind;
using namespace std::chrono_literals;

namespace {

/// A capture whose parts take a while to write: noise does not compress.
CaptureRenderState slowCapture() {
    CaptureRenderState state;
    // A fixed seed makes every run write the same pixels, and 12 parts of 800 by 800 random pixels
    // give a writer a window long enough to be caught part way.
    QRandomGenerator random(7);
    for (int part = 0; part < 12; ++part) {
        QImage image(800, 800, QImage::Format_RGBX8888);
        for (int y = 0; y < image.height(); ++y) {
            // RGBX8888 uses 4 bytes a pixel, so width 32-bit words fill one row exactly, e.g. 800
            // words for an 800 pixel row.
            random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
        }
        state.screenshot.parts.push_back(CapturedPart{CapturedPart::Image{std::move(image)}});
    }
    return state;
}

QStringList entries(const QString& folder) {
    // Hidden and system entries are included so dot-named staging folders and odd files are
    // counted, and sorting by name keeps the order stable; a dot sorts before letters, so a
    // staging folder lists ahead of Next.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

/// A list as one readable line, for comparisons whose failures show names.
std::string listed(const QStringList& names) {
    return names.join(QStringLiteral(" | ")).toStdString();
}

QStringList stagingFolders(const QString& folder) {
    // Staging folders start with a dot, so without QDir::Hidden the pattern would match nothing.
    return QDir(folder).entryList({QStringLiteral(".Ferrowind-*.partial")}, QDir::Dirs | QDir::Hidden);
}

bool eventually(const std::function<bool()>& condition) {
    // Polls every 2 ms and gives up after 120 seconds by returning false rather than failing, so
    // each caller decides what a timeout means.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

/// A process of its own that saves `state`'s parts as `folder`/`name`; it ends with 0 once they are saved.
pid_t saveInChild(const CaptureRenderState& state, const QString& folder, const QString& name) {
    // The child leaves through _exit, which skips the atexit handlers and stdio flushing that
    // belong to the parent's test run; a failed fork returns -1, which the callers' ASSERT_GT
    // catches.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(state.writeParts(folder, name).hasValue() ? 0 : 1);
    }
    return child;
}

/// Waits until a staging folder in `folder` other than those in `known` holds a finished part.
QString stagingWithAPart(const QString& folder, const QStringList& known = {}) {
    QString found;
    eventually([&] {
        for (const QString& name : stagingFolders(folder)) {
            // The first part's file is the sign that a writer is part way through its save, and
            // names in known are skipped so a second search does not find the first writer's
            // folder again.
            if (!known.contains(name) &&
                QFile::exists(folder + '/' + name + QStringLiteral("/Part 0001.png"))) {
                found = name;
                return true;
            }
        }
        return false;
    });
    // Empty when no such folder appears before the deadline.
    return found;
}

int exitStatus(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // Anything other than a normal exit, such as death by signal, reads as -1, so it never equals
    // a real exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StagingFolderTest, AWriteRemovesWhatAKilledWriterLeftButNeverWhatARunningOneWrites) {
    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    const QString folder = destination.path();
    // Made once and shared by both children, each of which writes its own copy after the fork.
    const CaptureRenderState capture = slowCapture();

    // One program is killed in the middle of saving its parts.
    const pid_t killed = saveInChild(capture, folder, QStringLiteral("Killed"));
    ASSERT_GT(killed, 0);
    const QString left = stagingWithAPart(folder);
    ASSERT_FALSE(left.isEmpty()) << "the killed program never wrote a part";
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    // SIGKILL gives the writer no chance to clean up, and the final name Killed never appears,
    // because the parts exist only in the staging folder until a save finishes.
    ASSERT_EQ(listed(entries(folder)), listed({left})) << "the kill left its staging folder";

    // Another one is writing, held still (a busy machine, or a stopped program) while the next save runs.
    const pid_t running = saveInChild(capture, folder, QStringLiteral("Running"));
    ASSERT_GT(running, 0);
    // left is passed as known so the search waits for the new writer's own staging folder; SIGSTOP
    // then freezes that writer mid-save.
    const QString writing = stagingWithAPart(folder, {left});
    ASSERT_FALSE(writing.isEmpty()) << "the running program never wrote a part";
    ::kill(running, SIGSTOP);

    CaptureRenderState small;
    small.screenshot.parts.push_back(
        CapturedPart{CapturedPart::Image{QImage(40, 30, QImage::Format_RGBX8888)}});
    // This save does its stale sweep while one staging folder belongs to a dead process and
    // another to a live but stopped one.
    const auto saved = small.writeParts(folder, QStringLiteral("Next"));
    ASSERT_TRUE(saved.hasValue()) << saved.error().message();
    // The dead writer's folder is gone and the stopped writer's survives; writing sorts first
    // because its name starts with a dot.
    EXPECT_EQ(listed(entries(folder)), listed({writing, QStringLiteral("Next")}));

    // The running program finishes what it was writing, all of it.
    ::kill(running, SIGCONT);
    // After SIGCONT the writer ends with 0 only if writeParts succeeded even though a sweep ran
    // during its write.
    EXPECT_EQ(exitStatus(running), 0);
    // Its staging folder has become Running, so no staging folder is left.
    EXPECT_EQ(listed(entries(folder)), listed({QStringLiteral("Next"), QStringLiteral("Running")}));
    // All 12 parts arrived, and none was lost to the sweep.
    EXPECT_EQ(entries(folder + QStringLiteral("/Running")).size(), 12);
    // removeStale returns how many folders it removed, and here none is left to remove.
    EXPECT_EQ(StagingFolder::removeStale(folder), 0);
}

TEST(StagingFolderTest, OnlyUnlockedStagingFoldersOfOursAreRemoved) {
    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    const QDir folder(destination.path());
    // A name of the exact staging shape, used below both for a real leftover and for the
    // impostors.
    const QString uuidName = QStringLiteral(".Ferrowind-0F8FAD5B-D9CB-469F-A165-70867728950E.partial");
    struct Case {
        const char* what;
        std::function<void()> make;
        QString name;
        bool removed;
    };
    const Case cases[] = {
        {"a left staging folder with parts in it",
         [&] {
             // mkpath creates the staging folder with a nested folder inside, so removal must be
             // recursive, and the part file shows that the folder holds content.
             folder.mkpath(uuidName + QStringLiteral("/inner"));
             QFile part(folder.filePath(uuidName + QStringLiteral("/Part 0001.png")));
             ASSERT_TRUE(part.open(QIODevice::WriteOnly));
         },
         uuidName, true},
        {"a folder of the user's own that merely looks alike",
         [&] { folder.mkdir(QStringLiteral(".Ferrowind-notes.partial")); },
         QStringLiteral(".Ferrowind-notes.partial"), false},
        {"a file under a staging name",
         [&] {
             QFile file(folder.filePath(uuidName));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         uuidName, false},
        {"a link under a staging name to a folder of the user's",
         [&] {
             folder.mkdir(QStringLiteral("Photos"));
             QFile::link(folder.filePath(QStringLiteral("Photos")), folder.filePath(uuidName));
         },
         uuidName, false},
    };
    // Each case makes one entry, sweeps, and checks that only a real folder under the exact
    // staging name is removed, with removeStale's count matching.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The make lambdas use ASSERT, which only returns from the lambda, so
        // ASSERT_NO_FATAL_FAILURE is what stops this loop when setup fails.
        ASSERT_NO_FATAL_FAILURE(c.make());
        const QStringList before = entries(folder.path());
        EXPECT_EQ(StagingFolder::removeStale(folder.path()), c.removed ? 1 : 0);
        QStringList expected = before;
        if (c.removed) {
            expected.removeOne(c.name);
        }
        EXPECT_EQ(listed(entries(folder.path())), listed(expected));
        // The destination is emptied and made again so the next case sees only its own entry.
        EXPECT_TRUE(QDir(folder.path()).removeRecursively() && QDir().mkpath(folder.path()));
    }

    // A staging folder of this program's own, being written, stays; once discarded it is gone.
    auto own = StagingFolder::create(folder.path());
    ASSERT_TRUE(own.hasValue());
    EXPECT_EQ(StagingFolder::removeStale(folder.path()), 0);
    EXPECT_TRUE(QFileInfo(own->path()).isDir());
    // The path is kept before the move because own is moved from; destroying the moved-to object
    // at the end of the block deletes the folder.
    const QString path = own->path();
    { StagingFolder discarded = std::move(*own); }
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
