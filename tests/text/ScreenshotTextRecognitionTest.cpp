/*
 * Exercises the whole-image entry point lines and the single-crop helper rawReading against a
 * scripted recognizer and language identifier. The fixture's coordinate image stores each pixel's
 * own position, so the scripted recognizer can tell which rectangle of the image each crop covers
 * and answer with the page lines inside it. Recorded recognizer calls and identifier counts
 * accumulate over every recognise call in a test, and the assertions use them to tell whether a
 * tile, a gap or a line was read again. The cases cover language filtering, the choice of Swedish
 * rereading, the final correction passes, recovery of a missed line, failure, cancellation and
 * empty input.
 */
#include "ScriptedRecognizer.h"

#include <text/ScreenshotText.h>

#include <gtest/gtest.h>

namespace Ferrowind::ScreenshotText {
namespace {

using Testing::ScriptedRecognizer;

struct RecognitionFixture : testing::Test {
    ScriptedRecognizer recognizer;
    Testing::ScriptedLanguageIdentifier identifier;
    // Shared by every recognise call in a test; once a stop is requested, every later call
    // receives a token that is already stopped.
    std::stop_source stop;
    // 800×400 lies within one 2600×1600 tile, so unless a test replaces the image, each recognise
    // call starts with a single tile read.
    QImage image = Testing::coordinateImage(800, 400);

    LinesResult recognise(const QStringList& languages = {}) {
        return lines(image, languages, TextRecognitionContext{recognizer, identifier, stop.get_token()});
    }
    // Fails the current test when recognition fails, but still returns an empty list then, so the
    // caller's own checks keep running.
    std::vector<QString> values(const QStringList& languages = {}) {
        const LinesResult result = recognise(languages);
        EXPECT_TRUE(result.hasValue());
        std::vector<QString> values;
        for (const Line& line : result.hasValue() ? *result : std::vector<Line>{}) {
            values.push_back(line.value);
        }
        return values;
    }
};

TEST_F(RecognitionFixture, RecognisesOnlyTheSupportedLanguagesInTheCallersOrder) {
    recognizer.page = {{"Hello", QRectF(10, 10, 100, 20)}};
    recognise({"ru-RU", "sv-SE", "de-DE", "en-US"});
    recognise({"ru-RU"});
    // One tile read per recognise call, because the image fits a single tile, so the two recorded
    // calls match the two language lists in order.
    const auto calls = recognizer.calls(ScriptedRecognizer::CallKind::tile);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].languages, (QStringList{"sv-SE", "en-US"}));
    EXPECT_EQ(calls[1].languages, QStringList{});
}

TEST_F(RecognitionFixture, TheLanguagesDecideWhenATileIsReadAsSwedish) {
    recognizer.page = {{"Oppna fonster", QRectF(10, 10, 130, 20)}, {"Spara", QRectF(10, 40, 50, 20)}};
    // Answers only Swedish rereads: the first line starts at y 10, so a crop whose top is above 30
    // gets the diacritic reading, and any other crop gets the second line's text.
    recognizer.swedishReader = [](QRect rect) -> TextRecognizer::Observations {
        const QString reading = rect.top() < 30 ? QString::fromUtf8("Öppna fönster") : QString("Spara");
        return std::vector{Testing::observation(reading, QRectF(QPointF(0, 0), rect.size()))};
    };
    struct Case {
        const char* name;
        QStringList languages;
        std::optional<QString> dominant;
        bool swedish;
        int identifications;
    };
    const Case cases[] = {
        {"Swedish alone", {"sv-SE"}, QString("en"), true, 0},
        {"without Swedish", {"en-US"}, QString("sv"), false, 0},
        {"automatic, Swedish text", {}, QString("sv"), true, 1},
        // Not Swedish as a whole: each line is asked again on its own.
        {"automatic, other text", {}, QString("en"), false, 3},
        {"automatic, no language", {}, std::nullopt, false, 3},
        {"with Swedish, Swedish text", {"en-US", "sv-SE"}, QString("sv"), true, 1},
        {"unsupported and Swedish", {"xx-XX", "sv-SE"}, QString("en"), true, 0},
    };
    // An empty language list means automatic: the identifier judges the whole tile once, and if
    // that is not Swedish, each of the two lines is judged as well, giving 1 + 2 = 3. Swedish
    // alone needs no identification, English alone never reads Swedish, and Swedish among other
    // languages asks once. xx-XX is dropped, so the last case behaves like Swedish alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        identifier.language = c.dominant;
        // The identifier's count grows across cases, so each case checks only its own difference.
        const int identificationsBefore = identifier.callCount();
        const QString first = values(c.languages).at(0);
        EXPECT_EQ(first, c.swedish ? QString::fromUtf8("Öppna fönster") : QString("Oppna fonster"));
        EXPECT_EQ(identifier.callCount() - identificationsBefore, c.identifications);
    }
}

TEST_F(RecognitionFixture, SwedishLinesOfAMostlyEnglishTileAreReadAsSwedish) {
    // A translation beside its original: the tile as a whole reads as English.
    recognizer.page = {{"Name too long", QRectF(10, 10, 120, 20)},
                       {"Namnet ar for langt", QRectF(300, 10, 160, 20)},
                       {QString::fromUtf8("Ändrad storlek pa fonster"), QRectF(300, 40, 200, 20)},
                       {"Manage sizes", QRectF(10, 40, 120, 20)}};
    // The whole tile is judged English, so any Swedish rereading here can come only from a
    // judgement of a single line.
    identifier.language = QString("en");
    // Swedish without its letters often reads as Norwegian.
    identifier.languageOfText = {{"Namnet ar for langt", "nb"}};
    // Answers by position; the English lines get deliberately wrong readings, so any reread of
    // them would show up in the result.
    recognizer.swedishReader = [](QRect rect) -> TextRecognizer::Observations {
        const QString reading = rect.top() < 30
                                    ? (rect.left() > 200 ? QString::fromUtf8("Namnet är för långt")
                                                         : QString::fromUtf8("Näme töö löng"))
                                    : (rect.left() > 200 ? QString::fromUtf8("Ändrad storlek på fönster")
                                                         : QString::fromUtf8("Manäge sizes"));
        return std::vector{Testing::observation(reading, QRectF(QPointF(0, 0), rect.size()))};
    };
    // The result runs row by row and left to right within a row, not in the order the page lists
    // its lines.
    const std::vector<QString> read = values();
    EXPECT_EQ(read, (std::vector<QString>{"Name too long", QString::fromUtf8("Namnet är för långt"),
                                          "Manage sizes", QString::fromUtf8("Ändrad storlek på fönster")}));
    // A line already read with a Swedish letter needs no identification of its own.
    EXPECT_EQ(identifier.callCount(), 4);
    // The two Swedish rereads are for the line judged nb and for the line that already holds Ä;
    // the two English lines keep their text.
    EXPECT_EQ(recognizer.calls(ScriptedRecognizer::CallKind::swedishLine).size(), 2u);
}

TEST_F(RecognitionFixture, AppliesTheFinalPassesWithTheRequestedLanguages) {
    recognizer.page = {{QString::fromUtf8("\u0420DF export #1O1O1O"), QRectF(10, 10, 200, 20), 0.4f}};
    const LinesResult result = recognise({"en-US"});
    ASSERT_TRUE(result.hasValue());
    // Bounds and confidence come through unchanged; only the text is corrected.
    EXPECT_EQ(*result, (std::vector<Line>{{"PDF export #101010", QRectF(10, 10, 200, 20), 0.4f, {}, {}}}));
    // With ru-RU the leading character is kept, while the O's in the digit run are still replaced.
    EXPECT_EQ(values({"ru-RU"}), (std::vector<QString>{QString::fromUtf8("\u0420DF export #101010")}));
}

TEST_F(RecognitionFixture, FindsAMissedLineByReReadingTheGap) {
    // The third line is flagged as missed among others: the scripted recognizer drops it whenever
    // a crop holds more than one whole line, so only a crop of the gap around it can return it.
    recognizer.page = {
        {"The first line of a paragraph", QRectF(20, 100, 400, 20)},
        {"the second line of it which", QRectF(20, 130, 390, 20)},
        {"the recogniser missed here", QRectF(20, 160, 380, 20), 0.8f, true},
        {"and the last line of it.", QRectF(20, 190, 300, 20)},
    };
    EXPECT_EQ(values(), (std::vector<QString>{"The first line of a paragraph", "the second line of it which",
                                              "the recogniser missed here", "and the last line of it."}));
    // Exactly two tile reads: the whole image first, then the gap.
    const auto calls = recognizer.calls(ScriptedRecognizer::CallKind::tile);
    ASSERT_EQ(calls.size(), 2u);
    // The gap between the second and the last line, widened by half a line, expanded to whole pixels.
    EXPECT_EQ(calls[1].rect, QRect(10, 150, 410, 40));
}

TEST_F(RecognitionFixture, FailuresEndTheRecognition) {
    recognizer.page = {{"Hello", QRectF(10, 10, 100, 20)}};
    // A width of 3000 needs a second tile column, whose read rectangle starts at x 2360, so the
    // scripted reader fails there while the first column reads nothing.
    image = Testing::coordinateImage(3000, 3300);

    recognizer.tileReader = [](QRect rect) -> TextRecognizer::Observations {
        if (rect.left() > 0) {
            return unexpected(TextRecognitionFailure::recognizer("out of memory"));
        }
        return std::vector<TextObservation>{};
    };
    const LinesResult failed = recognise();
    ASSERT_FALSE(failed.hasValue());
    EXPECT_EQ(failed.error(), TextRecognitionFailure::recognizer("out of memory"));

    // With the failing reader removed, only the stop request can make this run fail.
    recognizer.tileReader = nullptr;
    stop.request_stop();
    const LinesResult cancelled = recognise();
    ASSERT_FALSE(cancelled.hasValue());
    EXPECT_TRUE(cancelled.error().isCancelled());
}

TEST_F(RecognitionFixture, AnImageWithoutTextOrPixelsHasNoLines) {
    EXPECT_TRUE(values().empty());
    image = QImage();
    EXPECT_TRUE(values().empty());
    // Only the first, non-empty image reached the recognizer; the null image returned no lines
    // without a tile read.
    EXPECT_EQ(recognizer.calls(ScriptedRecognizer::CallKind::tile).size(), 1u);
}

// rawReading returns a crop's reading only when the recognizer gives exactly one observation with
// non-empty text; none, two, an empty text or a failure all give nullopt.
TEST(ScreenshotTextRawReadingTest, NeedsExactlyOneNonEmptyReading) {
    ScriptedRecognizer recognizer;
    Testing::ScriptedLanguageIdentifier identifier;
    const TextRecognitionContext context{recognizer, identifier, {}};
    const QImage crop = Testing::coordinateImage(50, 20);
    struct Case {
        const char* name;
        TextRecognizer::Observations observations;
        std::optional<QString> reading;
    };
    const QRectF box(0, 0, 50, 20);
    const Case cases[] = {
        {"one", std::vector{Testing::observation("#1E1E1E", box)}, QString("#1E1E1E")},
        {"none", std::vector<TextObservation>{}, std::nullopt},
        {"two", std::vector{Testing::observation("#1E", box), Testing::observation("1E1E", box)},
         std::nullopt},
        {"empty", std::vector{Testing::observation("", box)}, std::nullopt},
        {"failure", unexpected(TextRecognitionFailure::recognizer("no engine")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing c by reference holds because rawReading runs within the same iteration.
        recognizer.lineReader = [&](QRect, RecognitionLevel) { return c.observations; };
        EXPECT_EQ(rawReading(crop, RecognitionLevel::accurate, context), c.reading);
    }
}

} // namespace
} // namespace Ferrowind::ScreenshotText
