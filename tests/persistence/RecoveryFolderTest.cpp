/*
 * Tests RecoveryFolder against a real directory in a temporary home. Save then restore must give
 * back equal metadata and pixels, and a second save of the same id keeps its part files. A new
 * capture replaces the old one. Damaged, linked or special files make restore fail with a reason
 * and leave the folder untouched. Other tests cover a full disk, metadata broken before the next
 * save, and clearing a folder that is a link. The fixture owns the home and one RecoveryFolder at
 * home/LastCapture.
 */
#include "RecoveryCaptures.h"

#include <capture/CapturePartDirectory.h>
#include <persistence/RecoveryFolder.h>
#include <support/SmallDisk.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>

namespace Ferrowind::Testing {
namespace {

namespace fs = std::filesystem;

/// A recovery folder in a temporary home, and the entries it holds.
class RecoveryFolderTest : public testing::Test {
protected:
    fs::path home() const { return m_home.path().toStdString(); }
    fs::path folderPath() const { return home() / "LastCapture"; }
    fs::path originals(const KnownCapture& capture) const {
        return folderPath() / RecoveryFolder::originalsName(capture.metadata.id);
    }

    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folderPath())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    void expectRestores(const KnownCapture& expected) {
        const auto restored = m_folder.restore();
        ASSERT_TRUE(restored) << restored.error().text();
        ASSERT_TRUE(*restored);
        EXPECT_EQ((*restored)->metadata, expected.metadata);
        EXPECT_EQ(pixelsOf((*restored)->screenshot), pixelsOf(expected.screenshot));
    }

    QTemporaryDir m_home;
    // Members are built in declaration order, so m_home exists before this initializer asks for
    // its path.
    RecoveryFolder m_folder{folderPath(), m_home.path()};
};

TEST_F(RecoveryFolderTest, ACaptureMakesTheRoundTripWithItsPixelsEditsHistoryAndCorrections) {
    KnownCapture capture = knownCapture(1, 0);
    // A finished capture holds its parts as files, the last one often still in memory.
    auto partFolder = CapturePartDirectory::create(m_home.path());
    ASSERT_TRUE(partFolder);
    // Seed 10 is what knownCapture uses for variant 1's first part, so the stored file holds the
    // same pixels the in-memory part had.
    capture.screenshot.parts[0] = *(*partFolder)->store(patternImage(240, 900, 10));
    ASSERT_TRUE(m_folder.save(capture.screenshot, capture.metadata));

    struct stat status {};
    ASSERT_EQ(::stat(folderPath().c_str(), &status), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // The originals folder is named by the capture's id.
    EXPECT_EQ(entries(), (std::set<std::string>{"Capture.json", "7E57CA9E-0000-4000-8000-000000000001"}));
    for (const char* name : {"Part 0001.png", "Part 0002.png", "Part 0003.png"}) {
        EXPECT_TRUE(fs::is_regular_file(originals(capture) / name)) << name;
    }
    expectRestores(capture);
}

TEST_F(RecoveryFolderTest, AnotherEditOfTheSameCaptureRewritesOnlyItsMetadata) {
    const KnownCapture first = knownCapture(1, 0);
    ASSERT_TRUE(m_folder.save(first.screenshot, first.metadata));
    const fs::path part = originals(first) / "Part 0002.png";
    struct stat before {};
    // The inode identifies the file itself, so an equal inode after the second save shows the part
    // was not written again.
    ASSERT_EQ(::stat(part.c_str(), &before), 0);

    const KnownCapture edited = knownCapture(1, 1);
    // Revision 1 differs only in its edits, so only Capture.json needs to change.
    ASSERT_NE(edited.metadata, first.metadata);
    ASSERT_TRUE(m_folder.save(edited.screenshot, edited.metadata));
    struct stat after {};
    ASSERT_EQ(::stat(part.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the part file is the one written first";
    expectRestores(edited);
}

TEST_F(RecoveryFolderTest, ANewCaptureReplacesTheOldOneAndStaleEntriesGoButTheUsersStay) {
    const KnownCapture old = knownCapture(1, 0);
    ASSERT_TRUE(m_folder.save(old.screenshot, old.metadata));
    // A user's folder, a folder named like another capture's originals, and a file named like a
    // staging leftover.
    fs::create_directory(folderPath() / "notes");
    fs::create_directory(folderPath() / "0F0F0F0F-1111-4222-8333-444455556666");
    std::ofstream(folderPath() / ".Ferrowind-a1b2c3") << "left by a killed write";

    const KnownCapture next = knownCapture(2, 0);
    ASSERT_TRUE(m_folder.save(next.screenshot, next.metadata));
    // notes stays, while the old originals, the other id-named folder and the staging leftover are
    // removed.
    EXPECT_EQ(entries(),
              (std::set<std::string>{"Capture.json", "notes", "7E57CA9E-0000-4000-8000-000000000002"}));
    expectRestores(next);
}

TEST_F(RecoveryFolderTest, WithoutMetadataNothingIsRestoredAndLeftOverOriginalsArePruned) {
    // A missing folder means no copy rather than an error, so value() is reached on a success.
    EXPECT_EQ(m_folder.restore().value(), std::nullopt) << "no folder at all";
    const KnownCapture capture = knownCapture(1, 0);
    ASSERT_TRUE(m_folder.save(capture.screenshot, capture.metadata));
    fs::remove(folderPath() / "Capture.json");
    fs::create_directory(folderPath() / "notes");
    // Without Capture.json the originals belong to nothing and are pruned, while notes is not the
    // program's and stays.
    EXPECT_EQ(m_folder.restore().value(), std::nullopt);
    EXPECT_EQ(entries(), std::set<std::string>{"notes"});
}

TEST_F(RecoveryFolderTest, ADamagedOrHostileCopyIsRefusedWithItsReasonAndLeftAsItWas) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder, const fs::path& originals)> damage;
        // True when restore must report CaptureFailure::missingImage.
        bool missingImage;
        std::string named; ///< the file the error text names
    };
    // Reads Capture.json, lets change alter the object and writes it back whole, so each case
    // changes one thing in an otherwise valid copy.
    const auto writeJson = [](const fs::path& folder, const std::function<void(QJsonObject&)>& change) {
        QFile file(QString::fromStdString((folder / "Capture.json").string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        change(object);
        std::ofstream(folder / "Capture.json", std::ios::trunc)
            << QJsonDocument(object).toJson().toStdString();
    };
    const auto outside = home() / "outside";
    const Case cases[] = {
        {"metadata cut off",
         [](const fs::path& folder, const fs::path&) { fs::resize_file(folder / "Capture.json", 40); }, false,
         "Capture.json"},
        {"metadata of the wrong type",
         [&](const fs::path& folder, const fs::path&) {
             writeJson(folder, [](QJsonObject& o) { o["edits"] = "none"; });
         },
         false, "Capture.json"},
        {"no parts",
         [&](const fs::path& folder, const fs::path&) {
             // Every part-indexed value is emptied too, so the zero count is the only fault, and
             // it is still reported as a missing image.
             writeJson(folder, [](QJsonObject& o) {
                 o["partCount"] = 0;
                 o["edits"] = QJsonObject();
                 o["sourceCorrections"] = QJsonObject();
                 o.remove("editHistory");
             });
         },
         true, "Capture.json"},
        {"the shown part one past the last",
         [&](const fs::path& folder, const fs::path&) {
             // With three parts, the valid indexes are 0 to 2.
             writeJson(folder, [](QJsonObject& o) { o["selectedPart"] = 3; });
         },
         true, "Capture.json"},
        {"no originals", [](const fs::path&, const fs::path& originals) { fs::remove_all(originals); }, true,
         "7E57CA9E-0000-4000-8000-000000000001"},
        {"a part missing",
         [](const fs::path&, const fs::path& originals) { fs::remove(originals / "Part 0002.png"); }, true,
         "Part 0002.png"},
        {"a part that does not decode",
         [](const fs::path&, const fs::path& originals) {
             // Halving the file leaves a PNG that cannot be decoded.
             fs::resize_file(originals / "Part 0003.png", fs::file_size(originals / "Part 0003.png") / 2);
         },
         true, "Part 0003.png"},
        {"a part that is a link to a picture elsewhere",
         [&](const fs::path&, const fs::path& originals) {
             // The picture is moved out and linked back, so its bytes are intact and only the link
             // makes it unacceptable.
             fs::rename(originals / "Part 0001.png", outside / "picture.png");
             fs::create_symlink(outside / "picture.png", originals / "Part 0001.png");
         },
         true, "Part 0001.png"},
        {"originals that are a link to a folder elsewhere",
         [&](const fs::path&, const fs::path& originals) {
             fs::rename(originals, outside / "originals");
             fs::create_directory_symlink(outside / "originals", originals);
         },
         true, "7E57CA9E-0000-4000-8000-000000000001"},
        {"metadata that is a link",
         [&](const fs::path& folder, const fs::path&) {
             fs::rename(folder / "Capture.json", outside / "Capture.json");
             fs::create_symlink(outside / "Capture.json", folder / "Capture.json");
         },
         false, "Capture.json"},
        {"a part that is a pipe, which would block a reader",
         [](const fs::path&, const fs::path& originals) {
             fs::remove(originals / "Part 0002.png");
             // A restore that opened this FIFO for reading would block until a writer appeared, so
             // the test would hang instead of failing.
             ASSERT_EQ(::mkfifo((originals / "Part 0002.png").c_str(), 0600), 0);
         },
         true, "Part 0002.png"},
        {"metadata that is a folder",
         [](const fs::path& folder, const fs::path&) {
             fs::remove(folder / "Capture.json");
             fs::create_directory(folder / "Capture.json");
         },
         false, "Capture.json"},
    };
    const KnownCapture capture = knownCapture(1, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh save and an empty outside folder.
        fs::remove_all(folderPath());
        fs::remove_all(outside);
        fs::create_directory(outside);
        ASSERT_TRUE(m_folder.save(capture.screenshot, capture.metadata));
        c.damage(folderPath(), originals(capture));
        // Entries are listed after the damage, so the check below shows that restore itself
        // deleted nothing.
        const std::set<std::string> before = entries();

        const auto restored = m_folder.restore();
        ASSERT_FALSE(restored);
        // Metadata faults report some other failure, while missing, broken or linked parts and
        // originals report missingImage.
        EXPECT_EQ(restored.error().failure == CaptureFailure::missingImage(), c.missingImage);
        EXPECT_NE(restored.error().text().find(c.named), std::string::npos) << restored.error().text();
        EXPECT_EQ(entries(), before) << "a damaged copy is left for the user";
    }
}

TEST_F(RecoveryFolderTest, DamagedMetadataCountsAsNoCopyForTheNextWrite) {
    const KnownCapture capture = knownCapture(1, 0);
    ASSERT_TRUE(m_folder.save(capture.screenshot, capture.metadata));
    // A lone brace is unreadable JSON, and with part 1 also gone, the save below succeeds only if
    // it writes every part again instead of keeping the existing originals of the same id.
    std::ofstream(folderPath() / "Capture.json", std::ios::trunc) << "{";
    fs::remove(originals(capture) / "Part 0001.png");
    ASSERT_TRUE(m_folder.save(capture.screenshot, capture.metadata));
    expectRestores(capture);
}

TEST_F(RecoveryFolderTest, AFullDiskFailsTheWriteWithItsReasonAndKeepsTheOlderCopy) {
    std::string whyNot;
    // 1 << 20 bytes is 1 MiB, and where such a disk cannot be mounted the test is skipped with the
    // reason.
    std::optional<SmallDisk> disk = SmallDisk::mount(1 << 20, &whyNot);
    if (!disk) {
        GTEST_SKIP() << whyNot;
    }
    RecoveryFolder folder(disk->root() / "LastCapture", m_home.path());
    // Two 64 by 64 parts fit easily, whereas the default 240 by 900 capture saved after fill()
    // does not.
    const KnownCapture old = knownCapture(1, 0, 64, 64, 2);
    ASSERT_TRUE(folder.save(old.screenshot, old.metadata));
    disk->fill();

    const KnownCapture next = knownCapture(2, 0);
    const auto saved = folder.save(next.screenshot, next.metadata);
    ASSERT_FALSE(saved);
    // The error text carries the system's message for ENOSPC.
    EXPECT_NE(saved.error().text().find("No space left on device"), std::string::npos)
        << saved.error().text();
    // No half-written originals of the new id remain.
    EXPECT_FALSE(fs::exists(disk->root() / "LastCapture" / RecoveryFolder::originalsName(next.metadata.id)));
    const auto restored = folder.restore();
    ASSERT_TRUE(restored && *restored);
    EXPECT_EQ((*restored)->metadata, old.metadata);
    EXPECT_EQ(pixelsOf((*restored)->screenshot), pixelsOf(old.screenshot));
}

TEST_F(RecoveryFolderTest, ClearingRemovesTheFolderAndALinkNeverWhatItPointsTo) {
    // Clearing a folder that does not exist succeeds.
    EXPECT_TRUE(m_folder.clear()) << "nothing to remove";
    const KnownCapture capture = knownCapture(1, 0);
    ASSERT_TRUE(m_folder.save(capture.screenshot, capture.metadata));
    ASSERT_TRUE(m_folder.clear());
    EXPECT_FALSE(fs::exists(folderPath()));

    fs::create_directory(home() / "precious");
    std::ofstream(home() / "precious" / "keep.txt") << "mine";
    // LastCapture is now a link to a folder of the user's.
    fs::create_directory_symlink(home() / "precious", folderPath());
    EXPECT_FALSE(m_folder.save(capture.screenshot, capture.metadata))
        << "a linked folder is not written into";
    // clear removes the link itself, and the file it pointed to survives.
    ASSERT_TRUE(m_folder.clear());
    EXPECT_TRUE(fs::exists(home() / "precious" / "keep.txt"));
}

} // namespace
} // namespace Ferrowind::Testing
