// The review of recognised text with Tesseract reading a real capture: a line that is hard to read is
// flagged, the user's correction of it stays through a crop and a cut that make the part be read again, and
// copying all text gives the corrected line among the others.
#include <platform/tesseract/TesseractTextRecognizer.h>
#include <support/CaptureModelFixture.h>

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

const QRect browserBounds(100, 100, 640, 360);

const QStringList plainLines = {
    QStringLiteral("Release notes for the spring update"),
    QStringLiteral("Printing now keeps the page margins you chose."),
    QStringLiteral("Searching a folder is about twice as fast."),
    QStringLiteral("The settings window remembers its size."),
};
/// Drawn hard to read below the plain lines.
const QString hardLine = QStringLiteral("Backups resume after the laptop wakes up");
const QString lastLine = QStringLiteral("Thanks to everyone who reported problems.");

constexpr int lineHeight = 40;
/// Where the band of the hard line begins, below the plain lines.
constexpr int hardLineTop = 20 + 4 * lineHeight;

/// Plain dark lines on white, the hard line in small pale text on a saturated band, and a last plain line.
QImage reviewPage() {
    QImage image(browserBounds.width(), browserBounds.height(), QImage::Format_RGBX8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    int y = 20;
    for (const QString& line : plainLines) {
        painter.drawText(QRect(16, y, 600, lineHeight), Qt::AlignVCenter | Qt::AlignLeft, line);
        y += lineHeight;
    }
    painter.fillRect(QRect(0, y, image.width(), lineHeight), QColor(0xf0, 0x90, 0x20));
    painter.fillRect(QRect(0, y, image.width(), lineHeight),
                     QBrush(QColor(0xf8, 0xc0, 0x80), Qt::DiagCrossPattern));
    QFont small = font;
    small.setPixelSize(11);
    small.setItalic(true);
    painter.setFont(small);
    painter.setPen(QColor(0xff, 0xff, 0xff));
    painter.drawText(QRect(16, y, 600, lineHeight), Qt::AlignVCenter | Qt::AlignLeft, hardLine);
    y += lineHeight;
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.drawText(QRect(16, y, 600, lineHeight), Qt::AlignVCenter | Qt::AlignLeft, lastLine);
    return image;
}

PixelFrame pixelFrame(const QImage& image) {
    PixelFrame frame{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = image.constScanLine(y);
        frame.bytes.insert(frame.bytes.end(), row, row + image.width() * 4);
    }
    return frame;
}

class CaptureReviewTest : public CaptureModelFixture {
protected:
    void SetUp() override {
        addBrowser(browserBounds, pixelFrame(reviewPage()));
        makeModel(Stitcher::maximumPartHeight, {}, nullptr, &m_tesseract);
        startCaptureWithFirstFrame(QRectF(browserBounds));
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview);
        waitForText();
    }

    /// Waits until an edit is in place and the shown part's text is read.
    void waitForText() {
        for (int round = 0; round < 400 && (round == 0 || model().isEditing() ||
                                            model().isRecognizingText() || model().screenshotText().empty());
             ++round) {
            settle();
        }
        ASSERT_FALSE(model().screenshotText().empty());
    }

    TesseractTextRecognizer m_tesseract;
};

/// The shown lines whose middle lies in rows [top, bottom).
std::vector<ScreenshotText::Line> linesBetween(const std::vector<ScreenshotText::Line>& lines, double top,
                                               double bottom) {
    std::vector<ScreenshotText::Line> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const ScreenshotText::Line& line) {
                     return line.bounds.center().y() >= top && line.bounds.center().y() < bottom;
                 });
    return found;
}

TEST_F(CaptureReviewTest, AHardLineIsFlaggedAndItsCorrectionOutlivesACropAndACut) {
    const std::vector<ScreenshotText::Line> flagged = [&] {
        std::vector<ScreenshotText::Line> lines;
        std::ranges::copy_if(model().screenshotText(), std::back_inserter(lines),
                             ScreenshotText::isFlaggedForReview);
        return lines;
    }();
    ASSERT_EQ(flagged.size(), 1u) << "only the line on the patterned band is unsure";
    EXPECT_EQ(linesBetween(flagged, hardLineTop, hardLineTop + lineHeight).size(), 1u);
    EXPECT_NE(flagged.front().value, hardLine) << "the pattern is meant to defeat the recognizer";

    model().replaceRecognizedText(flagged.front(), hardLine);
    // A crop of the edges and a cut of the third line: each reads the part again, the hard line as badly as
    // before and 40 rows higher after the cut.
    model().setCrop(QRectF(4, 4, browserBounds.width() - 12, browserBounds.height() - 8));
    waitForText();
    const double cutTop = 20 + 2 * lineHeight;
    model().apply({ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, cutTop, cutTop + lineHeight}}});
    waitForText();

    const auto shown = model().screenshotText();
    const auto moved = linesBetween(shown, hardLineTop - lineHeight - 4, hardLineTop - 4);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved.front().value, hardLine);
    EXPECT_TRUE(moved.front().originalValue.has_value());
    EXPECT_FALSE(ScreenshotText::isFlaggedForReview(moved.front()));
    EXPECT_TRUE(std::ranges::none_of(shown, [](const ScreenshotText::Line& line) {
        return line.value.startsWith(QStringLiteral("Searching"));
    })) << "the cut removed the third line";

    model().copyAllText();
    for (int round = 0; round < 200 && model().isCopyingText(); ++round) {
        settle();
    }
    ASSERT_FALSE(m_clipboard.texts.empty());
    const QString copied = m_clipboard.texts.back();
    const qsizetype settings = copied.indexOf(QStringLiteral("The settings window"));
    const qsizetype corrected = copied.indexOf(hardLine);
    const qsizetype thanks = copied.indexOf(QStringLiteral("Thanks to everyone"));
    EXPECT_TRUE(settings >= 0 && settings < corrected && corrected < thanks) << copied.toStdString();
}

} // namespace
