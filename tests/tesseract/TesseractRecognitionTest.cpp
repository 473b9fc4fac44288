/*
 * Runs the real Tesseract recognizer and TextCat identifier over rendered text screenshots through
 * ScreenshotText::lines. It checks read text, line boxes, confidence, language handling, tiling,
 * cancellation, empty input and failure on missing data. A suite fixture creates both engines once
 * and destroys them when the suite ends, and tests borrow them by const reference. recognise wraps
 * each call in a TextRecognitionContext with no stop token and turns an error into a failed
 * expectation plus an empty result.
 */
#include <platform/tesseract/TesseractTextRecognizer.h>
#include <platform/tesseract/TextCatLanguageIdentifier.h>
#include <support/TextScreenshot.h>
#include <text/ScreenshotText.h>

#include <gtest/gtest.h>

#include <memory>

namespace Ferrowind {
namespace {

using ScreenshotText::Line;
using Testing::TextScreenshot;
using Testing::TextScreenshotStyle;

/// One recognizer for all these tests: engines load their models once and are reused, as in the app. It ends
/// with the suite, before the process's static objects, among them Tesseract's dictionary cache.
struct TesseractFixture : testing::Test {
    static void SetUpTestSuite() {
        s_recognizer = std::make_unique<TesseractTextRecognizer>();
        s_identifier = std::make_unique<TextCatLanguageIdentifier>();
    }
    static void TearDownTestSuite() {
        s_recognizer.reset();
        s_identifier.reset();
    }
    static const TesseractTextRecognizer& recognizer() { return *s_recognizer; }
    static const TextCatLanguageIdentifier& identifier() { return *s_identifier; }

    // These are null outside the suite's lifetime. recognizer() and identifier() dereference them
    // unchecked, so only tests of this fixture may call them.
    static inline std::unique_ptr<TesseractTextRecognizer> s_recognizer;
    static inline std::unique_ptr<TextCatLanguageIdentifier> s_identifier;

    static std::vector<Line> recognise(const QImage& image, const QStringList& languages = {}) {
        const auto lines =
            ScreenshotText::lines(image, languages, TextRecognitionContext{recognizer(), identifier(), {}});
        // On failure the error's description is recorded and no lines are returned, so a caller's
        // size check fails rather than dereferencing an error.
        EXPECT_TRUE(lines.hasValue()) << (lines ? "" : lines.error().description());
        return lines.hasValue() ? *lines : std::vector<Line>{};
    }
    static QStringList valuesOf(const std::vector<Line>& lines) {
        QStringList values;
        for (const Line& line : lines) {
            values.append(line.value);
        }
        return values;
    }
};

// Mixes plain words with the numbers, dates and hex colour codes that the later token check
// requires to be read exactly.
const QStringList softwareText = {
    "Open the settings window and choose a folder",
    "Invoice 104233 was paid on 2024-05-17",
    "Background colour #1E90FF and border #FF8800",
    "Order 92198 shipped 19 items, tracking 5661236071",
};

TEST_F(TesseractFixture, ReadsScreenshotsOfSoftwareInLightAndDarkAtBothScales) {
    struct Case {
        const char* name;
        TextScreenshotStyle style;
    };
    // Each style pairs a light or dark ground with a scale of 1 or 2, so the same four lines are
    // read in four renderings.
    const Case cases[] = {
        {"light 1x", {false, 1}},
        {"dark 1x", {true, 1}},
        {"light 2x", {false, 2}},
        {"dark 2x", {true, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextScreenshot shot = Testing::renderTextScreenshot(softwareText, c.style, 520);
        const std::vector<Line> lines = recognise(shot.image);
        // The counts must match before indexing, because the loop pairs the nth read line with the
        // nth drawn one.
        ASSERT_EQ(lines.size(), shot.lines.size()) << valuesOf(lines).join(" | ").toStdString();
        for (size_t index = 0; index < lines.size(); ++index) {
            SCOPED_TRACE(shot.lines[qsizetype(index)].toStdString());
            // Exact apart from an occasional letter; the tokens the corrections care for must be exact.
            EXPECT_LE(Testing::characterErrorRate(shot.lines[qsizetype(index)], lines[index].value), 0.05)
                << lines[index].value.toStdString();
            // Boxes are in the image's own pixels, on the line that was drawn.
            const QRectF drawn = QRectF(shot.bounds[index]).adjusted(-4, -4, 4, 4);
            // The drawn box is widened by 4 pixels on each side before the containment check. The
            // next check then requires the read box to span at least 80% of the drawn width, for
            // example 320 of 400 pixels.
            EXPECT_TRUE(drawn.contains(lines[index].bounds)) << "box of " << lines[index].value.toStdString();
            EXPECT_GE(lines[index].bounds.width(), 0.8 * shot.bounds[index].width());
            ASSERT_TRUE(lines[index].confidence.has_value());
        }
        const QString all = valuesOf(lines).join(u'\n');
        // The tokens contain no newline, and joining with newlines keeps a token from matching
        // across two lines.
        for (const char* token : {"104233", "2024-05-17", "#1E90FF", "#FF8800", "92198", "5661236071"}) {
            EXPECT_TRUE(all.contains(QLatin1String(token))) << token << " in " << all.toStdString();
        }
    }
}

TEST_F(TesseractFixture, ReadsSwedishWithItsLetters) {
    const QStringList swedish = {
        "Öppna fönstret och välj flera filer",
        "Läs mer på sidan här om du vill ändra något",
        "Många bilder från skärmen sparas också",
    };
    const TextScreenshot shot = Testing::renderTextScreenshot(swedish, TextScreenshotStyle{}, 480);
    // The same exact text is expected both with Swedish asked for and with no languages given, so
    // the automatic choice must also read å, ä and ö.
    for (const QStringList& languages : {QStringList{"sv-SE"}, QStringList{}}) {
        SCOPED_TRACE(languages.join(",").toStdString());
        EXPECT_EQ(valuesOf(recognise(shot.image, languages)), swedish);
    }
}

/// Package lists in faces whose lower-case l has a foot or a flag like a capital L: names starting with "lib"
/// are not read with a capital, and the words with a real capital L keep theirs.
TEST_F(TesseractFixture, TellsTheLowerCaseLFromTheCapitalInPackageLists) {
    const QStringList packages = {
        "ii libcob4 3.1.2-5+b1 amd64",
        "ii libaudit1 1:3.0.9-1 amd64",
        "Lists libattr1 for Linux",
        "Lab notes on libc6 and libssl3",
    };
    // Four faces at two scales make eight renderings. Each must contain no "Lib", yet keep all
    // three words that have a real capital L.
    for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono", "Hack", "JetBrains Mono"}) {
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(testing::Message() << family << " at " << scale << "x");
            TextScreenshotStyle style;
            style.family = family;
            style.pixelSize = 13;
            style.scale = scale;
            const TextScreenshot shot = Testing::renderTextScreenshot(packages, style, 420);
            const QString read = valuesOf(recognise(shot.image, {"en-US"})).join(u'\n');
            EXPECT_FALSE(read.contains(QLatin1String("Lib"))) << read.toStdString();
            for (const char* word : {"Lists", "Linux", "Lab"}) {
                EXPECT_TRUE(read.contains(QLatin1String(word))) << word << " in " << read.toStdString();
            }
        }
    }
}

TEST_F(TesseractFixture, ALineAcrossTheBorderOfTwoTileRowsIsReadOnce) {
    QStringList text;
    for (int index = 0; index < 75; ++index) {
        text.append(QStringLiteral("Row %1 of the list shows an order and its amount").arg(index + 1));
    }
    const TextScreenshot shot = Testing::renderTextScreenshot(text, TextScreenshotStyle{}, 420);
    // 75 lines make the image taller than one tile plus its margin, so lines reach the boundary
    // between tile rows. If a straddling line were read from both tiles, the count would exceed
    // 75.
    ASSERT_GT(shot.image.height(), ScreenshotText::tileHeight + ScreenshotText::tileMarginY);
    const QStringList values = valuesOf(recognise(shot.image, {"en-US"}));
    EXPECT_EQ(values.size(), text.size());
    EXPECT_LE(Testing::characterErrorRate(Testing::comparableText(text), Testing::comparableText(values)),
              0.01);
}

TEST_F(TesseractFixture, RawReadingsOfAColourCodeAgree) {
    const TextScreenshot shot = Testing::renderTextScreenshot({"#1E90FF"}, TextScreenshotStyle{}, 90);
    // The crop is the drawn line's box widened by 4 pixels sideways and 2 vertically, so both
    // readings see only the colour code.
    const QImage crop = shot.image.copy(shot.bounds[0].adjusted(-4, -2, 4, 2));
    const TextRecognitionContext context{recognizer(), identifier(), {}};
    EXPECT_EQ(ScreenshotText::rawReading(crop, RecognitionLevel::accurate, context), QString("#1E90FF"));
    EXPECT_EQ(ScreenshotText::corroboratedReading(crop, context), QString("#1E90FF"));
}

TEST_F(TesseractFixture, AStoppedRecognitionFailsAsCancelled) {
    const TextScreenshot shot = Testing::renderTextScreenshot(softwareText, TextScreenshotStyle{}, 520);
    // Stop is requested before the call, so lines must return a cancellation error and no lines at
    // all.
    std::stop_source stop;
    stop.request_stop();
    const auto lines = ScreenshotText::lines(
        shot.image, {}, TextRecognitionContext{recognizer(), identifier(), stop.get_token()});
    ASSERT_FALSE(lines.hasValue());
    EXPECT_TRUE(lines.error().isCancelled());
}

TEST_F(TesseractFixture, AnEmptyScreenHasNoText) {
    // A blank white image must give an empty list, not an error; recognise also fails the test on
    // an error.
    QImage blank(400, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(recognise(blank).empty());
}

TEST_F(TesseractFixture, ListsTheInstalledLanguagesEnglishFirst) {
    const QStringList languages = ScreenshotText::availableLanguages(recognizer());
    // At least two entries are asserted first because the next two checks index the first two
    // positions.
    ASSERT_GE(languages.size(), 2);
    EXPECT_EQ(languages[0], "en-US");
    EXPECT_EQ(languages[1], "sv-SE");
}

TEST(TesseractRecognizerTest, MissingDataIsARecognizerFailure) {
    // A data path that does not exist yields a recognizer with no languages. Reading a tile
    // directly must then fail with the Recognizer alternative, not return empty observations.
    const TesseractTextRecognizer recognizer(QStringLiteral("/nonexistent"), {});
    EXPECT_TRUE(recognizer.supportedLanguages().isEmpty());
    const TextScreenshot shot = Testing::renderTextScreenshot({"Hello"}, TextScreenshotStyle{}, 100);
    const auto observations = recognizer.recognizeTile(shot.image, {}, {});
    ASSERT_FALSE(observations.hasValue());
    EXPECT_TRUE(std::holds_alternative<TextRecognitionFailure::Recognizer>(observations.error().value));
}

} // namespace
} // namespace Ferrowind
