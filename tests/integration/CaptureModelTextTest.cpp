/*
 * Integration tests of how the capture model reads text from the shown part through a fake
 * recognizer. Each test tells the recognizer what to read before the step that starts a reading,
 * then settles. The fixture records every emitted text and every `isRecognizingText` value, in
 * order. The tests check that a part's text is read once and kept, that edits and language changes
 * read it again, and that a stale result is dropped. They also check the status for each outcome,
 * and how corrections are stored, kept or refused.
 */
#include <support/CaptureModelFixture.h>

#include <support/SyntheticPage.h>

#include <QCoreApplication>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

using Lines = std::vector<ScreenshotText::Line>;

// The browser spans x 40 to 1240, so the capture area starts 100 columns into it.
const QRect browserBounds(40, 100, 1200, 300);
/// 200 columns of the browser, its full height: a part of the capture is 200 × 300 pixels.
const QRectF captureArea(140, 100, 200, 300);

/// What the recognizer reads in every tile: one line of `text`.
std::vector<TextObservation> reading(const QString& text) {
    return {{text, 1.0f, QRectF(10, 10, 120, 20), {}}};
}

/// The shown text for that reading.
Lines linesOf(const QString& text) {
    // Same bounds and confidence as `reading()`, so the line shown for that observation compares
    // equal; both optional fields stay empty, as for a line with no correction.
    return {{text, QRectF(10, 10, 120, 20), 1.0f, std::nullopt, std::nullopt}};
}

// A fresh UUID per call makes each arrow a distinct edit; the arrow lies inside the 200 × 300
// part.
ScreenshotEdit arrowEdit() {
    return {ScreenshotEdit::Annotation{
        {QUuid::createUuid(),
         {ScreenshotAnnotation::Arrow{QPointF(20, 200), QPointF(120, 280), std::nullopt, {}}}}}};
}

/// A capture of a generated page shown in the preview, and a record of the shown text.
class CaptureTextTest : public CaptureModelFixture {
protected:
    // The model is not made here, so a test can set what the recognizer reads before the part is
    // first shown.
    CaptureTextTest() { addBrowser(browserBounds, m_page); }

    void showOnePart() {
        makeModel();
        // Watching starts before the capture, so the preview's first recognition is recorded.
        watch();
        startCaptureWithFirstFrame(captureArea);
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview);
    }

    /// Captures the page into two parts of at most 600 rows and shows the first.
    void showTwoParts() {
        // Filling one part of at most 600 rows and scrolling on is what makes the second part.
        makeModel(600);
        watch();
        startCaptureWithFirstFrame(captureArea);
        fillParts(1);
        advance(200ms);
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview);
        ASSERT_EQ(model().capturedScreenshot()->parts.size(), 2u);
    }

    // Must follow `makeModel()`, since it connects to the model's signals.
    void watch() {
        QObject::connect(m_model.get(), &CaptureModel::screenshotTextChanged,
                         [this] { m_shownTexts.push_back(model().screenshotText()); });
        QObject::connect(m_model.get(), &CaptureModel::isRecognizingTextChanged,
                         [this] { m_recognizing.push_back(model().isRecognizingText()); });
    }

    void select(int part) {
        model().selectPart(part);
        // Reading is asynchronous, so the selection is checked only after settling.
        settle();
        ASSERT_EQ(model().selectedPartIndex(), part);
    }

    const PixelFrame m_page = makePage(1200, 1500, 3);
    /// Every text shown, in order.
    std::vector<Lines> m_shownTexts;
    /// Every value of `isRecognizingText`, in order.
    std::vector<bool> m_recognizing;
};

} // namespace

// `{true, false}` shows exactly one recognition ran for the preview. Going back to part 0 shows
// "First part" although the recognizer now reads "Second part", and no tile is read: the text
// comes from the part's kept result.
TEST_F(CaptureTextTest, TheShownPartIsRecognisedOnceAndItsTextKept) {
    m_recognizer.read(reading(QStringLiteral("First part")));
    showTwoParts();
    EXPECT_EQ(model().screenshotText(), linesOf(QStringLiteral("First part")));
    EXPECT_EQ(m_recognizing, (std::vector<bool>{true, false}));
    EXPECT_EQ(model().status(), "");

    m_recognizer.read(reading(QStringLiteral("Second part")));
    select(1);
    EXPECT_EQ(model().screenshotText(), linesOf(QStringLiteral("Second part")));
    // Each tile read adds one entry, so the size counts readings.
    const std::size_t tilesRead = m_recognizer.tileLanguages().size();

    select(0);
    EXPECT_EQ(model().screenshotText(), linesOf(QStringLiteral("First part")));
    EXPECT_FALSE(model().isRecognizingText());
    EXPECT_EQ(m_recognizer.tileLanguages().size(), tilesRead) << "a part's text is read once";
}

TEST_F(CaptureTextTest, AnEditOfThePartReadsItsTextAgain) {
    showOnePart();
    m_recognizer.read(reading(QStringLiteral("After the edit")));
    model().apply(arrowEdit());
    settle();
    EXPECT_EQ(model().screenshotText(), linesOf(QStringLiteral("After the edit")));
}

TEST_F(CaptureTextTest, ANewerPreviewCancelsTheOlderRecognition) {
    showOnePart();
    m_shownTexts.clear();
    model().apply(arrowEdit());
    // The edit's rendering is installed, and the recognition it starts finishes, but its result waits in
    // the queue while a newer preview replaces it.
    model().waitForBackgroundSteps();
    // Posted events install the edit's rendering, which starts a recognition.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(model().isRecognizingText());
    // This recognition finishes, but its result stays posted and undelivered.
    model().waitForBackgroundSteps();
    m_recognizer.read(reading(QStringLiteral("Newer")));
    // Passing the current preview again starts a newer recognition, which reads "Newer".
    model().updatePreview(model().preview());
    settle();
    // The empty list is emitted when the edit's preview replaces the text; the older result never
    // reaches `screenshotTextChanged`.
    EXPECT_EQ(m_shownTexts, (std::vector<Lines>{{}, linesOf(QStringLiteral("Newer"))}));
    EXPECT_FALSE(model().isRecognizingText());
}

struct OutcomeCase {
    const char* name;
    std::optional<std::vector<TextObservation>> reading; ///< none: the recognizer fails
    Lines shown;
    QString status;
};

class CaptureTextOutcomeTest : public CaptureTextTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(CaptureTextOutcomeTest, TheOutcomeIsShown) {
    const OutcomeCase& testCase = GetParam();
    if (testCase.reading) {
        m_recognizer.read(*testCase.reading);
    } else {
        m_recognizer.fail();
    }
    showOnePart();
    EXPECT_EQ(model().screenshotText(), testCase.shown);
    EXPECT_FALSE(model().isRecognizingText());
    EXPECT_EQ(model().status(), testCase.status);
}

// The outcomes are one read line with no status, no observations with "No text found", and a
// failed recognizer with its failure status. Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CaptureTextOutcomeTest,
    ::testing::Values(OutcomeCase{"text", reading(QStringLiteral("Hello there")),
                                  linesOf(QStringLiteral("Hello there")), QString()},
                      OutcomeCase{
                          "noText", std::vector<TextObservation>{}, {}, QStringLiteral("No text found")},
                      OutcomeCase{"failure", std::nullopt, {}, QStringLiteral("Couldn’t recognize text")}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

// The cases run in order on one model, so each starts from the previous state. "Swedish again"
// changes nothing because the case before set sv-SE, and an empty list leaves the fresh model's
// languages as they are. A change while an edit is installed is refused, and text and revision are
// not checked there, since the edit itself reads again.
TEST_F(CaptureTextTest, ALanguageChangeStoresTheLanguagesAndReadsTheTextAgain) {
    showOnePart();
    const struct Case {
        const char* name;
        QStringList languages;
        bool whileEditing;
        bool changes;
    } cases[] = {
        {"the same languages", {}, false, false},
        {"Swedish", {QStringLiteral("sv-SE")}, false, true},
        {"Swedish again", {QStringLiteral("sv-SE")}, false, false},
        {"while an edit is installed", {QStringLiteral("en-US")}, true, false},
        {"English and Swedish", {QStringLiteral("en-US"), QStringLiteral("sv-SE")}, false, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QStringList languages = model().ocrLanguages();
        const QUuid revision = model().textRevision();
        const Lines shown = model().screenshotText();
        if (testCase.whileEditing) {
            model().apply(arrowEdit());
            ASSERT_TRUE(model().isEditing());
        }
        // The case name is read, so the shown text tells which reading produced it.
        m_recognizer.read(reading(QString::fromLatin1(testCase.name)));
        const std::size_t tilesRead = m_recognizer.tileLanguages().size();
        model().setOCRLanguages(testCase.languages);
        if (testCase.changes) {
            // The revision changes at once, before any reading completes.
            EXPECT_NE(model().textRevision(), revision);
        }
        settle();
        if (!testCase.changes) {
            EXPECT_EQ(model().ocrLanguages(), languages);
            if (!testCase.whileEditing) {
                EXPECT_EQ(model().textRevision(), revision);
                EXPECT_EQ(model().screenshotText(), shown);
                EXPECT_EQ(m_recognizer.tileLanguages().size(), tilesRead);
            }
            continue;
        }
        EXPECT_EQ(model().ocrLanguages(), testCase.languages);
        EXPECT_EQ(m_preferences.value(QStringLiteral("ocrLanguages")).toStringList(), testCase.languages);
        ASSERT_GT(m_recognizer.tileLanguages().size(), tilesRead);
        EXPECT_EQ(m_recognizer.tileLanguages().back(), testCase.languages);
        EXPECT_EQ(model().screenshotText(), linesOf(QString::fromLatin1(testCase.name)));
    }
}

// Replacing with "Hello\nworld " gives "Hello world": the line break becomes a space and the
// trailing space is dropped. `originalValue` keeps the recognizer's text.
TEST_F(CaptureTextTest, ACorrectionIsShownStoredAndKeptThroughCropsCutsAndRedactions) {
    m_recognizer.read(reading(QStringLiteral("Hel1o wor1d")));
    showOnePart();
    const ScreenshotText::Line read = model().screenshotText().front();
    const QUuid revision = model().textRevision();

    model().replaceRecognizedText(read, QStringLiteral("Hello\nworld "));
    ScreenshotText::Line corrected = read;
    corrected.value = QStringLiteral("Hello world");
    corrected.originalValue = QStringLiteral("Hel1o wor1d");
    EXPECT_EQ(model().screenshotText(), Lines{corrected});
    EXPECT_NE(model().textRevision(), revision);
    EXPECT_EQ(model().status(), "Recognized text corrected");

    // Every edit reads the part again, and the reading is as wrong as before: the correction stays where
    // its line is still shown at the same place.
    model().setCrop(QRectF(0, 0, 180, 300));
    settle();
    // The crop keeps x 0–180, which holds the line's x 10–130. The cut at rows 200–240 and the
    // mask at y 150–170 lie below its rows 10–30. So the line stays at the same place.
    model().apply({ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, 200, 240}}});
    settle();
    model().apply({ScreenshotEdit::Mask{QRectF(20, 150, 60, 20)}});
    settle();
    ASSERT_EQ(model().screenshotText().size(), 1u);
    EXPECT_EQ(model().screenshotText().front().value, "Hello world");
    EXPECT_EQ(model().screenshotText().front().originalValue, "Hel1o wor1d");

    model().copyAllText();
    // Copying is asynchronous; up to 50 settle rounds wait for it, and the corrected value is what
    // is copied.
    for (int round = 0; round < 50 && model().isCopyingText(); ++round) {
        settle();
    }
    ASSERT_FALSE(m_clipboard.texts.empty());
    EXPECT_EQ(m_clipboard.texts.back(), "Hello world");
}

// Setting a line back to its read text leaves it equal to an uncorrected line. The next reading of
// "Hel1o" is then shown as read.
TEST_F(CaptureTextTest, RestoringACorrectionForgetsIt) {
    m_recognizer.read(reading(QStringLiteral("Hel1o")));
    showOnePart();
    model().replaceRecognizedText(model().screenshotText().front(), QStringLiteral("Hello"));
    model().replaceRecognizedText(model().screenshotText().front(), QStringLiteral("Hel1o"));
    EXPECT_EQ(model().screenshotText(), linesOf(QStringLiteral("Hel1o")));

    model().apply(arrowEdit());
    settle();
    EXPECT_EQ(model().screenshotText(), linesOf(QStringLiteral("Hel1o")))
        << "a restored line is not corrected again by the next reading";
}

// Each case runs on the model the case before left: same text, a line moved 40 rows to where
// nothing is shown, and a correction during an edit.
TEST_F(CaptureTextTest, CorrectionsAreRefusedWhereTheyCannotApply) {
    m_recognizer.read(reading(QStringLiteral("Hel1o")));
    showOnePart();
    const ScreenshotText::Line read = model().screenshotText().front();
    ScreenshotText::Line elsewhere = read;
    elsewhere.bounds.translate(0, 40);
    const struct Case {
        const char* name;
        ScreenshotText::Line line;
        QString text;
        bool whileEditing;
    } cases[] = {
        {"the same text", read, QStringLiteral("Hel1o"), false},
        {"a line not shown", elsewhere, QStringLiteral("Hello"), false},
        {"while an edit is installed", read, QStringLiteral("Hello"), true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QUuid revision = model().textRevision();
        if (testCase.whileEditing) {
            model().apply(arrowEdit());
            ASSERT_TRUE(model().isEditing());
        }
        model().replaceRecognizedText(testCase.line, testCase.text);
        // Installing an edit may itself change the revision, so the revision is checked only
        // outside editing.
        if (!testCase.whileEditing) {
            EXPECT_EQ(model().textRevision(), revision);
        }
        EXPECT_NE(model().status(), "Recognized text corrected");
        settle();
        EXPECT_EQ(model().screenshotText(), linesOf(QStringLiteral("Hel1o")));
    }
}
