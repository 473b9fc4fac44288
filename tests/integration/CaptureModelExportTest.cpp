/*
 * Tests copying, saving and saving all parts of a finished capture, with the clipboard and save
 * dialog replaced by fixture fakes. Each fixture builds its capture in its constructor;
 * `ExportTest::SetUp` then checks that the preview was reached, and shows alert and status if it
 * was not. Tests ask the model to export, answer the fake dialog with a path or with
 * `std::nullopt`, and `settle()` while encoding runs. Results are checked by decoding the PNGs
 * written or copied and by the model's status and alert texts.
 */
#include <support/CaptureModelFixture.h>

#include <capture/PngCodec.h>
#include <support/SyntheticPage.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Ferrowind;
using namespace Ferrowind::Testing;
using namespace std::chrono_literals;

namespace {

const QRect browserBounds(100, 100, 320, 300);
// The capture area lies inside the 320-pixel browser, 40 pixels from its left edge.
const QRectF captureArea(140, 100, 200, 300);

/// A finished one-part capture shown in the preview.
class ExportTest : public CaptureModelFixture {
protected:
    ExportTest() {
        addBrowser(browserBounds, makePage(320, 1500, 5));
        makeModel();
        startCaptureWithFirstFrame(captureArea);
        finish();
    }

    void SetUp() override {
        ASSERT_EQ(model().phase(), CapturePhase::preview)
            << model().alert().toStdString() << " / " << model().status().toStdString();
    }

    QImage decoded(const QByteArray& png) const {
        auto image = PngCodec::decode(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
        // A failed decode gives an empty image, so the comparison with the shown part fails
        // instead of crashing.
        return image ? image->convertToFormat(QImage::Format_RGBX8888) : QImage();
    }
    QImage shown() const { return model().preview().convertToFormat(QImage::Format_RGBX8888); }
    CaptureModel& model() const { return *m_model; }

    QTemporaryDir m_saveFolder;
};

TEST_F(ExportTest, CopyPutsTheShownPartOnTheClipboard) {
    model().copy();
    // Only one copy runs at a time; the second call comes while the first still encodes.
    model().copy(); // ignored: the first copy is still encoding
    settle();
    ASSERT_EQ(m_clipboard.contents.size(), 1U);
    EXPECT_EQ(decoded(m_clipboard.contents.front()), shown());
    EXPECT_EQ(model().status(), "Screenshot copied");
    EXPECT_EQ(model().alert(), "");
}

TEST_F(ExportTest, ARefusedClipboardIsAnAlert) {
    m_clipboard.refuses = true;
    model().copy();
    settle();
    EXPECT_EQ(model().alert(), "The screenshot could not be exported.");
}

TEST_F(ExportTest, SaveWritesWhereTheUserChose) {
    struct Case {
        ScreenshotExport kind;
        const char* proposed;
        QSize size;
    };
    const QSize full = model().preview().size();
    // The half-size export halves each dimension of the shown part and marks the proposed name
    // with "(50%)".
    const Case cases[] = {{ScreenshotExport::png, "Screenshot.png", full},
                          {ScreenshotExport::halfSizePNG, "Screenshot (50%).png", full / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        model().save(c.kind);
        // The save stays in progress from the request until the dialog is answered and the write
        // ends.
        EXPECT_TRUE(model().saving());
        ASSERT_TRUE(m_dialogs.isOpen());
        EXPECT_EQ(m_dialogs.proposedNames.back(), c.proposed);
        const QString path = m_saveFolder.filePath(QString::fromUtf8(c.proposed));
        m_dialogs.answer(path);
        settle();
        EXPECT_FALSE(model().saving());
        EXPECT_EQ(model().status(), "PNG saved");
        const auto size = PngCodec::pixelSize(path);
        ASSERT_TRUE(size.hasValue());
        EXPECT_EQ(*size, c.size);
    }
    // Exactly the two saved files must be there, hidden files included.
    EXPECT_EQ(QDir(m_saveFolder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary files are left beside the saved ones";
}

TEST_F(ExportTest, CancellingOrFailingASaveEndsIt) {
    model().save(ScreenshotExport::png);
    // Answering with no path cancels without status or alert, and without settling.
    m_dialogs.answer(std::nullopt);
    EXPECT_FALSE(model().saving());
    EXPECT_EQ(model().status(), "");
    EXPECT_EQ(model().alert(), "");

    model().save(ScreenshotExport::png);
    // A path in a folder that does not exist makes the write fail, which is reported as an alert.
    m_dialogs.answer(m_saveFolder.filePath(QStringLiteral("missing folder/Screenshot.png")));
    settle();
    EXPECT_FALSE(model().saving());
    EXPECT_NE(model().alert(), "");
    EXPECT_EQ(model().status(), "");
}

TEST_F(ExportTest, NoEditWhileSaving) {
    model().save(ScreenshotExport::png);
    ASSERT_TRUE(model().saving());
    // Edits are dropped while a save is in progress; the same crop is accepted once the dialog is
    // cancelled.
    model().apply(ScreenshotEdit{ScreenshotEdit::Crop{QRectF(0, 0, 10, 10)}});
    settle();
    EXPECT_TRUE(model().partEdits().empty());
    m_dialogs.answer(std::nullopt);
    model().apply(ScreenshotEdit{ScreenshotEdit::Crop{QRectF(0, 0, 10, 10)}});
    settle();
    EXPECT_FALSE(model().partEdits().empty());
}

TEST_F(ExportTest, SaveAllPartsIsOnlyForSeveralParts) {
    // With a single part the call opens no dialog and starts no save.
    model().saveAllPartsAsPNGs();
    EXPECT_FALSE(model().saving());
    EXPECT_FALSE(m_dialogs.isOpen());
}

/// A capture of two parts, the second cropped, shown in the preview.
class MultiPartExportTest : public CaptureModelFixture {
protected:
    MultiPartExportTest() {
        addBrowser(browserBounds, makePage(320, 1500, 7));
        // With at most 900 rows per part, `fillParts(1)` fills the first part of the 1500-row
        // page, and Auto-scroll carries the capture into a second part.
        makeModel(900);
        startCaptureWithFirstFrame(captureArea);
        fillParts(1);
        if (!model().isAutoScrolling()) { // a new part goes on with Auto-scroll
            model().toggleAutoScroll();
        }
        advance(6s);
        finish();
    }

    QTemporaryDir m_saveFolder;
};

TEST_F(MultiPartExportTest, SaveAllPartsWritesAFolderOfPartsWithTheirEdits) {
    ASSERT_TRUE(model().hasMultipleParts());
    model().selectPart(1);
    settle();
    // Part 2 (index 1) is cropped, so its file shows whether a part's edits are applied on export.
    model().setCrop(QRectF(0, 0, 50, 40));
    settle();
    ASSERT_FALSE(model().partEdits().empty());

    model().saveAllPartsAsPNGs();
    ASSERT_TRUE(m_dialogs.isOpen());
    EXPECT_EQ(m_dialogs.proposedNames.back(), "Save All Parts as PNGs");
    m_dialogs.answer(m_saveFolder.path());
    settle();
    EXPECT_FALSE(model().saving());
    EXPECT_EQ(model().status(), "All parts saved as PNGs");

    const QStringList folders =
        QDir(m_saveFolder.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    // Staging folders are hidden, so `QDir::Hidden` is included to check that none is left.
    ASSERT_EQ(folders.size(), 1) << "only the finished folder, no staging folder";
    EXPECT_TRUE(folders.front().startsWith("Ferrowind "));
    const QDir folder(QDir(m_saveFolder.path()).filePath(folders.front()));
    EXPECT_EQ(folder.entryList(QDir::Files), (QStringList{"Part 0001.png", "Part 0002.png"}));
    const auto first = PngCodec::pixelSize(folder.filePath("Part 0001.png"));
    const auto second = PngCodec::pixelSize(folder.filePath("Part 0002.png"));
    ASSERT_TRUE(first.hasValue() && second.hasValue());
    // Part 1 has no edits, so it is written at its captured size.
    EXPECT_EQ(*first, model().capturedScreenshot()->parts[0].pixelSize().value());
    EXPECT_EQ(*second, QSize(50, 40));
}

TEST_F(MultiPartExportTest, CopyAndSaveTellThatOnlyThePartWasExported) {
    model().copy();
    settle();
    EXPECT_EQ(model().status(), "Current part copied");
    model().save(ScreenshotExport::halfSizePNG);
    EXPECT_EQ(m_dialogs.proposedNames.back(), "Part 1 Screenshot (50%).png");
    m_dialogs.answer(m_saveFolder.filePath("half.png"));
    settle();
    EXPECT_EQ(model().status(), "Current part saved as PNG");
}

} // namespace
