#include <common/AtomicFile.h>

#include <support/SmallDisk.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace Ferrowind;

namespace {

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "ferrowind-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static std::string contents(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    static void put(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::span<const std::byte> bytes(const std::string& text) {
        return std::as_bytes(std::span(text.data(), text.size()));
    }
    /// The names in a folder, so that a test sees any temporary file left behind.
    static std::vector<std::string> entries(const std::filesystem::path& path) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder;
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
    EXPECT_EQ(info.st_mode & 0044, 0044u) << "a saved file is readable as any other file the user makes";
}

TEST_F(AtomicFileTest, ANameAsLongAsTheFileSystemAllowsCanBeWritten) {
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
    const auto committed = file->commit(AtomicFile::Existing::keep);
    ASSERT_FALSE(committed);
    EXPECT_NE(committed.error().description().find("File exists"), std::string::npos)
        << committed.error().description();
    EXPECT_EQ(contents(path), "the user's own");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"Report.pdf"});

    auto fresh = AtomicFile::create(folder / "Other.pdf");
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(fresh->write(std::string_view("new")));
    EXPECT_EQ(contents(fresh->temporaryPath()), "new")
        << "what was written can be read back before the commit";
    ASSERT_TRUE(fresh->commit(AtomicFile::Existing::keep));
    EXPECT_EQ(contents(folder / "Other.pdf"), "new");
}

TEST_F(AtomicFileTest, AMissingFolderIsAnErrorNamingThePathAndTheSystemsReason) {
    const auto path = folder / "gone" / "shot.png";
    const auto written = writeFileAtomically(path, bytes("x"));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().path, path.string());
    EXPECT_EQ(written.error().reason, "No such file or directory");
    EXPECT_EQ(written.error().description(), "“" + path.string() + "”: No such file or directory");
}

TEST_F(AtomicFileTest, AFullDiskIsReportedAndTheExistingFileIsNotReplacedByAShortOne) {
    std::string whyNot;
    auto disk = SmallDisk::mount(64 * 1024, &whyNot);
    if (!disk) {
        GTEST_SKIP() << whyNot;
    }
    const auto path = disk->root() / "shot.png";
    put(path, "the user's earlier file");
    disk->fill();

    // Sizes below and above a typical write buffer: a small file's failure must not wait for a late flush.
    for (const size_t size : {size_t{100}, size_t{10928}, size_t{200000}}) {
        SCOPED_TRACE(size);
        const auto written = writeFileAtomically(path, bytes(std::string(size, 'p')));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().reason, "No space left on device");
        EXPECT_EQ(contents(path), "the user's earlier file");
        EXPECT_EQ(entries(disk->root()), (std::vector<std::string>{"filler", "shot.png"}));
    }
}

} // namespace
