/*
 * Checks the Line value type: appending one line to another, replacing its text while remembering
 * what the recogniser read, encoding to and decoding from JSON, and deciding whether a line is
 * flagged for review. Lines are compared whole with ==, so every field, including the optional
 * ones, takes part in each expectation.
 */
#include <text/ScreenshotTextLine.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace Ferrowind::ScreenshotText {
namespace {

// The texts are joined with one space and the bounds are united: x 0 to 70 and y 0 to 12. The
// lower of the two confidences wins. The first line's original value and source regions are
// dropped, so a joined line starts with no correction history.
TEST(ScreenshotTextLineTest, AppendingJoinsWithOneSpaceAndKeepsTheLowerConfidence) {
    const Line first{"Save", QRectF(0, 0, 40, 10), 0.9f, QString("Sava"),
                     std::vector<QRectF>{QRectF(1, 1, 1, 1)}};
    const Line second{"as", QRectF(50, 2, 20, 10), 0.7f, std::nullopt, std::nullopt};
    EXPECT_EQ(first.appending(second),
              (Line{"Save as", QRectF(0, 0, 70, 12), 0.7f, std::nullopt, std::nullopt}));

    // A missing confidence yields to the other line's value, and only two missing confidences give
    // a missing result.
    const Line unknown{"PDF", QRectF(80, 0, 30, 10), std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(first.appending(unknown).confidence, 0.9f);
    EXPECT_EQ(unknown.appending(second).confidence, 0.7f);
    EXPECT_EQ(unknown.appending(unknown).confidence, std::nullopt);
}

// Each newline character becomes one space, so "\r\n" gives two spaces and U+2028 gives one.
// Whitespace at either end, including tabs, no-break and em spaces, is trimmed, while inner tabs
// stay. originalValue keeps the first recognised text across repeated corrections, and it is
// cleared when the normalised text equals that reading again. Bounds and confidence stay the same,
// and sourceRegions is always dropped.
TEST(ScreenshotTextLineTest, ReplacingTextNormalisesWhitespaceAndRemembersTheRecognisedText) {
    const Line recognised{"Helo world", QRectF(1, 2, 3, 4), 0.5f, std::nullopt, std::nullopt};
    struct Case {
        const char* name;
        Line line;
        QString text;
        QString value;
        std::optional<QString> originalValue;
    };
    // A line already corrected once, whose originalValue is "Helo world", used by the last two
    // cases.
    const Line corrected = recognised.replacingText("Hello world");
    const Case cases[] = {
        {"newline and trailing space", recognised, "Hello\nworld ", "Hello world", QString("Helo world")},
        {"every newline character", recognised, "a\r\nb\u2028c", "a  b c", QString("Helo world")},
        {"tabs and no-break spaces trimmed", recognised, "\t\u00A0Hello\u2003", "Hello",
         QString("Helo world")},
        {"inner tabs kept", recognised, "Hello\tworld", "Hello\tworld", QString("Helo world")},
        {"same text is no correction", recognised, " Helo world", "Helo world", std::nullopt},
        {"correcting a correction keeps the first reading", corrected, "Hi", "Hi", QString("Helo world")},
        {"the original text undoes the correction", corrected, "Helo world", "Helo world", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Line line = c.line.replacingText(c.text);
        EXPECT_EQ(line.value, c.value);
        EXPECT_EQ(line.originalValue, c.originalValue);
        EXPECT_EQ(line.bounds, recognised.bounds);
        EXPECT_EQ(line.confidence, recognised.confidence);
        EXPECT_FALSE(line.sourceRegions.has_value());
    }
}

// Covers a line with no confidence and one with all optional fields set, including two source
// regions.
TEST(ScreenshotTextLineTest, JsonRoundTripsEveryField) {
    const Line lines[] = {
        {"Plain", QRectF(10, 20.5, 300, 18), 0.25f, std::nullopt, std::nullopt},
        {"No confidence", QRectF(0, 0, 1, 1), std::nullopt, std::nullopt, std::nullopt},
        {"Split by a cut", QRectF(0, 100, 200, 40), 0.5f, QString("Spilt by a cut"),
         std::vector<QRectF>{QRectF(0, 100, 200, 15), QRectF(0, 125, 200, 15)}},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.value.toStdString());
        const QByteArray json = QJsonDocument(line.toJson()).toJson();
        const auto decoded = Line::fromJson(QJsonDocument::fromJson(json).object());
        // decoded is an Expected, so a failure prints the decoding error message.
        ASSERT_TRUE(decoded.hasValue()) << decoded.error().toStdString();
        EXPECT_EQ(*decoded, line);
    }
}

// Bounds are written as [[x, y], [width, height]], and absent optional fields are left out rather
// than written as null. Keys come out sorted because QJsonObject orders them.
TEST(ScreenshotTextLineTest, JsonHasTheStoredShape) {
    const Line line{"Text", QRectF(1, 2, 3, 4), std::nullopt, QString("Txet"), std::nullopt};
    EXPECT_EQ(QJsonDocument(line.toJson()).toJson(QJsonDocument::Compact),
              R"({"bounds":[[1,2],[3,4]],"originalValue":"Txet","value":"Text"})");
}

// Unknown keys are ignored and a null confidence counts as absent. value and bounds are required.
// bounds must be exactly two pairs of numbers. A number as large as 1e300 is rejected in both
// bounds and confidence. Each optional field must have its own type, and every source region must
// itself be a full pair of pairs.
TEST(ScreenshotTextLineTest, DecodingChecksEveryField) {
    struct Case {
        const char* json;
        bool decodes;
    };
    const Case cases[] = {
        {R"({"value":"a","bounds":[[0,0],[1,1]],"extra":true})", true},
        {R"({"value":"a","bounds":[[0,0],[1,1]],"confidence":null})", true},
        {R"({"bounds":[[0,0],[1,1]]})", false},
        {R"({"value":3,"bounds":[[0,0],[1,1]]})", false},
        {R"({"value":"a"})", false},
        {R"({"value":"a","bounds":[[0,0],[1]]})", false},
        {R"({"value":"a","bounds":[0,0,1,1]})", false},
        {R"({"value":"a","bounds":[["0",0],[1,1]]})", false},
        {R"({"value":"a","bounds":[[0,0],[1e300,1]]})", false},
        {R"({"value":"a","bounds":[[0,0],[1,1]],"confidence":"high"})", false},
        {R"({"value":"a","bounds":[[0,0],[1,1]],"confidence":1e300})", false},
        {R"({"value":"a","bounds":[[0,0],[1,1]],"originalValue":1})", false},
        {R"({"value":"a","bounds":[[0,0],[1,1]],"sourceRegions":[[[0,0],[1,1]],[0]]})", false},
        {R"({"value":"a","bounds":[[0,0],[1,1]],"sourceRegions":{}})", false},
        {R"(["value"])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonDocument document = QJsonDocument::fromJson(c.json);
        // The array branch lets a document that is not an object reach fromJson, which must refuse
        // it.
        const QJsonValue value =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        EXPECT_EQ(Line::fromJson(value).hasValue(), c.decodes);
    }
}

// A line is flagged only when it has a confidence, the confidence is low, and no one has corrected
// it. 0.61 is flagged and 0.62 is not. A missing or NaN confidence is never flagged, and neither
// is a line with an originalValue, even at 0.3.
TEST(ScreenshotTextLineTest, LinesTheRecognizerWasUnsureOfAndNobodyCorrected) {
    const struct Case {
        const char* name;
        std::optional<float> confidence;
        std::optional<QString> originalValue;
        bool flagged;
    } cases[] = {
        {"0.61", 0.61f, std::nullopt, true},
        {"0.62", 0.62f, std::nullopt, false},
        {"no confidence", std::nullopt, std::nullopt, false},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), std::nullopt, false},
        {"corrected", 0.3f, QStringLiteral("rn"), false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Line line{QStringLiteral("m"), QRectF(0, 0, 10, 10), testCase.confidence,
                        testCase.originalValue, std::nullopt};
        EXPECT_EQ(isFlaggedForReview(line), testCase.flagged);
    }
}

} // namespace
} // namespace Ferrowind::ScreenshotText
