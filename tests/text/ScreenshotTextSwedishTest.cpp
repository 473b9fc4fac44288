/*
 * Tests the Swedish diacritic correction. restoringSwedishDiacritics takes from a second reading
 * the words that differ from the text only by restored Swedish letters. rereadSwedishDiacritics
 * reads an observation's box again through the Swedish reader and applies that rule. The fixture
 * answers every Swedish read with the same scripted observations.
 */
#include "ScriptedRecognizer.h"

#include <text/ScreenshotTextCorrections.h>

#include <gtest/gtest.h>

namespace Ferrowind::ScreenshotText {
namespace {

using Testing::ScriptedRecognizer;

TEST(ScreenshotTextSwedishTest, TakesTheReadingOnlyWhenItRestoresLostDiacritics) {
    struct Case {
        const char* text;
        const char* reading;
        const char* expected;
    };
    const Case cases[] = {
        {"Oppna fonster", "Öppna fönster", "Öppna fönster"},
        {"Las mer pa sidan", "Läs mer på sidan", "Läs mer på sidan"},
        {"AR DET KLART", "ÄR DET KLART", "ÄR DET KLART"},
        {"Åka bat", "Åka båt", "Åka båt"},
        {"Oppna fonster", "Öppna fönstet", "Öppna fonster"},
        {"Oppna fonster", "Öppna fönstret", "Öppna fonster"},
        {"Oppna fonster", "Öppna fönster igen", "Öppna fönster"},
        {"databasnamn anges, da kommer vardet", "databas namn anges, då kommer värdet",
         "databasnamn anges, då kommer värdet"},
        {"da da", "då", "då da"},
        {"Kunde inte hamta filen", "Kunde inte hämta filen", "Kunde inte hämta filen"},
        {"kommandot ar inte kérbart", "kommandot är inte körbart", "kommandot är inte körbart"},
        {"Matroska-str6m", "Matroska-ström", "Matroska-ström"},
        {"ta bort 6 filer", "ta bort ö filer", "ta bort 6 filer"},
        {"Oppna", "Oppna", "Oppna"},
        {"kopa", "köpà", "kopa"},
        {"ora", "öra", "öra"},
        {"Ok", "ÖK", "Ok"},
        {"oppna", "o\u0308ppna", "öppna"},
    };
    // The cases work word by word: a word whose reading changes other letters, uses a non-Swedish
    // accent or changes case keeps its text, while the other words still take their reading. Extra
    // words in the reading are ignored, and a word the reading splits keeps its text. A lone digit
    // 6 stays, a 6 inside a word becomes ö, and a decomposed o with a combining diaeresis comes
    // out precomposed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(restoringSwedishDiacritics(QString::fromUtf8(c.text), QString::fromUtf8(c.reading)),
                  QString::fromUtf8(c.expected));
    }
}

struct SwedishFixture : testing::Test {
    ScriptedRecognizer recognizer;
    Testing::ScriptedLanguageIdentifier identifier;
    const QImage tile = Testing::coordinateImage(300, 100);
    // The box lies well inside the 300×100 tile, so no margin around it is clipped.
    const QRectF box{10, 40, 100, 20};

    QString reread(const QString& text) {
        return rereadSwedishDiacritics(text, tile, box, TextRecognitionContext{recognizer, identifier, {}});
    }
    void answer(TextRecognizer::Observations observations) {
        // Captures by value, so the scripted answer outlives the argument.
        recognizer.swedishReader = [=](QRect) { return observations; };
    }
};

TEST_F(SwedishFixture, ReReadsTheObservationBoxWithItsMargin) {
    answer(std::vector{Testing::observation(QString::fromUtf8("Öppna"), box)});
    EXPECT_EQ(reread("Oppna"), QString::fromUtf8("Öppna"));
    // p = min(0.15 × 20, 8) = 3 around the box, 3 more on the left.
    const auto calls = recognizer.calls(ScriptedRecognizer::CallKind::swedishLine);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rect, QRect(4, 37, 109, 26));
}

// Anything other than a single observation with non-empty text leaves the text as it was.
TEST_F(SwedishFixture, KeepsTheTextWithoutAUsableReading) {
    const QString text = "Oppna";
    struct Case {
        const char* name;
        TextRecognizer::Observations observations;
    };
    const Case cases[] = {
        {"failure", unexpected(TextRecognitionFailure::recognizer("no engine"))},
        {"nothing read", std::vector<TextObservation>{}},
        {"two lines", std::vector{Testing::observation(QString::fromUtf8("Öppna"), box),
                                  Testing::observation(QString::fromUtf8("Öppna"), box)}},
        {"empty reading", std::vector{Testing::observation("", box)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.observations);
        EXPECT_EQ(reread(text), text);
    }
}

TEST_F(SwedishFixture, TextWithoutAOrOIsNotReRead) {
    answer(std::vector{Testing::observation(QString::fromUtf8("Återställ"), box)});
    EXPECT_EQ(reread("Ice"), "Ice");
    // The check for a or o comes before any read, so no Swedish call is recorded, although the
    // reader would have answered.
    EXPECT_TRUE(recognizer.calls(ScriptedRecognizer::CallKind::swedishLine).empty());
}

} // namespace
} // namespace Ferrowind::ScreenshotText
