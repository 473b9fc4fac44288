/*
 * Tests finding text, marking matches for redaction and copying text across the parts of a
 * capture, using a fake recognizer that reads the same line on every tile. `showParts` builds a
 * capture with a given number of parts. The `find` and `mark` helpers start an asynchronous
 * request and settle until its callback fires; after 50 rounds they give up and return a
 * recognizer failure so the test fails instead of hanging. The tests count tiles read to show that
 * recognized text is kept and shared between requests.
 */
#include <support/CaptureModelFixture.h>
#include <support/SyntheticPage.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

const QRect browserBounds(40, 100, 1200, 300);
const QRectF captureArea(140, 100, 200, 300);

std::vector<TextObservation> reading(const QString& text) {
    // One line read with full confidence inside a 120 × 20 box at (10, 10) of each tile.
    return {{text, 1.0f, QRectF(10, 10, 120, 20), {}}};
}

/// A capture of three parts whose every part reads "Secret token 42", with find requests recorded.
class CaptureFindTest : public CaptureModelFixture {
protected:
    CaptureFindTest() {
        addBrowser(browserBounds, makePage(1200, 1500, 3));
        m_recognizer.read(reading(QStringLiteral("Secret token 42")));
    }

    void showParts(int count) {
        makeModel(600);
        startCaptureWithFirstFrame(captureArea);
        // The first part comes from the first frame; `fillParts` adds the others, and 200 ms more
        // time passes before finishing.
        fillParts(count - 1);
        advance(200ms);
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview);
        ASSERT_EQ(model().capturedScreenshot()->parts.size(), static_cast<size_t>(count));
    }

    /// Runs a find and lets it finish.
    CaptureModel::FindResult find(const QString& query) {
        std::optional<CaptureModel::FindResult> result;
        model().findText(query, [&](CaptureModel::FindResult found) { result = std::move(found); });
        settleUntil([&] { return result.has_value(); });
        // A callback that never came gives a recognizer failure, so the test reports it.
        return result.value_or(unexpected(TextRecognitionFailure::recognizer("no answer")));
    }

    CaptureModel::MasksResult mark(const QString& query) {
        std::optional<CaptureModel::MasksResult> result;
        model().markMatchingTextForRedaction(query, [&](CaptureModel::MasksResult masks) { result = masks; });
        settleUntil([&] { return result.has_value(); });
        return result.value_or(unexpected(TextRecognitionFailure::recognizer("no answer")));
    }

    void settleUntil(const std::function<bool()>& done) {
        for (int round = 0; round < 50 && !done(); ++round) {
            settle();
        }
    }

    /// Tiles read so far: one per part here, as the parts are small.
    std::size_t tilesRead() const { return m_recognizer.tileLanguages().size(); }
};

TEST_F(CaptureFindTest, FindReadsEveryPartOnceAndFindsTheTextInEach) {
    showParts(3);
    settle();
    const std::size_t shownPartTiles = tilesRead();
    ASSERT_EQ(shownPartTiles, 1u) << "the shown part is read when it is shown";

    // Two requests before either finishes share one reading of the other parts.
    std::vector<CaptureModel::FindResult> results;
    // "TOKEN  42", with its capitals and doubled space, still matches in all three parts.
    for (const QString& query : {QStringLiteral("secret"), QStringLiteral("TOKEN  42")}) {
        model().findText(query, [&](CaptureModel::FindResult found) { results.push_back(std::move(found)); });
    }
    settleUntil([&] { return results.size() == 2; });
    ASSERT_EQ(results.size(), 2u);
    for (const auto& result : results) {
        ASSERT_TRUE(result);
        ASSERT_EQ(result->size(), 3u);
        EXPECT_EQ((*result)[2].firstPart, 2);
    }
    // Only the two other parts were read, once, for both requests together.
    EXPECT_EQ(tilesRead(), 3u);

    EXPECT_EQ(find(QStringLiteral("42"))->size(), 3u);
    EXPECT_EQ(tilesRead(), 3u) << "known text is not read again";
    // A query of spaces only finds nothing.
    EXPECT_TRUE(find(QStringLiteral("   "))->empty());
}

TEST_F(CaptureFindTest, AChangeOfTheTextCancelsARunningFind) {
    showParts(2);
    settle();
    std::optional<CaptureModel::FindResult> result;
    model().findText(QStringLiteral("secret"), [&](CaptureModel::FindResult found) { result = found; });
    // Changing the recognition languages while the find runs cancels it with a cancelled error.
    model().setOCRLanguages({QStringLiteral("sv-SE")});
    settleUntil([&] { return result.has_value(); });
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_TRUE(result->error().isCancelled());
    // No progress is reported, so the cancelled recognition of the other parts stopped too.
    EXPECT_FALSE(model().allPartsTextProgress()) << "no recognition is left running";
}

TEST_F(CaptureFindTest, ARecognitionFailureIsNotACancellation) {
    showParts(2);
    settle();
    m_recognizer.fail();
    const auto result = find(QStringLiteral("secret"));
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().isCancelled());
}

TEST_F(CaptureFindTest, RedactingMatchesCoversEachMatchingLineAsOneUndoableEdit) {
    showParts(3);
    const auto masks = mark(QStringLiteral("token"));
    ASSERT_TRUE(masks);
    ASSERT_EQ(masks->size(), 3u);
    for (const auto& [part, rectangles] : *masks) {
        EXPECT_EQ(rectangles.size(), 1u) << "part " << part;
    }

    // A rectangle the search did not find is not applied.
    CaptureModel::PartMasks forged = *masks;
    // A rectangle not returned by the search is dropped, and each part gets only its one found
    // mask.
    forged[1].push_back(QRectF(0, 0, 200, 600));
    model().applyRedactions(forged);
    settle();
    for (int part = 0; part < 3; ++part) {
        EXPECT_EQ(editsOfPart(model().partEdits(), part).size(), 1u) << "part " << part;
    }
    // The redactions of all three parts make a single undo step.
    EXPECT_EQ(model().editHistory().undoStack.size(), 1u);

    // The redacted lines are gone from the text.
    model().copyAllText();
    settleUntil([&] { return !model().isCopyingText(); });
    // Every part's only line is redacted, so no text is left to copy.
    EXPECT_EQ(model().status(), "No text found");

    model().undoEdit();
    settle();
    EXPECT_TRUE(model().partEdits().empty());
}

TEST_F(CaptureFindTest, RedactionsFoundBeforeAnEditAreNotApplied) {
    showParts(2);
    const auto masks = mark(QStringLiteral("secret"));
    ASSERT_TRUE(masks);
    // Any edit after the search makes its masks out of date, so they are refused with a status.
    model().apply({ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, 300, 310}}});
    settle();
    const PartEdits before = model().partEdits();
    model().applyRedactions(*masks);
    settle();
    EXPECT_EQ(model().partEdits(), before);
    EXPECT_EQ(model().status(), "Find matching text again before applying redactions");
}

TEST_F(CaptureFindTest, CopyingTextJoinsThePartsWithABlankLine) {
    showParts(3);
    model().copyAllText();
    EXPECT_TRUE(model().isCopyingText());
    settleUntil([&] { return !model().isCopyingText(); });
    ASSERT_EQ(m_clipboard.texts.size(), 1u);
    // Each part's text is joined with one blank line between parts.
    EXPECT_EQ(m_clipboard.texts.back(), "Secret token 42\n\nSecret token 42\n\nSecret token 42");
    EXPECT_EQ(model().status(), "Screenshot text copied");

    m_clipboard.refuses = true;
    model().copyAllText();
    settleUntil([&] { return !model().isCopyingText(); });
    EXPECT_EQ(model().status(), "Couldn’t copy text");
}

TEST_F(CaptureFindTest, CopyingTheTextOfOnePartWaitsForItsRecognition) {
    showParts(1);
    settle();
    model().copyAllText();
    // The shown part was read during the settle above, so its text is on the clipboard at once.
    ASSERT_EQ(m_clipboard.texts.size(), 1u);
    EXPECT_EQ(m_clipboard.texts.back(), "Secret token 42");
}

} // namespace
