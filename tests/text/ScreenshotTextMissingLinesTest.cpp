/*
 * Checks recoveringMissingLines, which finds a gap of exactly one line in a paragraph's regular
 * spacing, asks a reread callback to recognise the region of that gap, and inserts at most one
 * plausible line there. It also checks alignedParagraphRows, the test for whether two rows belong
 * to one paragraph. The fixture records every region the callback is asked to reread, answers each
 * with the same prepared lines, and owns the stop source that cancellation uses. A reread failure
 * leaves the lines unchanged, while cancellation turns the result into an error.
 */
#include <text/ScreenshotTextCorrections.h>

#include <gtest/gtest.h>

namespace Ferrowind::ScreenshotText {
namespace {

/// A paragraph line: 300 wide, 20 high, from x = 10; lines 30 pixels apart keep the paragraph's rhythm.
Line paragraphLine(double y, double width = 300) {
    // The text includes y, so the expected values show where the recovered line was inserted.
    return Line{QString("line at %1").arg(y), QRectF(10, y, width, 20), 0.9f, std::nullopt, std::nullopt};
}

// A recovered candidate defaults to confident text "found".
Line candidate(const QRectF& bounds, std::optional<float> confidence = 0.9f, const QString& value = "found") {
    return Line{value, bounds, confidence, std::nullopt, std::nullopt};
}

struct MissingLinesFixture : testing::Test {
    std::vector<QRectF> rereads;
    std::vector<Line> answer;
    std::stop_source stop;

    // Records each reread region and returns answer, so a test can check both the regions asked
    // for and the lines kept.
    Expected<std::vector<Line>, TextRecognitionFailure> recover(const std::vector<Line>& lines) {
        return recoveringMissingLines(
            lines,
            [&](const QRectF& gap) -> Expected<std::vector<Line>, TextRecognitionFailure> {
                rereads.push_back(gap);
                return answer;
            },
            stop.get_token());
    }
    std::vector<QString> recoveredValues(const std::vector<Line>& lines) {
        const auto result = recover(lines);
        EXPECT_TRUE(result.hasValue());
        std::vector<QString> values;
        // On failure the loop runs over an empty vector and returns no values, after the
        // expectation above has already reported the failure.
        for (const Line& line : result.hasValue() ? *result : std::vector<Line>{}) {
            values.push_back(line.value);
        }
        return values;
    }
};

// Lines at 0, 30, 90 and 120 have a rhythm of 30, so the 60-pixel step from 30 to 90 is exactly
// one missing line at 60, which is inserted in reading order. Half a line is 10 pixels. The reread
// region therefore spans x 10 − 10 = 0 to 310 + 10 = 320, and y from the bottom of the line at 30
// (y 50) to the top of the line at 90: QRectF(0, 50, 320, 40).
TEST_F(MissingLinesFixture, FillsAOneLineGapInAParagraphRhythm) {
    answer = {candidate(QRectF(10, 60, 300, 20))};
    EXPECT_EQ(recoveredValues({paragraphLine(0), paragraphLine(30), paragraphLine(90), paragraphLine(120)}),
              (std::vector<QString>{"line at 0", "line at 30", "found", "line at 90", "line at 120"}));
    // From the left of the lines less half a line to their right plus half a line, between the two lines.
    ASSERT_EQ(rereads.size(), 1u);
    EXPECT_EQ(rereads[0], QRectF(0, 50, 320, 40));
}

// The first step, 0 to 60, is a gap, so the next pair, 60 to 90, supplies the 30-pixel rhythm.
TEST_F(MissingLinesFixture, AtTheStartOfAParagraphThePairAfterSetsTheRhythm) {
    answer = {candidate(QRectF(10, 30, 300, 20))};
    EXPECT_EQ(recoveredValues({paragraphLine(0), paragraphLine(60), paragraphLine(90)}),
              (std::vector<QString>{"line at 0", "found", "line at 60", "line at 90"}));
}

TEST_F(MissingLinesFixture, GapsOutsideTheRhythmAreNotReRead) {
    answer = {candidate(QRectF(10, 60, 300, 20))};
    struct Case {
        const char* name;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"only two lines", {paragraphLine(0), paragraphLine(60)}},
        {"gap of two lines", {paragraphLine(0), paragraphLine(30), paragraphLine(100), paragraphLine(130)}},
        {"no gap", {paragraphLine(0), paragraphLine(30), paragraphLine(60)}},
        {"narrow lines", {paragraphLine(0, 59), paragraphLine(30, 59), paragraphLine(90, 59)}},
        {"lines not aligned",
         {paragraphLine(0), paragraphLine(30), Line{"indented", QRectF(25, 90, 300, 20), 0.9f, {}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rereads.clear();
        const auto result = recover(c.lines);
        ASSERT_TRUE(result.hasValue());
        EXPECT_EQ(*result, c.lines);
        EXPECT_TRUE(rereads.empty());
    }
}

// The far-off margin note must not disturb the paragraph's gap. A candidate is kept only if it has
// a confidence of at least 0.62 or none at all, and non-empty text. It must form a single row,
// since fragments 10 pixels apart join into one line while rows at y 52 and 70 do not. It must fit
// inside the reread region, which ends at x 320, so an end at 325 fails. Its left edge must align
// with the line above.
TEST_F(MissingLinesFixture, KeepsOnlyOnePlausibleLineFromTheGap) {
    const std::vector<Line> paragraph = {paragraphLine(0), paragraphLine(30), paragraphLine(90),
                                         paragraphLine(120),
                                         Line{"margin note", QRectF(330, 300, 50, 16), 0.9f, {}, {}}};
    struct Case {
        const char* name;
        std::vector<Line> answer;
        bool found;
    };
    const Case cases[] = {
        {"confident enough", {candidate(QRectF(10, 60, 300, 20), 0.62f)}, true},
        {"no confidence", {candidate(QRectF(10, 60, 300, 20), std::nullopt)}, true},
        {"fragments joined into one line",
         {candidate(QRectF(10, 60, 140, 20)), candidate(QRectF(160, 60, 150, 20))},
         true},
        {"confidence too low", {candidate(QRectF(10, 60, 300, 20), 0.61f)}, false},
        {"partly outside the gap", {candidate(QRectF(10, 60, 315, 20))}, false},
        {"empty text", {candidate(QRectF(10, 60, 300, 20), 0.9f, "")}, false},
        {"two lines", {candidate(QRectF(10, 52, 300, 12)), candidate(QRectF(10, 70, 300, 12))}, false},
        {"not aligned with the line above", {candidate(QRectF(30, 60, 250, 20))}, false},
        {"nothing read", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.answer;
        const auto result = recover(paragraph);
        ASSERT_TRUE(result.hasValue());
        EXPECT_EQ(result->size(), paragraph.size() + (c.found ? 1 : 0));
    }
}

// The candidate at (10, 60, 300, 20) overlaps "beside the gap" at (200, 65, 100, 10), so it is
// discarded and the lines come back as given.
TEST_F(MissingLinesFixture, ACandidateOverlappingAnyLineOfTheImageIsDiscarded) {
    answer = {candidate(QRectF(10, 60, 300, 20))};
    const std::vector<Line> lines = {paragraphLine(0), paragraphLine(30), paragraphLine(90),
                                     Line{"beside the gap", QRectF(200, 65, 100, 10), 0.9f, {}, {}}};
    const auto result = recover(lines);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(*result, lines);
}

// A recogniser error on reread keeps the input unchanged. The default stop token, {}, never stops.
// A stop requested during the reread makes the whole call fail as cancelled, even though the
// callback returned a good candidate.
TEST_F(MissingLinesFixture, AFailedReReadChangesNothingButCancellationFails) {
    const std::vector<Line> lines = {paragraphLine(0), paragraphLine(30), paragraphLine(90)};
    const auto failing =
        recoveringMissingLines(lines,
                               [](const QRectF&) -> Expected<std::vector<Line>, TextRecognitionFailure> {
                                   return unexpected(TextRecognitionFailure::recognizer("busy"));
                               },
                               {});
    ASSERT_TRUE(failing.hasValue());
    EXPECT_EQ(*failing, lines);

    const auto cancelled = recoveringMissingLines(
        lines,
        [&](const QRectF&) -> Expected<std::vector<Line>, TextRecognitionFailure> {
            stop.request_stop();
            return std::vector<Line>{candidate(QRectF(10, 60, 300, 20))};
        },
        stop.get_token());
    ASSERT_FALSE(cancelled.hasValue());
    EXPECT_TRUE(cancelled.error().isCancelled());
}

// Heights of 20 and 30 still align, but 20 and 31 do not. Left edges 10 apart align, but 11 apart
// do not. Rows of zero height never align.
TEST(ScreenshotTextParagraphRowsTest, AlignedRowsHaveSimilarHeightsAndLeftEdges) {
    EXPECT_TRUE(alignedParagraphRows(QRectF(10, 0, 100, 20), QRectF(20, 30, 50, 30)));
    EXPECT_FALSE(alignedParagraphRows(QRectF(10, 0, 100, 20), QRectF(20, 30, 50, 31)));
    EXPECT_FALSE(alignedParagraphRows(QRectF(10, 0, 100, 20), QRectF(21, 30, 50, 20)));
    EXPECT_FALSE(alignedParagraphRows(QRectF(10, 0, 100, 0), QRectF(10, 30, 50, 0)));
}

} // namespace
} // namespace Ferrowind::ScreenshotText
