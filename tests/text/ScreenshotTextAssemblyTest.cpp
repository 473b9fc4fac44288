/*
 * Checks how reconcile turns recognised fragments into reading-order lines. It drops a fragment
 * whose words already appear, in order, inside a wider overlapping fragment. It joins neighbours
 * on one visual row from left to right and orders rows from top to bottom. Each case feeds
 * fragments in an arbitrary order and compares only the resulting texts, through the two helpers
 * below.
 */
#include <text/ScreenshotText.h>

#include <gtest/gtest.h>

namespace Ferrowind::ScreenshotText {
namespace {

// Every fragment gets 0.9 confidence unless a case overrides it, and never has an original value
// or source regions, so a joined result can be compared field by field.
Line fragment(const QString& value, QRectF bounds, std::optional<float> confidence = 0.9f) {
    return Line{value, bounds, confidence, std::nullopt, std::nullopt};
}

// Reduces lines to their texts, so a case can list just the expected strings.
std::vector<QString> valuesOf(const std::vector<Line>& lines) {
    std::vector<QString> values;
    for (const Line& line : lines) {
        values.push_back(line.value);
    }
    return values;
}

// A fragment is dropped only when its words form a run inside the wider one's words, compared
// case-sensitively and in order, and the wider one covers at least 90% of its width. In the 90%
// case, "PDF" spans x 85 to 115 but the wider box ends at 110, so only 25 of 30 pixels (about 83%)
// are covered and both stay. Fragments of only punctuation have no words and are never dropped.
TEST(ScreenshotTextAssemblyTest, DropsFragmentsContainedInAWiderReadingOfTheSameWords) {
    struct Case {
        const char* name;
        std::vector<Line> fragments;
        std::vector<QString> values;
    };
    const Case cases[] = {
        {"contained run of words dropped",
         {fragment("Save as PDF", QRectF(0, 0, 110, 20)), fragment("as PDF", QRectF(50, 0, 60, 20))},
         {"Save as PDF"}},
        {"punctuation and spacing do not matter",
         {fragment("Save, as-PDF!", QRectF(0, 0, 110, 20)), fragment("as PDF", QRectF(50, 1, 60, 18))},
         {"Save, as-PDF!"}},
        {"words compare case-sensitively",
         {fragment("Save as PDF", QRectF(0, 0, 110, 20)), fragment("as pdf", QRectF(50, 0, 60, 20))},
         {"Save as PDF", "as pdf"}},
        {"words out of order kept",
         {fragment("Save as PDF", QRectF(0, 0, 110, 20)), fragment("PDF as", QRectF(50, 0, 60, 20))},
         {"Save as PDF", "PDF as"}},
        {"equal width: the earlier one wins",
         {fragment("Open", QRectF(0, 0, 40, 20)), fragment("Open", QRectF(0, 2, 40, 20))},
         {"Open"}},
        {"covered by less than 90% of its width",
         {fragment("Save as PDF", QRectF(0, 0, 110, 20)), fragment("PDF", QRectF(85, 0, 30, 20))},
         {"Save as PDF", "PDF"}},
        {"no words: never a duplicate",
         {fragment("-- --", QRectF(0, 0, 110, 20)), fragment("--", QRectF(10, 0, 20, 20))},
         {"-- --", "--"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(valuesOf(reconcile(c.fragments)), c.values);
    }
}

// Joining is measured in line heights, here 20 pixels. "Hello" ends at x 100, so "world" at 116
// leaves a 16-pixel gap (0.8 heights) and is joined, while 116.5 is kept apart. Starting at 96
// overlaps by 4 pixels (0.2 heights) and joins, while 95 overlaps by 5 and does not. "Ada", 4
// pixels lower, stays on the "Name:" row but is too far right to join. "sub" shares only 8 of 20
// pixels with "Title" and starts a new row.
TEST(ScreenshotTextAssemblyTest, JoinsNeighboursOnAVisualRowLeftToRight) {
    struct Case {
        const char* name;
        std::vector<Line> fragments;
        std::vector<QString> values;
    };
    const Case cases[] = {
        {"gap of 0.8 line heights joined",
         {fragment("world", QRectF(116, 0, 50, 20)), fragment("Hello", QRectF(50, 0, 50, 20))},
         {"Hello world"}},
        {"wider gap kept apart",
         {fragment("Hello", QRectF(50, 0, 50, 20)), fragment("world", QRectF(116.5, 0, 50, 20))},
         {"Hello", "world"}},
        {"overlap of 0.2 line heights joined",
         {fragment("Hello", QRectF(50, 0, 50, 20)), fragment("world", QRectF(96, 0, 50, 20))},
         {"Hello world"}},
        {"larger overlap kept apart",
         {fragment("Hello", QRectF(50, 0, 50, 20)), fragment("world", QRectF(95, 0, 50, 20))},
         {"Hello", "world"}},
        {"rows from top to bottom",
         {fragment("second", QRectF(0, 30, 60, 20)), fragment("first", QRectF(0, 0, 50, 20))},
         {"first", "second"}},
        {"slightly lower fragment stays on its row",
         {fragment("Name:", QRectF(0, 0, 50, 20)), fragment("Ada", QRectF(200, 4, 40, 20)),
          fragment("Next", QRectF(0, 40, 40, 20))},
         {"Name:", "Ada", "Next"}},
        {"half-overlapping fragment starts its own row",
         {fragment("Title", QRectF(0, 0, 50, 20)), fragment("sub", QRectF(60, 12, 30, 20))},
         {"Title", "sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Input order is deliberately scrambled in several cases, so the expected texts also check
        // the sorting.
        EXPECT_EQ(valuesOf(reconcile(c.fragments)), c.values);
    }
}

TEST(ScreenshotTextAssemblyTest, AJoinedLineCoversItsFragmentsWithTheLowerConfidence) {
    const std::vector<Line> result = reconcile(
        {fragment("Hello", QRectF(50, 0, 50, 20), 0.8f), fragment("world", QRectF(110, 2, 50, 20), 0.6f)});
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], (Line{"Hello world", QRectF(50, 0, 110, 22), 0.6f, std::nullopt, std::nullopt}));
}

} // namespace
} // namespace Ferrowind::ScreenshotText
