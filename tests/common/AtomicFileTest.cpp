/*
 * Checks AtomicFile and writeFileAtomically. Bytes go to a temporary file beside the target, and
 * commit either replaces the target or refuses when it exists. Each test runs in its own fresh
 * temporary folder and compares the folder's entries, so any temporary file left behind shows up.
 * Temporary files left by killed writers are removed on a later write. Those still held by a live
 * writer, and lookalikes of other kinds, are kept. Failures report the path and the system's
 * reason, including on a full disk mounted through SmallDisk.
 */
#include <common/AtomicFile.h>

#include <support/SmallDisk.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Ferrowind;

namespace {

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in the buffer itself, so afterwards pattern holds the path
        // of the folder it created.
        std::string pattern = (std::filesystem::temp_directory_path() / "ferrowind-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static std::string contents(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        // The empty braces make an end-of-stream iterator, so this reads every byte. A missing
        // file gives an empty string.
        return {std::istreambuf_iterator<char>(file), {}};
    }
    static void put(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::span<const std::byte> bytes(const std::string& text) {
        // The span views the string's own bytes, so it is valid only while that string lives. The
        // callers pass temporaries that last until the call returns.
        return std::as_bytes(std::span(text.data(), text.size()));
    }
    /// The names in a folder, so that a test sees any temporary file left behind.
    static std::vector<std::string> entries(const std::filesystem::path& path) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            names.push_back(entry.path().filename().string());
        }
        // Sorted so that comparisons do not depend on the order the directory lists its entries.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder;
};

/// A process of its own that has written part of `path` and holds it unfinished until it is killed.
class HalfWrittenInChild {
public:
    // The pipe lets the parent wait until the child has written, so a test never looks at the
    // folder before the temporary file exists.
    explicit HalfWrittenInChild(const std::filesystem::path& path) {
        int ready[2];
        if (::pipe(ready) != 0) {
            // If the pipe cannot be made, no child starts and isWriting() stays false.
            return;
        }
        m_child = ::fork();
        // The child writes but never commits, and it exits with 1 before signalling if the create
        // or the write fails.
        if (m_child == 0) {
            ::close(ready[0]);
            auto file = AtomicFile::create(path);
            if (!file || !file->write(std::string_view("half of it"))) {
                ::_exit(1);
            }
            (void)::write(ready[1], "w", 1);
            // pause() in a loop keeps the child, and its uncommitted file, alive until SIGKILL.
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char written = 0;
        // The parent closes its own write end first, so the read returns 0 instead of blocking if
        // the child exits without signalling. A failed fork leaves m_child at -1, and m_writing
        // false.
        m_writing = m_child > 0 && ::read(ready[0], &written, 1) == 1;
        ::close(ready[0]);
    }
    ~HalfWrittenInChild() { kill(); }

    bool isWriting() const { return m_writing; }
    void kill() {
        // waitpid blocks until the killed child has ended, so whatever runs after kill() sees the
        // process gone.
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
            // Resetting to -1 makes a second kill(), such as the one from the destructor, do
            // nothing.
            m_child = -1;
        }
    }

private:
    pid_t m_child = -1;
    bool m_writing = false;
};

TEST_F(AtomicFileTest, WritesANewFileAndReplacesAnOldOneWholeLeavingNothingElse) {
    const auto path = folder / "shot.png";
    ASSERT_TRUE(writeFileAtomically(path, bytes("first")));
    EXPECT_EQ(contents(path), "first");

    ASSERT_TRUE(writeFileAtomically(path, bytes("second, longer")));
    EXPECT_EQ(contents(path), "second, longer");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"shot.png"});

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // 0044 masks the group-read and other-read bits, and both must be set.
    EXPECT_EQ(info.st_mode & 0044, 0044u) << "a saved file is readable as any other file the user makes";
}

TEST_F(AtomicFileTest, ANameAsLongAsTheFileSystemAllowsCanBeWritten) {
    // The name is 254 bytes in all, near the 255-byte name limit of common file systems.
    const auto path = folder / (std::string(250, 'n') + ".png");
    ASSERT_TRUE(writeFileAtomically(path, bytes("long")));
    EXPECT_EQ(contents(path), "long");
}

TEST_F(AtomicFileTest, AFileNeverCommittedLeavesTheOldFileAndNoTrace) {
    const auto path = folder / "notes.txt";
    put(path, "kept");
    {
        auto file = AtomicFile::create(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write(std::string_view("half of a")));
    }
    EXPECT_EQ(contents(path), "kept");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"notes.txt"});
}

TEST_F(AtomicFileTest, ACommitThatKeepsAnExistingFileFailsAndLeavesBothAsTheyWere) {
    const auto path = folder / "Report.pdf";
    put(path, "the user's own");
    auto file = AtomicFile::create(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(std::string_view("new")));
    // Keep mode refuses an existing target. The error carries the system's text for EEXIST.
    const auto committed = file->commit(AtomicFile::Existing::keep);
    ASSERT_FALSE(committed);
    EXPECT_NE(committed.error().description().find("File exists"), std::string::npos)
        << committed.error().description();
    EXPECT_EQ(contents(path), "the user's own");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"Report.pdf"});

    // Other.pdf does not exist yet, so a commit in keep mode succeeds.
    auto fresh = AtomicFile::create(folder / "Other.pdf");
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(fresh->write(std::string_view("new")));
    EXPECT_EQ(contents(fresh->temporaryPath()), "new")
        << "what was written can be read back before the commit";
    ASSERT_TRUE(fresh->commit(AtomicFile::Existing::keep));
    EXPECT_EQ(contents(folder / "Other.pdf"), "new");
}

TEST_F(AtomicFileTest, AFileIsRemovedOnceItsWriterWasKilledButNeverWhileItWrites) {
    HalfWrittenInChild writer(folder / "shot.png");
    ASSERT_TRUE(writer.isWriting());
    // The temporary file's name is random, so it is taken from the folder rather than written out.
    const std::vector<std::string> unfinished = entries(folder);
    ASSERT_EQ(unfinished.size(), 1u);

    ASSERT_TRUE(writeFileAtomically(folder / "other.png", bytes("other")));
    // A write beside a live writer must leave that writer's temporary file alone.
    EXPECT_EQ(entries(folder), (std::vector<std::string>{unfinished[0], "other.png"}))
        << "a write beside a running writer took its file";

    writer.kill();
    // Killing the writer alone removes nothing; the leftover file goes only with the next write.
    EXPECT_EQ(entries(folder), (std::vector<std::string>{unfinished[0], "other.png"}));
    ASSERT_TRUE(writeFileAtomically(folder / "next.png", bytes("next")));
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"next.png", "other.png"}));
}

TEST_F(AtomicFileTest, OnlyUnheldTemporaryFilesOfOursAreRemoved) {
    // A name in the form of a temporary file; the case below whose middle part differs is a user
    // file and must stay.
    const std::string temporaryName = ".Ferrowind-a1B2c3.partial";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool removed;
    };
    // Only a regular file under a temporary name is removed. A folder, a link (whose target is the
    // user's file) and a FIFO (which could block whoever opens it) must survive.
    const Case cases[] = {
        {"a temporary file a killed writer left", [&] { put(folder / temporaryName, "half"); }, true},
        {"a file of the user's own that merely looks alike",
         [&] { put(folder / ".Ferrowind-notes.partial", "mine"); }, false},
        {"a folder under a temporary name",
         [&] { std::filesystem::create_directory(folder / temporaryName); }, false},
        {"a link under a temporary name to a file of the user's",
         [&] {
             put(folder / "photo.png", "mine");
             std::filesystem::create_symlink(folder / "photo.png", folder / temporaryName);
         },
         false},
        {"a FIFO under a temporary name, which must not hold the write up",
         [&] { ASSERT_EQ(::mkfifo((folder / temporaryName).c_str(), 0600), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ASSERT_NO_FATAL_FAILURE stops the test when an ASSERT inside the lambda, such as the
        // mkfifo check, fails.
        ASSERT_NO_FATAL_FAILURE(c.make());
        std::vector<std::string> expected = entries(folder);
        if (c.removed) {
            std::erase(expected, temporaryName);
        }
        expected.push_back("written.png");
        std::sort(expected.begin(), expected.end());
        ASSERT_TRUE(writeFileAtomically(folder / "written.png", bytes("new")));
        EXPECT_EQ(entries(folder), expected);
        // The folder is emptied and made again, so each case starts without the previous case's
        // files.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
    }
}

TEST_F(AtomicFileTest, AMissingFolderIsAnErrorNamingThePathAndTheSystemsReason) {
    const auto path = folder / "gone" / "shot.png";
    const auto written = writeFileAtomically(path, bytes("x"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().path, path.string());
    EXPECT_EQ(written.error().reason, "No such file or directory");
    // The path sits in typographic quotes, followed by the system's reason.
    EXPECT_EQ(written.error().description(), "“" + path.string() + "”: No such file or directory");
}

TEST_F(AtomicFileTest, AFullDiskIsReportedAndTheExistingFileIsNotReplacedByAShortOne) {
    std::string whyNot;
    // A 64 KiB disk may not be mountable where the test runs, and then the test is skipped with
    // the reason.
    auto disk = SmallDisk::mount(64 * 1024, &whyNot);
    if (!disk) {
        GTEST_SKIP() << whyNot;
    }
    const auto path = disk->root() / "shot.png";
    put(path, "the user's earlier file");
    // The filler takes up all free space, so every new write runs out of room.
    disk->fill();

    // Sizes below and above a typical write buffer: a small file's failure must not wait for a late flush.
    for (const size_t size : {size_t{100}, size_t{10928}, size_t{200000}}) {
        SCOPED_TRACE(size);
        // Each size must fail with ENOSPC. The earlier file keeps its content, and no temporary
        // file stays beside it and the filler.
        const auto written = writeFileAtomically(path, bytes(std::string(size, 'p')));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().reason, "No space left on device");
        EXPECT_EQ(contents(path), "the user's earlier file");
        EXPECT_EQ(entries(disk->root()), (std::vector<std::string>{"filler", "shot.png"}));
    }
}

} // namespace
