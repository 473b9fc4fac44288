/*
 * Checks text search over recognised lines. ScreenshotTextMatch::find returns each occurrence of a
 * query as fragments of (line index, start, length) and can run across line breaks. matchRanges
 * finds ranges in one text and can optionally accept Cyrillic lookalikes as whole words. allText
 * joins lines into one string. CaptureTextMatch::find carries a match across several parts, each
 * with its own lines.
 */
#include <text/CaptureTextMatch.h>

#include <gtest/gtest.h>

using namespace Ferrowind;
using Fragment = ScreenshotTextMatch::Fragment;

namespace {

// Lines are stacked 20 pixels apart, each 300 by 18. Only their texts matter to the search.
std::vector<ScreenshotText::Line> linesOf(std::initializer_list<const char16_t*> values) {
    std::vector<ScreenshotText::Line> lines;
    for (const char16_t* value : values) {
        ScreenshotText::Line line;
        line.value = QString::fromUtf16(value);
        line.bounds = QRectF(0, 20.0 * static_cast<double>(lines.size()), 300, 18);
        lines.push_back(line);
    }
    return lines;
}

/// Each match as its fragments.
std::vector<std::vector<Fragment>> fragmentsOf(const std::vector<ScreenshotTextMatch>& matches) {
    std::vector<std::vector<Fragment>> all;
    for (const ScreenshotTextMatch& match : matches) {
        all.push_back(match.fragments);
    }
    return all;
}

// Each expected match is a list of fragments, one per line it touches.
struct FindCase {
    const char* name;
    const char16_t* query;
    std::vector<std::vector<Fragment>> matches;
};

// Lines: 0 "Total amount due", 1 "Café au lait", 2 "cafe  AU lait", 3 "end of the", 4 "line and more".
const FindCase findCases[] = {
    {"case does not count", u"TOTAL", {{{0, 0, 5}}}},
    {"whitespace runs and ends of the query", u"  au \t lait \n", {{{1, 5, 7}}, {{2, 6, 7}}}},
    {"accents count", u"café", {{{1, 0, 4}}}},
    {"the unaccented word is another word", u"cafe", {{{2, 0, 4}}}},
    {"two spaces in a line are not one", u"cafe au", {}},
    {"a match across a line break", u"the line", {{{3, 7, 3}, {4, 0, 4}}}},
    {"every occurrence",
     u"a",
     {{{0, 3, 1}},
      {{0, 6, 1}},
      {{1, 1, 1}},
      {{1, 5, 1}},
      {{1, 9, 1}},
      {{2, 1, 1}},
      {{2, 6, 1}},
      {{2, 10, 1}},
      {{4, 5, 1}}}},
    {"longer than any line, one space where the line has two", u"Total amount due Café au lait cafe AU", {}},
    {"spanning three lines", u"due Café au lait cafe", {{{0, 13, 3}, {1, 0, 12}, {2, 0, 4}}}},
    {"empty", u"", {}},
    {"only whitespace", u" \n\t ", {}},
};

TEST(ScreenshotTextMatchTest, FindsTheQueryAcrossLinesIgnoringCaseAndSpacing) {
    const auto lines =
        linesOf({u"Total amount due", u"Café au lait", u"cafe  AU lait", u"end of the", u"line and more"});
    for (const FindCase& c : findCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fragmentsOf(ScreenshotTextMatch::find(QString::fromUtf16(c.query), lines, false)),
                  c.matches);
    }
    // No lines means no matches.
    EXPECT_TRUE(ScreenshotTextMatch::find(QStringLiteral("a"), {}, false).empty());
    // Occurrences never overlap: the next search starts after the previous match.
    EXPECT_EQ(fragmentsOf(ScreenshotTextMatch::find(QStringLiteral("aa"), linesOf({u"aaaaa"}), false)),
              (std::vector<std::vector<Fragment>>{{{0, 0, 2}}, {{0, 2, 2}}}));
}

// The pairs are (start, length) ranges within one line.
struct LookalikeCase {
    const char* name;
    const char16_t* line;
    std::vector<std::pair<qsizetype, qsizetype>> plain;
    std::vector<std::pair<qsizetype, qsizetype>> withLookalikes;
};

// The query "pin" against text where a recognizer read some Latin letters as Cyrillic ones.
const LookalikeCase lookalikeCases[] = {
    {"a whole word read with a Cyrillic р", u"the \u0440in is", {}, {{4, 3}}},
    {"the same word followed by a letter", u"the \u0440ins are", {}, {}},
    {"a Latin match inside a word stays", u"spinning", {{1, 3}}, {{1, 3}}},
    {"upper case Cyrillic", u"PIN \u0420IN", {{0, 3}}, {{0, 3}, {4, 3}}},
    {"a match that is also plain is listed once", u"pin", {{0, 3}}, {{0, 3}}},
    {"after a number a word goes on", u"4\u0440in", {}, {}},
    {"underscore is part of a word", u"_\u0440in", {}, {}},
};

// With lookalikes enabled, Cyrillic "р" and "Р" stand for "p" and "P", but only when the match is
// a whole word. A following letter, a preceding digit or a preceding underscore counts as part of
// the word and prevents the match. Plain Latin matches inside words are still found, and a range
// found both ways is listed once.
TEST(ScreenshotTextMatchTest, LookAlikeLettersMatchOnlyWholeWords) {
    for (const LookalikeCase& c : lookalikeCases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf16(c.line);
        EXPECT_EQ(ScreenshotTextMatch::matchRanges(QStringLiteral("pin"), text, false), c.plain);
        EXPECT_EQ(ScreenshotTextMatch::matchRanges(QStringLiteral("pin"), text, true), c.withLookalikes);
    }
}

// Lines are joined with "\n", and an empty line still takes its own line, giving two newlines in a
// row. No lines give an empty string.
TEST(ScreenshotTextMatchTest, AllTextPutsEachLineOnItsOwnLine) {
    EXPECT_EQ(ScreenshotTextMatch::allText(linesOf({u"one", u"", u"three"})), QStringLiteral("one\n\nthree"));
    EXPECT_EQ(ScreenshotTextMatch::allText({}), QString());
}

TEST(CaptureTextMatchTest, AMatchRunsFromOnePartIntoTheNext) {
    const std::vector<std::vector<ScreenshotText::Line>> parts{
        linesOf({u"first part", u"ends with secret"}), {}, linesOf({u"token here", u"secret token"})};
    const std::vector<CaptureTextMatch> matches =
        CaptureTextMatch::find(QStringLiteral("secret token"), parts, false);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].firstPart, 0);
    EXPECT_EQ(matches[0].highlights.at(0).fragments, (std::vector<Fragment>{{1, 10, 6}}));
    EXPECT_EQ(matches[0].highlights.at(2).fragments, (std::vector<Fragment>{{0, 0, 5}}));
    EXPECT_FALSE(matches[0].highlights.contains(1));
    EXPECT_EQ(matches[1].firstPart, 2);
    EXPECT_EQ(matches[1].highlights.at(2).fragments, (std::vector<Fragment>{{1, 0, 12}}));
}

} // namespace
