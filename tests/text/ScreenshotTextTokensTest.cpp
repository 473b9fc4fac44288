/*
 * Tests rereadTokens, which finds suspect tokens in one observation, such as digit runs with zero
 * lookalikes, colour codes and the Swedish misreading filera. It crops each token from the tile
 * with margins, reads it again through readLine, and replaces it only when the fresh readings
 * agree. The helpers restoringSwedishFlera and replacingZeroLookalikes are tested as well. Each
 * table row scripts the accurate and fast readings, and expectCases checks both the result and
 * whether any line read happened, since line calls accumulate over the whole fixture.
 */
#include "ScriptedRecognizer.h"

#include <text/ScreenshotText.h>
#include <text/ScreenshotTextCorrections.h>

#include <gtest/gtest.h>

namespace Ferrowind::ScreenshotText {
namespace {

using Testing::ScriptedRecognizer;

/// A candidate on a tile of the coordinate image: every UTF-16 unit 10 pixels wide, 20 high, from (10, 40).
struct TokensFixture : testing::Test {
    ScriptedRecognizer recognizer;
    Testing::ScriptedLanguageIdentifier identifier;
    const QImage tile = Testing::coordinateImage(600, 100);

    // Places the candidate at x 10 with 10 pixels per UTF-16 unit, so "Year 2O24" spans x 10 to
    // 100 and its character 5 starts at x 60.
    QString reread(const QString& text, float confidence = 0.9f, bool isSwedish = false) {
        const TextObservation candidate =
            Testing::observation(text, QRectF(10, 40, 10.0 * double(text.size()), 20), confidence);
        return rereadTokens(candidate, tile, isSwedish, TextRecognitionContext{recognizer, identifier, {}});
    }
    // Counts line reads only, over the fixture's whole life.
    std::size_t rereadCount() const { return recognizer.calls(ScriptedRecognizer::CallKind::line).size(); }
};

struct Case {
    const char* text;
    // nullopt makes the scripted reader return no observation for that level.
    std::optional<QString> accurate;
    std::optional<QString> fast;
    QString expected;
    // Whether any line read is expected, not how many.
    bool rereads;
    float confidence = 0.9f;
};

void expectCases(TokensFixture& fixture, std::initializer_list<Case> cases, bool isSwedish = false) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The reader is replaced for each case, but recorded calls are never cleared, which is why
        // the count before the case is kept.
        fixture.recognizer.lineReader = Testing::readingsOf(c.accurate, c.fast);
        const std::size_t before = fixture.rereadCount();
        EXPECT_EQ(fixture.reread(QString::fromUtf8(c.text), c.confidence, isSwedish), c.expected);
        EXPECT_EQ(fixture.rereadCount() > before, c.rereads);
    }
}

TEST_F(TokensFixture, DigitRunsWithLookalikesAreReplacedWhenBothReadingsAgree) {
    // A digit run is replaced only when the accurate and fast readings both give the same value
    // without lookalikes. An accurate reading alone, a disagreeing fast reading or a reading that
    // keeps the O leaves the text as it is.
    expectCases(*this, {
                           {"Year 2O24", "2024", "2024", "Year 2024", true},
                           {"Year 2O24", "2024", "2O24", "Year 2O24", true},
                           {"Year 2O24", "2024", std::nullopt, "Year 2O24", true},
                           {"Year 2O24", "2O24", "2O24", "Year 2O24", true},
                           {"Year 2O24", std::nullopt, std::nullopt, "Year 2O24", true},
                           {"Total 1ØØ0 kr", "1000", "1000", "Total 1000 kr", true},
                       });
}

TEST_F(TokensFixture, DigitRunsAreNeverReReadWhereTheRulesForbidIt) {
    // No reread for a run joined to a letter, slash, dot, hyphen or underscore, for the
    // two-character run 1O, for a run that is already all digits, or for one followed by -01 or a
    // period.
    expectCases(*this, {
                           {"v2O24", "2024", "2024", "v2O24", false},
                           {"/2O24", "2024", "2024", "/2O24", false},
                           {"a.2O24", "2024", "2024", "a.2O24", false},
                           {"x-2O24", "2024", "2024", "x-2O24", false},
                           {"x_2O24", "2024", "2024", "x_2O24", false},
                           {"No 1O", "10", "10", "No 1O", false},
                           {"Year 2024", "2024", "2024", "Year 2024", false},
                           {"2O24-01", "2024", "2024", "2O24-01", false},
                           {"2O24.", "2024", "2024", "2O24.", false},
                       });
}

TEST_F(TokensFixture, TheFastReadingIsSkippedWhenTheAccurateOneFails) {
    // The accurate reading gives nothing, so the scripted fast reading of 2024 is never asked for.
    recognizer.lineReader = Testing::readingsOf(std::nullopt, QString("2024"));
    EXPECT_EQ(reread("Year 2O24"), "Year 2O24");
    const auto calls = recognizer.calls(ScriptedRecognizer::CallKind::line);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].level, RecognitionLevel::accurate);
}

TEST_F(TokensFixture, ReReadsCropTheMatchWithItsMargins) {
    recognizer.lineReader = Testing::readingsOf(QString("2024"), QString("2024"));
    reread("Year 2O24");
    // Characters 5…8 lie at x 60…100, y 40…60: 2 pixels around, 2 more on the left.
    EXPECT_EQ(recognizer.calls(ScriptedRecognizer::CallKind::line).at(0).rect, QRect(56, 38, 46, 24));

    recognizer.lineReader = Testing::readingsOf(QString("#1E1E1E"), std::nullopt);
    reread("Fill #1E1E1Eé");
    // Characters 5…12 lie at x 60…140; margin max(0.25 × 20, 4) = 5, doubled on the left.
    EXPECT_EQ(recognizer.calls(ScriptedRecognizer::CallKind::line).back().rect, QRect(50, 35, 95, 30));

    // The low confidence makes the leading bullet part of the match; the reader scripted just
    // above still answers.
    reread("• #1E1E1E", 0.5f);
    // A mark keeps the box's own left edge.
    EXPECT_EQ(recognizer.calls(ScriptedRecognizer::CallKind::line).back().rect, QRect(10, 35, 95, 30));
}

TEST_F(TokensFixture, DoubtfulColourCodesAreReplacedByAFreshReadingThatAgrees) {
    // Unlike digit runs, one accurate reading is enough when it matches the code apart from case
    // and zero lookalikes; a fast reading alone never is. A code that differs only in case takes
    // the reading's case. A leading mark and its space are dropped only at the low confidence of
    // 0.5; at 0.9 the observation is not read again at all.
    expectCases(*this, {
                           {"#1e1E1e", "#1E1E1E", std::nullopt, "#1E1E1E", true},
                           {"#1e1E1e", "#1E1E1F", std::nullopt, "#1e1E1e", true},
                           {"#1e1E1e", std::nullopt, "#1E1E1E", "#1e1E1e", true},
                           {"#ffFF80", "#ffff80", std::nullopt, "#ffff80", true},
                           {"#eOffff", "#e0ffff", std::nullopt, "#e0ffff", true},
                           {"fill: #1Q2Q3Q;", "#102030", "#102030", "fill: #102030;", true},
                           {"#1Ø2Ø3Ø", "#102030", "#102030", "#102030", true},
                           {". #1O1O1O", "#101010", "#101010", "#101010", true, 0.5f},
                           {". #1O1O1O", "#101010", "#101010", ". #1O1O1O", false, 0.9f},
                       });
}

TEST_F(TokensFixture, CodesReadWithLookalikesOfTheirDigitsAreReadAgainAsHexadecimal) {
    // Letter lookalikes of digits also mark a code: S, I, ¢ and a leading H standing for #. The
    // reading is taken only when it is a complete code that matches the original apart from those
    // lookalikes and case. A changed digit, a shorter code or a missing # keeps the text.
    expectCases(*this, {
                           {"#fbeS4e", "#fbe54e", std::nullopt, "#fbe54e", true},
                           {"#IEIEIE background", "#1E1E1E", std::nullopt, "#1E1E1E background", true},
                           {"#1EIEIE", "#1e1e1e", std::nullopt, "#1e1e1e", true},
                           {"#¢4a000", "#c4a000", std::nullopt, "#c4a000", true},
                           {"Hffff80 color", "#ffff80", std::nullopt, "#ffff80 color", true},
                           {"Hf6f647", "#f6f647", std::nullopt, "#f6f647", true},
                           {"#ddbbOO", "#ddbb00", "#ddbb00", "#ddbb00", true},
                           {"#fbeS4e", "#fbe34f", std::nullopt, "#fbeS4e", true},
                           {"#fbeS4e", "#fbe54", std::nullopt, "#fbeS4e", true},
                           {"#1EIEIE", "#EEE", std::nullopt, "#1EIEIE", true},
                           {"Hf6f647", "f6f647", std::nullopt, "Hf6f647", true},
                           {"#FOOD", "#FOOD", "#FOOD", "#FOOD", true},
                       });
    const auto lineCalls = recognizer.calls(ScriptedRecognizer::CallKind::line);
    ASSERT_FALSE(lineCalls.empty());
    // The first read of the table, for #fbeS4e, was limited to hexadecimal digits and #.
    EXPECT_EQ(lineCalls.front().alphabet, "#0123456789abcdefABCDEF");
}

TEST_F(TokensFixture, OnlyCodesThatCannotBeWordsAreReadAgainLimitedToHexadecimal) {
    struct AlphabetCase {
        const char* text;
        const char* reading;
        const char* expected;
        const char* alphabet;
    };
    // #FOOD and #fOO are read with an empty alphabet, while #FFOOOO, #eOffff and #1O1 are limited
    // to hexadecimal.
    const AlphabetCase cases[] = {
        {"#FFOOOO", "#FF0000", "#FF0000", "#0123456789abcdefABCDEF"},
        {"#eOffff", "#e0ffff", "#e0ffff", "#0123456789abcdefABCDEF"},
        {"#1O1", "#101", "#101", "#0123456789abcdefABCDEF"},
        {"#FOOD", "#F00D", "#F00D", ""},
        {"#fOO", "#fOO", "#fOO", ""},
    };
    for (const AlphabetCase& c : cases) {
        SCOPED_TRACE(c.text);
        recognizer.lineReader = Testing::readingsOf(QString(c.reading), std::nullopt);
        EXPECT_EQ(reread(c.text), c.expected);
        const auto lineCalls = recognizer.calls(ScriptedRecognizer::CallKind::line);
        ASSERT_FALSE(lineCalls.empty());
        EXPECT_EQ(lineCalls.back().alphabet, c.alphabet);
    }
}

TEST_F(TokensFixture, WordsThatOnlyLookLikeCodesAreNeverReadAgain) {
    // No reread for a word of hexadecimal letters without #, a # followed by further letters, an
    // already valid code, a code joined to a preceding letter, or a five-digit code.
    expectCases(*this, {
                           {"Hello world", "#e110", "#e110", "Hello world", false},
                           {"Header", "#eade", "#eade", "Header", false},
                           {"#define X", "#def1e", "#def1e", "#define X", false},
                           {"#fbe54e", "#fbe54e", "#fbe54e", "#fbe54e", false},
                           {"a#fbeS4e", "#fbe54e", "#fbe54e", "a#fbeS4e", false},
                           {"#fbeS4", "#fbe54", "#fbe54", "#fbeS4", false},
                       });
}

TEST_F(TokensFixture, StrayMarksAndNonAsciiLettersAreDroppedWhenTheCodeStandsAlone) {
    // A trailing é is dropped when an accurate reading confirms the code, and a disagreeing
    // reading keeps the original whole. A leading bullet or underscore mark is dropped only at
    // confidence 0.5.
    expectCases(*this, {
                           {"#1E1E1Eé", "#1E1E1E", std::nullopt, "#1E1E1E", true},
                           {"#1E1E1Eé", "#1E1E1F", std::nullopt, "#1E1E1Eé", true},
                           {"#1O1O1Oé", "#101010", std::nullopt, "#1O1O1O", true},
                           {"• #1E1E1E", "#1E1E1E", std::nullopt, "#1E1E1E", true, 0.5f},
                           {"• #1E1E1E", "#1E1E1E", std::nullopt, "• #1E1E1E", false, 0.9f},
                           {"_ #1E1E1Eé", "#1E1E1E", std::nullopt, "#1E1E1E", true, 0.5f},
                       });
}

TEST_F(TokensFixture, ColourCodesAreLeftAloneWhereTheRulesForbidIt) {
    // No reread for a valid code, a code joined to a letter before or after it, a valid code
    // followed by é, codes of 5, 7 or 9 digits, or a lookalike code followed by é.
    expectCases(*this, {
                           {"#1E1E1E", "#1E1E1E", "#1E1E1E", "#1E1E1E", false},
                           {"a#1e1E1e", "#1E1E1E", "#1E1E1E", "a#1e1E1e", false},
                           {"#1E1E1Epx", "#1E1E1E", "#1E1E1E", "#1E1E1Epx", false},
                           {"#FFFFFFé", "#FFFFFF", "#FFFFFF", "#FFFFFFé", false},
                           {"#1e1E1", "#1E1E1", "#1E1E1", "#1e1E1", false},
                           {"#1e1E1e1", "#1E1E1E1", "#1E1E1E1", "#1e1E1e1", false},
                           {"#1e1E1e1e1", "#1E1E1E1E1", "#1E1E1E1E1", "#1e1E1e1e1", false},
                           {"#1Q2Q3Qé", "#102030", "#102030", "#1Q2Q3Qé", false},
                       });
}

TEST_F(TokensFixture, FileraBecomesFleraOnlyInSwedishTilesWithAgreeingReadings) {
    // With isSwedish true, filera becomes flera only when both readings agree and keep the
    // original's capitalisation; filerade is not read again.
    expectCases(*this,
                {
                    {"Det finns filera", "flera", "flera", "Det finns flera", true},
                    {"FILERA val", "FLERA", "FLERA", "FLERA val", true},
                    {"Filera", "flera", "flera", "Filera", true},
                    {"filera", "flera", "filera", "filera", true},
                    {"filerade", "flerade", "flerade", "filerade", false},
                },
                true);
    // Outside Swedish tiles, filera is never read again.
    expectCases(*this, {{"Det finns filera", "flera", "flera", "Det finns filera", false}}, false);
}

TEST(ScreenshotTextFleraTest, RestoresOnlyTheMatchingSpelling) {
    // The reading is taken only when its capitalisation matches the text's; without a reading, the
    // text is kept.
    EXPECT_EQ(restoringSwedishFlera("filera", QString("flera")), "flera");
    EXPECT_EQ(restoringSwedishFlera("Filera", QString("Flera")), "Flera");
    EXPECT_EQ(restoringSwedishFlera("FILERA", QString("FLERA")), "FLERA");
    EXPECT_EQ(restoringSwedishFlera("Filera", QString("flera")), "Filera");
    EXPECT_EQ(restoringSwedishFlera("filera", std::nullopt), "filera");
}

TEST(ScreenshotTextZeroLookalikesTest, ReplacesEveryLookalike) {
    // Each of O, o, Q, q, Ø and ø becomes 0, while 1 and a stay.
    EXPECT_EQ(replacingZeroLookalikes(QString::fromUtf8("OoQqØø1a")), "0000001a");
}

} // namespace
} // namespace Ferrowind::ScreenshotText
