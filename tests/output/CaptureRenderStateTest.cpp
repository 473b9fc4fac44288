/*
 * Checks CaptureRenderState against a real capture. The fixture stores two of its three parts
 * through a CapturePartDirectory and crops the second part. The tests then write every part into a
 * named folder, confirm that a failed write leaves the destination as it was, and read single
 * parts back as documents. writeParts takes a destination folder and a name, and returns the path
 * of the folder it made; its errors carry an optional CaptureFailure and the file system's message
 * as the cause.
 */
#include <capture/CapturePartDirectory.h>
#include <capture/PngCodec.h>
#include <output/CaptureRenderState.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

// Fills the whole image with one colour, so pixel (0, 0) of a written part shows which part it
// came from.
QImage filledImage(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGBX8888);
    image.fill(colour);
    return image;
}

/// A capture of three parts: one in memory and two stored as files, the second cropped.
class CaptureRenderStateTest : public testing::Test {
protected:
    // Each failure case also calls this directly, which replaces the directory and the state with
    // freshly stored files.
    void SetUp() override {
        ASSERT_TRUE(m_destination.isValid());
        auto directory = CapturePartDirectory::create(m_parts.path());
        ASSERT_TRUE(directory.hasValue());
        m_directory = *directory;
        auto second = m_directory->store(filledImage(40, 30, Qt::green));
        auto third = m_directory->store(filledImage(40, 20, Qt::blue));
        ASSERT_TRUE(second.hasValue() && third.hasValue());
        // Part 0 is the 40×50 red image kept in memory; parts 1 and 2 are the stored 40×30 green
        // and 40×20 blue files.
        m_state.screenshot.parts = {CapturedPart{CapturedPart::Image{filledImage(40, 50, Qt::red)}}, *second,
                                    *third};
        // Edits are looked up by part index, so only the green part gets the 10×8 crop at (5, 5).
        m_state.edits[1] = {ScreenshotEdit{ScreenshotEdit::Crop{QRectF(5, 5, 10, 8)}}};
    }

    QStringList destinationEntries() const {
        // Hidden entries are listed too, so a leftover dot-named staging folder would show up in
        // the comparison.
        return QDir(m_destination.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_parts;
    QTemporaryDir m_destination;
    std::shared_ptr<CapturePartDirectory> m_directory;
    CaptureRenderState m_state;
};

TEST_F(CaptureRenderStateTest, WritesEveryPartInReadingOrderWithItsOwnEdits) {
    const auto written = m_state.writeParts(m_destination.path(), QStringLiteral("Export"));
    ASSERT_TRUE(written.hasValue()) << written.error().message();
    // The returned path is the new folder itself, destination/Export.
    EXPECT_EQ(*written, QDir(m_destination.path()).filePath(QStringLiteral("Export")));
    EXPECT_EQ(destinationEntries(), QStringList{QStringLiteral("Export")}); // no staging folder is left

    const QDir folder(*written);
    // Parts are numbered from 1 with four digits, in the order of screenshot.parts.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Part 0001.png"), QStringLiteral("Part 0002.png"),
                           QStringLiteral("Part 0003.png")}));
    struct Case {
        const char* file;
        QSize size;
        QColor colour;
    };
    // The second file is 10×8 because its crop was applied; the other two keep their stored sizes.
    const Case cases[] = {{"Part 0001.png", {40, 50}, Qt::red},
                          {"Part 0002.png", {10, 8}, Qt::green},
                          {"Part 0003.png", {40, 20}, Qt::blue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QImageReader reader(folder.filePath(QString::fromUtf8(c.file)));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.pixelColor(0, 0).rgb(), c.colour.rgb());
    }

    // In place it is a folder like any other the user makes, not one only its writer may open.
    const QString madeByHand = QDir(m_destination.path()).filePath(QStringLiteral("Made by hand"));
    ASSERT_TRUE(QDir().mkdir(madeByHand));
    // The reference folder is made by mkdir in the same place, so the check does not depend on the
    // umask or on fixed permission bits.
    EXPECT_EQ(QFileInfo(*written).permissions(), QFileInfo(madeByHand).permissions());
}

TEST_F(CaptureRenderStateTest, AFailureLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::function<void(CaptureRenderState&, const QString& destination)> breakIt;
        std::optional<CaptureFailure> failure;
        std::string reason; ///< the file system's words, in the cause
    };
    const Case cases[] = {
        {"the last part's file is gone",
         [](CaptureRenderState& state, const QString&) {
             // Part 2 was stored as a file in SetUp, so the variant holds CapturedPart::File, and
             // deleting its path leaves the part unreadable.
             QFile::remove(std::get<CapturedPart::File>(state.screenshot.parts[2].value).path);
         },
         CaptureFailure::missingImage(), "No such file or directory"},
        {"a folder of that name exists",
         [](CaptureRenderState&, const QString& destination) {
             QDir(destination).mkdir(QStringLiteral("Export"));
         },
         std::nullopt, "File exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // breakIt changes the files or the state, so each case starts from a new fixture.
        SetUp();
        c.breakIt(m_state, m_destination.path());
        const QStringList before = destinationEntries();
        const auto written = m_state.writeParts(m_destination.path(), QStringLiteral("Export"));
        ASSERT_FALSE(written.hasValue());
        // A missing file reports missingImage, but an existing folder is not a capture failure, so
        // its expected failure is empty and only the cause names the error.
        EXPECT_EQ(written.error().failure, c.failure);
        EXPECT_NE(written.error().cause.find(c.reason), std::string::npos) << written.error().cause;
        EXPECT_EQ(destinationEntries(), before);
        // Clearing and recreating the destination keeps one case's leftovers out of the next
        // case's before listing.
        QDir(m_destination.path()).removeRecursively();
        QDir().mkpath(m_destination.path());
    }
}

TEST_F(CaptureRenderStateTest, DocumentsCarryTheirPartsEdits) {
    const auto cropped = m_state.document(1);
    ASSERT_TRUE(cropped.hasValue());
    // The original is the stored 40×30 image, uncropped; the crop travels separately in edits.
    EXPECT_EQ(cropped->original.size(), QSize(40, 30));
    EXPECT_EQ(cropped->edits, m_state.edits[1]);
    EXPECT_TRUE(m_state.document(0)->edits.empty());
    // Index 3 is one past the last part, so document returns missingImage instead of a document.
    EXPECT_EQ(m_state.document(3).error(), CaptureFailure::missingImage());
}

} // namespace
