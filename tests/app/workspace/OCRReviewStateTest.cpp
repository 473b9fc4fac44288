/*
 * Checks the state behind reviewing recognised text and the review panel of the capture preview.
 * `OCRReviewState` chooses which line is selected, holds the edited draft, and filters to flagged
 * lines; each selection call returns a `Report` of the row chosen (or none) and whether the user
 * chose it, or nullopt when nothing changed. Also covers the flagged-line counter, the OCR
 * language choice and its English titles, and how `CapturePreviewState` opens, closes and reveals
 * reviewed lines.
 */
#include <app/workspace/CapturePreviewState.h>
#include <app/workspace/OCRReviewState.h>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

using Report = OCRReviewState::Report;
using Lines = std::vector<ScreenshotText::Line>;

// Builds a recognised line with a fixed frame. Only the text, the confidence and an optional
// original text vary.
ScreenshotText::Line line(const QString& value, float confidence, std::optional<QString> original = {}) {
    return {value, QRectF(0, 0, 100, 20), confidence, std::move(original), std::nullopt};
}

/// Five lines: the second, fourth and fifth are doubtful.
const Lines reviewed = {
    line(QStringLiteral("clear"), 0.9f),       line(QStringLiteral("rnodern"), 0.4f),
    line(QStringLiteral("also clear"), 0.95f), line(QStringLiteral("c1ear"), 0.5f),
    line(QStringLiteral("0ne"), 0.3f),
};

// With nothing selected, the first flagged line is suggested, which here is row 1 at confidence
// 0.4. A second call reports nothing, because a selection is already in place.
TEST(OCRReviewStateTest, TheFirstFlaggedLineIsSuggestedAndAListedSelectionStays) {
    OCRReviewState state;
    EXPECT_EQ(state.visibleRows(reviewed), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(state.selectSuggestedLineIfNeeded(reviewed), (Report{1, false}));
    EXPECT_EQ(state.draft, "rnodern");
    EXPECT_EQ(state.selectSuggestedLineIfNeeded(reviewed), std::nullopt);

    // A row chosen by the user is reported with true and loads its text into the draft.
    EXPECT_EQ(state.selectRow(2, reviewed), (Report{2, true}));
    EXPECT_EQ(state.draft, "also clear");
    state.onlyFlagged = true;
    EXPECT_EQ(state.visibleRows(reviewed), (std::vector<int>{1, 3, 4}));
    // Once only flagged rows are listed, row 2 is hidden, so the suggestion falls back to row 1.
    EXPECT_EQ(state.selectSuggestedLineIfNeeded(reviewed), (Report{1, false}))
        << "a line the filter hides gives way to the first flagged one";
}

// Replacing the text of row 1 takes it off the flagged list. The filter then hides it, so the next
// flagged row, 3, is selected and its text becomes the draft.
TEST(OCRReviewStateTest, ACorrectedLineLeavesTheFlaggedListAndTheNextOneIsTaken) {
    OCRReviewState state;
    state.onlyFlagged = true;
    state.selectSuggestedLineIfNeeded(reviewed);
    Lines corrected = reviewed;
    corrected[1] = corrected[1].replacingText(QStringLiteral("modern"));
    EXPECT_EQ(state.selectSuggestedLineIfNeeded(corrected), (Report{3, false}));
    EXPECT_EQ(state.draft, "c1ear");
}

// With no flagged line there is nothing to suggest. When the filter hides the selected row 0, the
// selection is cleared once (row none, not by the user), the draft is emptied, and later calls
// report nothing.
TEST(OCRReviewStateTest, WithoutAFlaggedLineTheSelectionGoesOnceAndTheNextPartSuggestsAgain) {
    const Lines clean = {line(QStringLiteral("fine"), 0.9f)};
    OCRReviewState state;
    EXPECT_EQ(state.selectSuggestedLineIfNeeded(clean), std::nullopt);
    state.onlyFlagged = true;
    state.selectRow(0, clean);
    EXPECT_EQ(state.selectSuggestedLineIfNeeded(clean), (Report{std::nullopt, false}));
    EXPECT_EQ(state.draft, "");
    EXPECT_EQ(state.selectSuggestedLineIfNeeded(clean), std::nullopt);

    state.onlyFlagged = false;
    state.selectRow(0, clean);
    // When new lines arrive, the old selection is first reported as cleared and then row 1 of the
    // new lines is suggested.
    EXPECT_EQ(state.previewChanged(reviewed), (std::vector<Report>{{std::nullopt, false}, {1, false}}));
}

TEST(OCRReviewStateTest, TheEditorShowsTheTextAsItIsStored) {
    // Whitespace and line breaks collapse to single spaces and the ends are trimmed, so "
    // two\nlines " is stored as "two lines". A null string gives an empty one.
    EXPECT_EQ(OCRReviewState::storedText(reviewed[1], QStringLiteral(" two\nlines ")), "two lines");
    EXPECT_EQ(OCRReviewState::storedText(reviewed[1], QString()), "");
}

TEST(OCRReviewStateTest, TheCounterNamesHowManyLinesAreFlagged) {
    // Rows 1, 3 and 4 have low confidence, so three lines are counted. The text covers the zero,
    // singular and plural forms.
    EXPECT_EQ(flaggedCount(reviewed), 3);
    EXPECT_EQ(flaggedCountText(0), "No lines flagged for review");
    EXPECT_EQ(flaggedCountText(1), "1 line flagged for review");
    EXPECT_EQ(flaggedCountText(3), "3 lines flagged for review");
}

// Each case builds a choice from the saved list and the available languages, optionally picks a
// new primary language, and checks the list that results. An empty list means automatic. Choosing
// the additional language as primary drops the additional one, and an empty primary returns to
// automatic.
TEST(OCRLanguageChoiceTest, TheChoiceGivesAutomaticOneOrTwoLanguages) {
    const QStringList available = {QStringLiteral("en-US"), QStringLiteral("sv-SE"), QStringLiteral("de-DE")};
    const struct Case {
        const char* name;
        QStringList current;
        std::optional<QString> primary; ///< chosen by the user afterwards
        QString additional;
        QStringList chosen;
    } cases[] = {
        {"automatic", {}, std::nullopt, {}, {}},
        {"one language", {QStringLiteral("sv-SE")}, std::nullopt, {}, {QStringLiteral("sv-SE")}},
        {"an unavailable language is dropped",
         {QStringLiteral("fi-FI"), QStringLiteral("sv-SE")},
         std::nullopt,
         {},
         {QStringLiteral("sv-SE")}},
        {"two languages",
         {QStringLiteral("en-US"), QStringLiteral("sv-SE")},
         std::nullopt,
         {},
         {QStringLiteral("en-US"), QStringLiteral("sv-SE")}},
        {"the additional one chosen as primary",
         {QStringLiteral("en-US"), QStringLiteral("sv-SE")},
         QStringLiteral("sv-SE"),
         {},
         {QStringLiteral("sv-SE")}},
        {"automatic clears the additional one",
         {QStringLiteral("en-US"), QStringLiteral("sv-SE")},
         QString(),
         {},
         {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        OCRLanguageChoice choice = OCRLanguageChoice::from(testCase.current, available);
        if (testCase.primary) {
            choice.setPrimary(*testCase.primary);
            EXPECT_EQ(choice.additional, testCase.additional);
        }
        EXPECT_EQ(choice.chosen(), testCase.chosen);
    }
    // A primary that is the same as the additional language is listed only once.
    OCRLanguageChoice same{QStringLiteral("en-US"), QStringLiteral("en-US")};
    EXPECT_EQ(same.chosen(), QStringList{QStringLiteral("en-US")});
}

TEST(OCRLanguageChoiceTest, LanguagesAreListedByTheirEnglishNames) {
    // The result is sorted by English title, not by code: English, German, Swedish. A code with no
    // known title is returned as its own title.
    const auto titled =
        titledLanguages({QStringLiteral("sv-SE"), QStringLiteral("en-US"), QStringLiteral("de")});
    ASSERT_EQ(titled.size(), 3u);
    EXPECT_EQ(titled[0], (std::pair{QStringLiteral("en-US"), QStringLiteral("English (United States)")}));
    EXPECT_EQ(titled[1], (std::pair{QStringLiteral("de"), QStringLiteral("German")}));
    EXPECT_EQ(titled[2], (std::pair{QStringLiteral("sv-SE"), QStringLiteral("Swedish (Sweden)")}));
    EXPECT_EQ(languageTitle(QStringLiteral("xx-nonsense")), "xx-nonsense");
}

// Opening the review panel switches the tool from arrow to view and also shows the find field.
// Toggling it closed hides an empty find bar along with the panel. Closing with a query keeps the
// find bar open.
TEST(CapturePreviewReviewTest, OpeningShowsTheFindFieldAndClosingKeepsOnlyAFindBarWithAQuery) {
    const CapturePreviewState::Capture capture;
    CapturePreviewState state;
    state.selectTool(ScreenshotTool::arrow, capture);
    state.toggleReview(capture);
    EXPECT_TRUE(state.showingReview);
    EXPECT_TRUE(state.showingFind);
    EXPECT_EQ(state.tool, ScreenshotTool::view);
    state.toggleReview(capture);
    EXPECT_FALSE(state.showingReview);
    EXPECT_FALSE(state.showingFind) << "an empty find bar closes with the panel";

    state.toggleReview(capture);
    state.findQuery = QStringLiteral("token");
    state.closeReview();
    EXPECT_TRUE(state.showingFind);
}

TEST(CapturePreviewReviewTest, AReviewedLineIsRevealedUnlessASuggestionWouldLeaveAFindMatch) {
    const CapturePreviewState::Capture capture;
    const QUuid shown = QUuid::createUuid();
    const struct Case {
        const char* name;
        bool revealingFindMatch;
        bool isUserSelection;
        bool reveals;
    } cases[] = {
        {"suggested", false, false, true},
        {"chosen", false, true, true},
        {"suggested while a match is shown", true, false, false},
        {"chosen while a match is shown", true, true, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        CapturePreviewState state;
        state.toggleReview(capture);
        state.revealingFindMatch = testCase.revealingFindMatch;
        const int requests = state.revealRequest;
        EXPECT_EQ(state.selectReviewLine(2, testCase.isUserSelection, shown, capture), testCase.reveals);
        EXPECT_EQ(state.revealRequest, requests + (testCase.reveals ? 1 : 0));
        EXPECT_EQ(state.revealingFindMatch, testCase.revealingFindMatch && !testCase.reveals);
        EXPECT_EQ(state.activeReviewedLine(shown, 5), 2);
    }
}

// The reviewed line counts only for the part it was chosen in and only while it is within the
// shown text: row 4 needs at least 5 lines.
TEST(CapturePreviewReviewTest, TheMarkedLineBelongsToTheShownTextWhileThePanelIsOpen) {
    const CapturePreviewState::Capture capture;
    const QUuid shown = QUuid::createUuid();
    CapturePreviewState state;
    state.toggleReview(capture);
    state.selectReviewLine(4, true, shown, capture);
    EXPECT_EQ(state.activeReviewedLine(shown, 5), 4);
    EXPECT_EQ(state.activeReviewedLine(shown, 4), std::nullopt) << "beyond the text";
    EXPECT_EQ(state.activeReviewedLine(QUuid::createUuid(), 5), std::nullopt) << "another part";
    state.selectReviewLine(std::nullopt, false, shown, capture);
    EXPECT_EQ(state.activeReviewedLine(shown, 5), std::nullopt);
    state.selectReviewLine(1, true, shown, capture);
    // Leaving the preview drops the reviewed line and closes the panel.
    state.leftPreview();
    EXPECT_EQ(state.reviewedLine, std::nullopt);
    EXPECT_FALSE(state.showingReview);
}

} // namespace
