/*
 * Checks PicturesExport, which saves a single image as a PNG, or a multi-part capture as a folder
 * of parts, inside a screenshots folder under a temporary home. save creates that folder when it
 * is missing, picks the first name that no existing entry holds, and returns the path it wrote.
 * When the folder cannot be used, save fails with a message meant for the user. baseName and
 * candidateName build those names from the time and a counter.
 */
#include <capture/PngCodec.h>
#include <output/PicturesExport.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Ferrowind;

namespace {

// These are the exact user-facing messages the save errors must carry, compared word for word.
const QString deniedText = QStringLiteral(
    "Ferrowind can’t write to your Pictures folder. Check its permissions, or save the screenshot as a PNG.");
const QString unavailableText =
    QStringLiteral("The Pictures folder is unavailable. You can still save the screenshot as a PNG.");

QImage filledImage(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGBX8888);
    image.fill(colour);
    return image;
}

class PicturesExportTest : public testing::Test {
protected:
    // Every path lives under the temporary home, so the real Pictures folder is never touched.
    QString path(const QString& name) const { return QDir(m_home.path()).filePath(name); }
    QString screenshots() const { return path(QStringLiteral("Pictures/Screenshots")); }
    QStringList entries(const QString& folder) const {
        // QDir::System makes broken symbolic links appear, so the dangling link planted below
        // counts as an entry.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                                      QDir::Name);
    }
    static void write(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Returns an empty array when the file cannot be opened, so any comparison with expected
    // contents then fails.
    static QByteArray read(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QTemporaryDir m_home;
    // Two in-memory parts with no edits, enough to make save write a folder of parts instead of
    // one file.
    CaptureRenderState m_twoParts{
        CapturedScreenshot{{CapturedPart{CapturedPart::Image{filledImage(30, 20, Qt::red)}},
                            CapturedPart{CapturedPart::Image{filledImage(30, 10, Qt::blue)}}}},
        {}};
};

TEST_F(PicturesExportTest, TheFolderIsCreatedAndTheImageSavedUnderTheBaseName) {
    const QImage image = filledImage(40, 30, Qt::green);
    const auto saved = PicturesExport::save(image, screenshots(), QStringLiteral("Shot"));
    ASSERT_TRUE(saved.hasValue()) << saved.error().message();
    EXPECT_EQ(*saved, QDir(screenshots()).filePath(QStringLiteral("Shot.png")));
    EXPECT_EQ(entries(screenshots()), QStringList{QStringLiteral("Shot.png")});
    // Reading back only the pixel size confirms the file decodes as a PNG with the right
    // dimensions.
    const auto size = PngCodec::pixelSize(*saved);
    ASSERT_TRUE(size.hasValue());
    EXPECT_EQ(*size, image.size());
}

TEST_F(PicturesExportTest, ATakenNameIsNeverReplaced) {
    ASSERT_TRUE(QDir().mkpath(screenshots()));
    const QDir folder(screenshots());
    write(folder.filePath(QStringLiteral("Shot.png")), "the user's earlier screenshot");
    // A dangling link holds its name too: a save must not write through it.
    ASSERT_EQ(::symlink("/nonexistent/elsewhere.png", QFile::encodeName(folder.filePath("Shot (2).png"))), 0);
    ASSERT_TRUE(folder.mkdir(QStringLiteral("Shot")));

    const auto image =
        PicturesExport::save(filledImage(4, 4, Qt::red), screenshots(), QStringLiteral("Shot"));
    ASSERT_TRUE(image.hasValue()) << image.error().message();
    // "Shot.png" is a file and "Shot (2).png" is a link, so the image gets the third candidate.
    EXPECT_EQ(*image, folder.filePath(QStringLiteral("Shot (3).png")));
    const auto parts = PicturesExport::save(m_twoParts, screenshots(), QStringLiteral("Shot"));
    ASSERT_TRUE(parts.hasValue()) << parts.error().message();
    // Folder candidates are checked without the .png suffix: "Shot" is taken by a folder but "Shot
    // (2)" is free, so the parts folder takes that name.
    EXPECT_EQ(*parts, folder.filePath(QStringLiteral("Shot (2)")));

    EXPECT_EQ(read(folder.filePath(QStringLiteral("Shot.png"))), "the user's earlier screenshot");
    EXPECT_EQ(entries(screenshots()),
              (QStringList{"Shot", "Shot (2)", "Shot (2).png", "Shot (3).png", "Shot.png"}));
    EXPECT_EQ(entries(folder.filePath(QStringLiteral("Shot (2)"))),
              (QStringList{"Part 0001.png", "Part 0002.png"}));
    // The folder that already held the name Shot is left untouched and still empty.
    EXPECT_TRUE(entries(folder.filePath(QStringLiteral("Shot"))).isEmpty());
}

TEST_F(PicturesExportTest, AFolderThatCannotBeUsedIsRefusedWithItsText) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString text;
    };
    const Case cases[] = {
        {"no Pictures location", [] {}, unavailableText},
        {"a file where the folder belongs",
         [this] {
             ASSERT_TRUE(QDir().mkpath(path("Pictures")));
             write(screenshots(), "not a folder");
         },
         unavailableText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // The first case passes an empty folder path; the second passes the Screenshots path,
        // which prepare has turned into a regular file.
        const QString folder = std::string_view(c.name) == "no Pictures location" ? QString() : screenshots();
        const auto image = PicturesExport::save(filledImage(4, 4, Qt::red), folder, QStringLiteral("Shot"));
        ASSERT_FALSE(image.hasValue());
        EXPECT_EQ(QString::fromStdString(image.error().message()), c.text);
        // The parts save must fail with the same text as the single-image save.
        const auto parts = PicturesExport::save(m_twoParts, folder, QStringLiteral("Shot"));
        ASSERT_FALSE(parts.hasValue());
        EXPECT_EQ(QString::fromStdString(parts.error().message()), c.text);
    }
}

TEST_F(PicturesExportTest, AFolderWithoutWritePermissionIsDenied) {
    // Permission bits do not stop root from writing, so the save could not fail here.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes to any folder; the integration tests use a read-only disk instead";
    }
    ASSERT_TRUE(QDir().mkpath(screenshots()));
    // Mode 0555 keeps reading and listing but removes write permission from the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(screenshots()), 0555), 0);
    // The write bit is restored right after the save and before any assertion, so QTemporaryDir
    // can still delete the folder if an assertion ends the test early.
    const auto image =
        PicturesExport::save(filledImage(4, 4, Qt::red), screenshots(), QStringLiteral("Shot"));
    ::chmod(QFile::encodeName(screenshots()), 0755);
    ASSERT_FALSE(image.hasValue());
    EXPECT_EQ(QString::fromStdString(image.error().message()), deniedText);
    // The failed save must leave no partial file behind.
    EXPECT_TRUE(entries(screenshots()).isEmpty());
}

TEST(PicturesExportNames, NamesFollowTheTimeAndCountUpOnCollision) {
    const QDateTime time(QDate(2026, 12, 14), QTime(9, 41, 7));
    // The date and time follow a fixed prefix as yyyy-MM-dd hh.mm.ss, taken from the time as
    // given.
    EXPECT_EQ(PicturesExport::baseName(time), "Ferrowind Screenshot 2026-12-14 09.41.07");
    // Counter 1 gives the bare name; higher counters are appended in parentheses, as the collision
    // test above relies on.
    EXPECT_EQ(PicturesExport::candidateName(QStringLiteral("A"), 1), "A");
    EXPECT_EQ(PicturesExport::candidateName(QStringLiteral("A"), 12), "A (12)");
    EXPECT_TRUE(PicturesExport::screenshotsFolder().endsWith(QStringLiteral("/Screenshots")));
}

} // namespace
