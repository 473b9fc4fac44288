/*
 * Checks the controller's searchable PDF export end to end. A capture of a scripted page is taken
 * to preview, then saved either through the save dialog or straight into a folder. The written
 * file is read back as text with pdftotext. Each test starts from showOnePart or showTwoParts,
 * which leave the controller in preview, and then inspects status, alert and the files in a
 * temporary save folder. The scripted recognizer's "Sample text" shows that recognition reached
 * the PDF.
 */
#include <support/CaptureModelFixture.h>

#include <support/SyntheticPage.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Ferrowind;
using namespace Ferrowind::Testing;
using namespace std::chrono_literals;

namespace {

// The area starts 40 columns inside the browser, is 200 columns wide and covers the browser's full
// 300 rows, so it stays inside the window.
const QRect browserBounds(100, 100, 320, 300);
const QRectF captureArea(140, 100, 200, 300);
// Where the scripted recognizer reads its line in every tile.
const QRectF sampleLine(40, 40, 100, 16);

// Returns whatever pdftotext printed to standard output, in UTF-8. If the tool fails or runs past
// 60 seconds, the result may be partial or empty, and a test then fails on its contains check
// rather than here.
QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each call gets a fresh id, so each call adds a separate annotation holding one numbered step
// with its note at a fixed point.
ScreenshotAnnotation noted(int number, const QString& note) {
    return {QUuid::createUuid(),
            {ScreenshotAnnotation::Step{QPointF(150, 120), number, std::nullopt, note, {}}}};
}

class PDFTest : public CaptureModelFixture {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            GTEST_SKIP() << "pdftotext is missing: run scripts/install-deps";
        }
    }
    // Hidden files are listed too, so a temporary or half-written file left beside the PDF makes a
    // count or name check fail.
    QStringList saved() const {
        return QDir(m_saveFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void showOnePart() {
        addBrowser(browserBounds, makePage(320, 1500, 5));
        makeModel();
        startCaptureWithFirstFrame(captureArea);
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview) << model().alert().toStdString();
    }
    // With parts capped at 900 rows, the 1500-row page can't fit in one part. fillParts(1)
    // completes the first part, and six seconds of Auto-scroll capture the rest into a second.
    void showTwoParts() {
        addBrowser(browserBounds, makePage(320, 1500, 7));
        makeModel(900);
        startCaptureWithFirstFrame(captureArea);
        fillParts(1);
        if (!model().isAutoScrolling()) { // a new part goes on with Auto-scroll
            model().toggleAutoScroll();
        }
        advance(6s);
        finish();
        ASSERT_TRUE(model().hasMultipleParts());
    }

    QTemporaryDir m_saveFolder;
};

TEST_F(PDFTest, SaveAsksWhereThenWritesTheSearchablePDF) {
    showOnePart();
    model().save(ScreenshotExport::pdf);
    ASSERT_TRUE(m_dialogs.isOpen());
    EXPECT_EQ(m_dialogs.proposedNames.back(), "Screenshot.pdf");
    EXPECT_TRUE(model().saving());
    m_dialogs.answer(m_saveFolder.filePath(QStringLiteral("Screenshot.pdf")));
    settle();
    EXPECT_FALSE(model().saving());
    EXPECT_EQ(model().alert(), "");
    EXPECT_EQ(model().status(), "Searchable PDF saved");
    EXPECT_EQ(saved(), QStringList{QStringLiteral("Screenshot.pdf")});
    EXPECT_TRUE(pdfText(m_saveFolder.filePath(QStringLiteral("Screenshot.pdf"))).contains("Sample text"));

    // A second save answered with no path is a cancelled dialog. Saving must end at once, and no
    // file may be added.
    model().save(ScreenshotExport::pdf);
    m_dialogs.answer(std::nullopt);
    EXPECT_FALSE(model().saving());
}

TEST_F(PDFTest, ARedactedLineIsNotInThePDF) {
    showOnePart();
    // The mask covers the recognizer's line with 2 pixels to spare on each side, giving (38, 38,
    // 104, 20), so no part of it stays readable.
    model().apply(ScreenshotEdit{ScreenshotEdit::Mask{sampleLine.adjusted(-2, -2, 2, 2)}});
    settle();
    // savePDF writes without a dialog and chooses the name itself, which is why the name is taken
    // from the folder listing.
    model().savePDF(m_saveFolder.path());
    settle();
    ASSERT_EQ(saved().size(), 1);
    const QString text = pdfText(m_saveFolder.filePath(saved().front()));
    EXPECT_FALSE(text.contains("Sample")) << text.toStdString();
}

TEST_F(PDFTest, ThePresetWritesNewFilesOfEveryPartWithTheirNotes) {
    showTwoParts();
    model().setIncludeStepNotesInPDF(true);
    model().insertStep(noted(1, QStringLiteral("Open the list")), 1, false);
    settle();
    // Index 1 is the second part, so the next note is filed under "Part 2" in the PDF.
    model().selectPart(1);
    settle();
    model().insertStep(noted(1, QStringLiteral("Pick the last row")), 1, false);
    settle();

    model().savePDF(m_saveFolder.path());
    settle();
    EXPECT_EQ(model().status(), "All parts saved as a searchable PDF");
    // The two saves fall within one second, so the time alone can't tell their names apart. The
    // eight hex digits after the timestamp must do it.
    model().savePDF(m_saveFolder.path());
    settle();
    EXPECT_EQ(model().alert(), "");
    const QStringList files = saved();
    ASSERT_EQ(files.size(), 2) << "two saves within a second give two files";
    for (const QString& file : files) {
        EXPECT_TRUE(
            QRegularExpression(
                QStringLiteral("^Ferrowind \\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ [0-9A-F]{8}\\.pdf$"))
                .match(file)
                .hasMatch())
            << file.toStdString();
    }
    const QString text = pdfText(m_saveFolder.filePath(files.front()));
    EXPECT_TRUE(text.contains("Part 1, Step 1. Open the list")) << text.toStdString();
    EXPECT_TRUE(text.contains("Part 2, Step 1. Pick the last row")) << text.toStdString();
    EXPECT_GE(text.count("Sample text"), 2) << "each part's text is recognised";
}

TEST_F(PDFTest, AFailedPresetSaveSaysWhyAndLeavesNothing) {
    showOnePart();
    model().savePDF(m_saveFolder.filePath(QStringLiteral("missing folder")));
    settle();
    EXPECT_FALSE(model().saving());
    EXPECT_TRUE(model().alert().startsWith("Couldn’t save the PDF. ")) << model().alert().toStdString();
    EXPECT_TRUE(model().alert().contains("No such file or directory")) << model().alert().toStdString();
    EXPECT_TRUE(saved().isEmpty());

    // From here on recognition fails, and no earlier result is left to reuse. The PDF can't be
    // made even though the folder now exists.
    m_recognizer.fail();
    model().dismissAlert();
    model().setOCRLanguages({QStringLiteral("sv-SE")}); // forgets the known text
    settle();
    model().savePDF(m_saveFolder.path());
    settle();
    EXPECT_TRUE(model().alert().startsWith("Couldn’t save the PDF. The screenshot could not be exported."))
        << model().alert().toStdString();
    EXPECT_TRUE(saved().isEmpty());
}

} // namespace
