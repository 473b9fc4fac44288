// A secret on three parts of a scrolling capture, read by Tesseract, found, redacted in every part, and then
// absent from the PNGs and the searchable PDF that are saved: what a user relies on before sharing a capture.
#include <platform/tesseract/TesseractTextRecognizer.h>
#include <support/CaptureModelFixture.h>
#include <support/TextScreenshot.h>
#include <support/UndecidedLanguageIdentifier.h>

#include <text/ScreenshotText.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;
using namespace std::chrono_literals;

namespace {

// The capture area matches the browser's bounds exactly.
const QRect browserBounds(100, 100, 640, 300);
const QRectF captureArea(100, 100, 640, 300);
const QString secret = QStringLiteral("hunter2swordfish");

/// A page of licence text with the secret on every tenth line, so that every part shows it.
TextScreenshot secretPage() {
    // When the licence file cannot be read, prose stays empty and every line falls back to the
    // fixed sentence below.
    QStringList prose;
    QFile licence(QStringLiteral("/usr/share/common-licenses/GPL-3"));
    if (licence.open(QIODevice::ReadOnly)) {
        for (const QString& line : QString::fromUtf8(licence.readAll()).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty()) {
                prose.append(line.trimmed());
            }
        }
    }
    QStringList lines;
    // 82 lines, taken from the 41st non-blank licence line onward.
    for (int index = 0; index < 82; ++index) {
        lines.append(prose.value(index + 40, QStringLiteral("Free software for everyone")));
    }
    for (int at = 5; at < lines.size(); at += 10) {
        lines[at] = QStringLiteral("The password is %1 for now").arg(secret);
    }
    return renderTextScreenshot(lines, TextScreenshotStyle{}, browserBounds.width());
}

PixelFrame pixelFrame(const QImage& image) {
    // RGBX8888 gives R, G, B and a padding byte per pixel, the byte order PixelFrame uses.
    const QImage rgbx = image.convertToFormat(QImage::Format_RGBX8888);
    PixelFrame frame{rgbx.width(), rgbx.height(), {}};
    for (int y = 0; y < rgbx.height(); ++y) {
        const auto* row = rgbx.constScanLine(y);
        // Copies width × 4 bytes per scanline, which drops any padding Qt keeps at the end of a
        // row.
        frame.bytes.insert(frame.bytes.end(), row, row + rgbx.width() * 4);
    }
    return frame;
}

QString pdfText(const QString& path) {
    QProcess process;
    // The "-" argument sends the text to standard output instead of a file.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, "-"});
    // Waits up to 60 seconds; whatever has been read by then is returned, empty if the tool
    // failed.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class CaptureRedactionTest : public CaptureModelFixture {
protected:
    void SetUp() override {
        // Skips the test rather than failing it when pdftotext is not installed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            GTEST_SKIP() << "pdftotext is missing: run scripts/install-deps";
        }
        const TextScreenshot page = secretPage();
        // The page must be at least 1300 rows tall before it is shown in the browser and captured.
        ASSERT_GE(page.image.height(), 1300);
        addBrowser(browserBounds, pixelFrame(page.image));
        makeModel(600, {}, nullptr, &m_tesseract);
        startCaptureWithFirstFrame(captureArea);
        // The capture must end in preview with exactly three parts, as checked below.
        fillParts(2);
        if (!model().isAutoScrolling()) { // a new part goes on with Auto-scroll
            model().toggleAutoScroll();
        }
        advance(6s);
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview);
        ASSERT_EQ(model().capturedScreenshot()->parts.size(), 3u);
    }

    void settleUntil(const std::function<bool()>& done) {
        // At most 200 rounds, so a condition that never comes true ends the loop and lets the
        // assertions that follow fail.
        for (int round = 0; round < 200 && !done(); ++round) {
            settle();
        }
    }

    /// Everything Tesseract reads in a saved image.
    QString readBack(const QString& path) {
        const QImage image(path);
        EXPECT_FALSE(image.isNull()) << path.toStdString();
        // Uses EXPECT rather than ASSERT, so a missing image or a failed read yields empty text,
        // which the caller's checks then catch.
        const auto lines = ScreenshotText::lines(image, {}, {m_tesseract, m_identifier, {}});
        EXPECT_TRUE(lines.hasValue());
        QStringList values;
        for (const auto& line : lines.hasValue() ? *lines : std::vector<ScreenshotText::Line>{}) {
            values.append(line.value);
        }
        return values.join(QLatin1Char('\n'));
    }

    TesseractTextRecognizer m_tesseract;
    UndecidedLanguageIdentifier m_identifier;
    QTemporaryDir m_saveFolder;
};

TEST_F(CaptureRedactionTest, ASecretFoundInEveryPartLeavesNoTraceInThePNGsOrThePDF) {
    // Filled by the callback, which may run only during a later settle.
    std::optional<CaptureModel::MasksResult> marked;
    model().markMatchingTextForRedaction(secret, [&](CaptureModel::MasksResult masks) { marked = masks; });
    settleUntil([&] { return marked.has_value(); });
    ASSERT_TRUE(marked && marked->hasValue());
    // Per-part heights, -1 where a part has no pixel size, printed only if the count below is
    // wrong.
    QStringList heights;
    for (const CapturedPart& part : model().capturedScreenshot()->parts) {
        heights.append(QString::number(part.pixelSize().hasValue() ? part.pixelSize()->height() : -1));
    }
    ASSERT_EQ((*marked)->size(), 3u) << "the secret in each part; parts of " << heights.join(", ").toStdString()
                                     << " rows";

    model().applyRedactions(**marked);
    settle();
    for (int part = 0; part < 3; ++part) {
        // Each of the three parts must have at least one edit after the redactions are applied.
        EXPECT_GE(editsOfPart(model().partEdits(), part).size(), 1u) << "part " << part + 1;
    }

    // Each save opens a dialog that the test answers itself, then waits until saving stops.
    model().saveAllPartsAsPNGs();
    ASSERT_TRUE(m_dialogs.isOpen());
    m_dialogs.answer(m_saveFolder.path());
    settleUntil([&] { return !model().saving(); });
    model().save(ScreenshotExport::pdf);
    ASSERT_TRUE(m_dialogs.isOpen());
    const QString pdf = m_saveFolder.filePath(QStringLiteral("Screenshot.pdf"));
    m_dialogs.answer(pdf);
    settleUntil([&] { return !model().saving(); });
    ASSERT_EQ(model().alert(), "");

    const QString pdfContent = pdfText(pdf);
    // A word from the prose must still be in the PDF, so that an empty PDF cannot pass the absence
    // checks.
    EXPECT_TRUE(pdfContent.contains(QStringLiteral("software"), Qt::CaseInsensitive))
        << "the PDF has its text";
    EXPECT_FALSE(pdfContent.contains(QStringLiteral("hunter"), Qt::CaseInsensitive))
        << pdfContent.toStdString();
    // The word "password" shares a line with the secret, so its absence shows that the whole
    // matching line was redacted.
    EXPECT_FALSE(pdfContent.contains(QStringLiteral("password"), Qt::CaseInsensitive))
        << "the whole line goes";

    QStringList pngs;
    QDir folder(m_saveFolder.path());
    // The PNGs are looked for only one folder below the save folder.
    for (const QString& entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString& png : QDir(folder.filePath(entry)).entryList({QStringLiteral("*.png")})) {
            pngs.append(folder.filePath(entry + QLatin1Char('/') + png));
        }
    }
    ASSERT_EQ(pngs.size(), 3);
    for (const QString& png : pngs) {
        SCOPED_TRACE(png.toStdString());
        const QString read = readBack(png);
        // At least eight line breaks means at least nine lines were read, so a blank or unreadable
        // image cannot pass as redacted.
        EXPECT_GE(read.count(QLatin1Char('\n')), 8) << "the rest is readable";
        EXPECT_FALSE(read.contains(QStringLiteral("hunter"), Qt::CaseInsensitive)) << read.toStdString();
        EXPECT_FALSE(read.contains(QStringLiteral("swordfish"), Qt::CaseInsensitive)) << read.toStdString();
    }
}

} // namespace
