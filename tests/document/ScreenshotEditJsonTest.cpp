/*
 * Tests the JSON form of a single ScreenshotEdit and of edit lists. Every variant must round-trip
 * through compact text to an equal edit and identical bytes. The written form must match exact
 * strings: keys sorted, unlabelled payloads under "_0", points as [x,y], rectangles as
 * [[x,y],[w,h]] and UUIDs in upper case. Reading must accept any key order, lower-case ids, null
 * optionals and unknown payload keys. Malformed input must be refused with a dotted path from
 * "edit" and a message naming the expected kind of value. parsedObject and compact turn raw text
 * into objects and objects into deterministic bytes.
 */
#include <document/JsonReader.h>
#include <document/ScreenshotEditJson.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Ferrowind {
namespace {

// Fixed ids let the expected JSON be compared as exact text. seriesId is given in lower case so
// the tests show it is written in upper case.
const QUuid someId = QUuid::fromString(QStringLiteral("6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14"));
const QUuid seriesId = QUuid::fromString(QStringLiteral("a0b1c2d3-e4f5-4a6b-8c7d-9e0f1a2b3c4d"));

// Every annotation case shares someId, so cases differ only in their kind.
ScreenshotEdit annotationEdit(ScreenshotAnnotation::Kind kind) {
    return {ScreenshotEdit::Annotation{ScreenshotAnnotation{someId, std::move(kind)}}};
}

// On a parse error this records a test failure and returns an empty object, so a typo in a case
// shows up as a parse failure rather than a misleading decode result.
QJsonObject parsedObject(const char* json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// QJsonObject keeps its keys sorted, so compact output is the same bytes for equal objects; the
// byte comparisons rely on this.
QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST(ScreenshotEditJson, EveryCaseSurvivesARoundTripThroughJsonText) {
    // Edge values here must come back unchanged: a crop with negative size is not normalised, a
    // cut with start after end is not reordered, and a width of 0.1 + 0.2 (not exactly 0.3) must
    // survive as text.
    const struct Case {
        const char* name;
        ScreenshotEdit edit;
    } cases[] = {
        {"crop", {ScreenshotEdit::Crop{QRectF(10, 20, 300.5, 400)}}},
        {"crop with negative size", {ScreenshotEdit::Crop{QRectF(310, 420, -300, -400)}}},
        {"legacy arrow", {ScreenshotEdit::Arrow{QPointF(1.25, 2), QPointF(-3, 4e6)}}},
        {"legacy step", {ScreenshotEdit::Step{QPointF(5, 6), -7}}},
        {"legacy text", {ScreenshotEdit::Text{QPointF(8, 9), QStringLiteral("Å \"quoted\" ✓\nnext")}}},
        {"legacy mask", {ScreenshotEdit::Mask{QRectF(0.1, 0.2, 0.3, 0.4)}}},
        {"cut reversed", {ScreenshotEdit::Cut{{ScreenshotCut::Axis::vertical, 300.75, 100}}}},
        {"straight arrow",
         annotationEdit({ScreenshotAnnotation::Arrow{
             QPointF(1, 2), QPointF(3, 4), std::nullopt, {AnnotationColor::orange, 0.1 + 0.2, false}}})},
        {"bent arrow",
         annotationEdit({ScreenshotAnnotation::Arrow{
             QPointF(1, 2), QPointF(3, 4), QPointF(5, 6), {AnnotationColor::purple, 200, true}}})},
        {"step without series",
         annotationEdit({ScreenshotAnnotation::Step{
             QPointF(412.5, 96), 3, std::nullopt, QString(), {AnnotationColor::blue, 32}}})},
        {"step in a series",
         annotationEdit({ScreenshotAnnotation::Step{
             QPointF(0, 0), 12, seriesId, QStringLiteral("Click “Save”"), {AnnotationColor::white, 4}}})},
        {"text with pointer", annotationEdit({ScreenshotAnnotation::Text{
                                  QRectF(1, 2, 3, 4),
                                  QStringLiteral("two\nlines"),
                                  {AnnotationColor::black, 22, TextBackground::light, TextPreset::callout},
                                  QPointF(-10, 7)}})},
        {"text without pointer", annotationEdit({ScreenshotAnnotation::Text{
                                     QRectF(1, 2, 3, 4),
                                     QString(),
                                     {AnnotationColor::green, 8, TextBackground::none, TextPreset::note},
                                     std::nullopt}})},
        {"redaction", annotationEdit({ScreenshotAnnotation::Redact{QRectF(10.4, 10.4, 5, 5)}})},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Three checks per case: the text decodes, the result equals the original, and re-encoding
        // gives the same bytes.
        const QByteArray text = compact(toJson(testCase.edit));
        const auto decoded = screenshotEditFromJson(QJsonDocument::fromJson(text).object());
        ASSERT_TRUE(decoded.hasValue())
            << decoded.error().description().toStdString() << " in " << text.data();
        EXPECT_EQ(decoded.value(), testCase.edit) << text.data();
        EXPECT_EQ(compact(toJson(decoded.value())), text);
    }
}

TEST(ScreenshotEditJson, WritesTheStoredForm) {
    // Traced forms: Crop(1, 2, 3, 4) writes its size as [3,4], not a far corner. Step number 3
    // writes as 3, not 3.0. An absent bend or pointer is left out, not written as null. An empty
    // note is still written as "". seriesId, given in lower case, comes out in upper case.
    const struct Case {
        const char* name;
        ScreenshotEdit edit;
        const char* json;
    } cases[] = {
        {"unlabelled rectangle",
         {ScreenshotEdit::Crop{QRectF(1, 2, 3, 4)}},
         R"({"crop":{"_0":[[1,2],[3,4]]}})"},
        {"labelled points",
         {ScreenshotEdit::Arrow{QPointF(1, 2), QPointF(3.5, 4)}},
         R"({"arrow":{"from":[1,2],"to":[3.5,4]}})"},
        {"integer number", {ScreenshotEdit::Step{QPointF(1, 2), 3}}, R"({"step":{"at":[1,2],"number":3}})"},
        {"cut",
         {ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, 200.4, 100}}},
         R"({"cut":{"_0":{"axis":"horizontal","end":100,"start":200.4}}})"},
        {"absent bend and upper-case id",
         annotationEdit({ScreenshotAnnotation::Arrow{
             QPointF(1, 2), QPointF(3, 4), std::nullopt, {AnnotationColor::red, 5, true}}}),
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"arrow":{"from":[1,2],)"
         R"("style":{"color":"red","outline":true,"width":5},"to":[3,4]}}}}})"},
        {"series written upper-case",
         annotationEdit({ScreenshotAnnotation::Step{
             QPointF(0, 0), 1, seriesId, QString(), {AnnotationColor::blue, 32}}}),
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"step":{"at":[0,0],"note":"",)"
         R"("number":1,"series":"A0B1C2D3-E4F5-4A6B-8C7D-9E0F1A2B3C4D","style":{"color":"blue","size":32}}}}}})"},
        {"absent pointer",
         annotationEdit({ScreenshotAnnotation::Text{
             QRectF(1, 2, 3, 4),
             QStringLiteral("x"),
             {AnnotationColor::white, 22, TextBackground::accent, TextPreset::label},
             std::nullopt}}),
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"text":{"frame":[[1,2],[3,4]],)"
         R"("style":{"background":"accent","color":"white","preset":"label","size":22},"value":"x"}}}}})"},
        {"redaction", annotationEdit({ScreenshotAnnotation::Redact{QRectF(1, 2, 3, 4)}}),
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"redact":{"_0":[[1,2],[3,4]]}}}}})"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(compact(toJson(testCase.edit)), QByteArray(testCase.json));
    }
}

// The id is in lower case and the keys are unsorted; a missing "series" reads as no series.
TEST(ScreenshotEditJson, ReadsTheDocumentedExampleInAnyKeyOrder) {
    const auto decoded = screenshotEditFromJson(parsedObject(
        R"({"annotation":{"_0":{"kind":{"step":{"style":{"size":32,"color":"blue"},"note":"","number":3,)"
        R"("at":[412.5,96]}},"id":"6f1c2a8e-0b4d-4e52-9a57-3d2b1c0e9f14"}}})"));
    ASSERT_TRUE(decoded.hasValue()) << decoded.error().description().toStdString();
    EXPECT_EQ(decoded.value(),
              annotationEdit({ScreenshotAnnotation::Step{
                  QPointF(412.5, 96), 3, std::nullopt, QString(), {AnnotationColor::blue, 32}}}));
}

// "bend": null reads as an absent bend. The unknown keys "future" and "dash" are skipped instead
// of failing the read.
TEST(ScreenshotEditJson, NullOptionalsReadAsAbsentAndUnknownPayloadKeysAreIgnored) {
    const auto decoded = screenshotEditFromJson(parsedObject(
        R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"arrow":{"from":[1,2],"to":[3,4],)"
        R"("bend":null,"future":1,"style":{"color":"red","width":5,"outline":true,"dash":[]}}}}}})"));
    ASSERT_TRUE(decoded.hasValue()) << decoded.error().description().toStdString();
    EXPECT_EQ(decoded.value(),
              annotationEdit({ScreenshotAnnotation::Arrow{
                  QPointF(1, 2), QPointF(3, 4), std::nullopt, {AnnotationColor::red, 5, true}}}));
}

TEST(ScreenshotEditJson, RejectsMalformedInputWithAClearMessage) {
    // Traced rules: an unknown case key fails like two keys or none, with one message at "edit".
    // Coordinates of 1e300 and sizes of 1e12 are refused even though they are finite. A step
    // number of 2.5, 3000000000 or "3" is not a whole number. Colours are case-sensitive, so "Red"
    // is unknown. outline must be a JSON boolean, not 1. Ids in braces or with a non-hex digit are
    // not UUIDs.
    const struct Case {
        const char* name;
        const char* json;
        const char* path;
        // Only a substring of the message is checked, so a longer wording still passes.
        const char* message; // a part of the message
    } cases[] = {
        {"two cases", R"({"crop":{"_0":[[0,0],[1,1]]},"mask":{"_0":[[0,0],[1,1]]}})", "edit",
         "Invalid number of keys found, expected one."},
        {"unknown case", R"({"pink":{"_0":[[0,0],[1,1]]}})", "edit",
         "Invalid number of keys found, expected one."},
        {"no case", R"({})", "edit", "Invalid number of keys found, expected one."},
        {"unknown annotation kind",
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"blur":{"_0":[[0,0],[1,1]]}}}}})",
         "edit.annotation._0.kind", "Invalid number of keys found, expected one."},
        {"payload not an object", R"({"crop":[[0,0],[1,1]]})", "edit.crop", "expected an object"},
        {"missing key", R"({"arrow":{"from":[1,2]}})", "edit.arrow.to", "missing"},
        {"point of three numbers", R"({"arrow":{"from":[1,2,3],"to":[1,2]}})", "edit.arrow.from", "point"},
        {"point of strings", R"({"arrow":{"from":["1","2"],"to":[1,2]}})", "edit.arrow.from", "point"},
        {"flat rectangle", R"({"crop":{"_0":[0,0,1,1]}})", "edit.crop._0", "rectangle"},
        {"rectangle with a short size", R"({"mask":{"_0":[[0,0],[1]]}})", "edit.mask._0", "rectangle"},
        {"absurd coordinate", R"({"arrow":{"from":[1e300,2],"to":[1,2]}})", "edit.arrow.from", "point"},
        {"absurd rectangle size", R"({"crop":{"_0":[[0,0],[1,1e12]]}})", "edit.crop._0", "rectangle"},
        {"fractional step number", R"({"step":{"at":[1,2],"number":2.5}})", "edit.step.number",
         "whole number"},
        {"step number too large", R"({"step":{"at":[1,2],"number":3000000000}})", "edit.step.number",
         "whole number"},
        {"number as string", R"({"step":{"at":[1,2],"number":"3"}})", "edit.step.number", "whole number"},
        {"text value not a string", R"({"text":{"at":[1,2],"value":42}})", "edit.text.value", "string"},
        {"cut axis unknown", R"({"cut":{"_0":{"axis":"diagonal","start":1,"end":2}}})", "edit.cut._0.axis",
         "unknown value \"diagonal\""},
        {"cut end null", R"({"cut":{"_0":{"axis":"vertical","start":1,"end":null}}})", "edit.cut._0.end",
         "number"},
        {"unknown colour",
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"step":{"at":[1,2],"number":1,)"
         R"("note":"","style":{"color":"pink","size":32}}}}}})",
         "edit.annotation._0.kind.step.style.color", "unknown value \"pink\""},
        {"colour in another case",
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"step":{"at":[1,2],"number":1,)"
         R"("note":"","style":{"color":"Red","size":32}}}}}})",
         "edit.annotation._0.kind.step.style.color", "unknown value \"Red\""},
        {"outline as number",
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"arrow":{"from":[1,2],"to":[1,2],)"
         R"("style":{"color":"red","width":5,"outline":1}}}}}})",
         "edit.annotation._0.kind.arrow.style.outline", "true or false"},
        {"missing style",
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"arrow":{"from":[1,2],"to":[1,2]}}}}})",
         "edit.annotation._0.kind.arrow.style", "missing"},
        {"id with braces",
         R"({"annotation":{"_0":{"id":"{6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14}","kind":{"redact":{"_0":[[0,0],[1,1]]}}}}})",
         "edit.annotation._0.id", "UUID"},
        {"id not hex",
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F1G","kind":{"redact":{"_0":[[0,0],[1,1]]}}}}})",
         "edit.annotation._0.id", "UUID"},
        {"series not a UUID",
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"step":{"at":[1,2],"number":1,)"
         R"("series":"default","note":"","style":{"color":"red","size":32}}}}}})",
         "edit.annotation._0.kind.step.series", "UUID"},
        {"pointer of one number",
         R"({"annotation":{"_0":{"id":"6F1C2A8E-0B4D-4E52-9A57-3D2B1C0E9F14","kind":{"text":{"frame":[[0,0],[1,1]],)"
         R"("value":"","pointer":[1],"style":{"color":"red","size":22,"background":"none","preset":"label"}}}}}})",
         "edit.annotation._0.kind.text.pointer", "point"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto decoded = screenshotEditFromJson(parsedObject(testCase.json));
        ASSERT_FALSE(decoded.hasValue());
        EXPECT_EQ(decoded.error().path, QString::fromUtf8(testCase.path));
        EXPECT_TRUE(decoded.error().message.contains(QString::fromUtf8(testCase.message)))
            << decoded.error().message.toStdString();
    }
}

TEST(ScreenshotEditJson, RejectsNumbersThatAreNotFinite) {
    // JSON text cannot hold them, but values built in memory can.
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        const QJsonObject cut{{"axis", "vertical"}, {"start", 1}, {"end", bad}};
        EXPECT_FALSE(screenshotCutFromJson(cut).hasValue());
    }
}

TEST(ScreenshotEditJson, RejectsAnOverlongString) {
    // One character over JsonReader::longestString must be refused.
    const QJsonObject text{{"text", QJsonObject{{"at", QJsonArray{0, 0}},
                                                {"value", QString(JsonReader::longestString + 1, u'x')}}}};
    EXPECT_FALSE(screenshotEditFromJson(text).hasValue());
}

TEST(ScreenshotEditJson, AListFailsWholeOnOneBadEditAndSaysWhich) {
    // The list fails as a whole, and its error path names the index of the bad element,
    // "edits[1]".
    const QJsonArray edits{toJson(ScreenshotEdit{ScreenshotEdit::Crop{QRectF(0, 0, 5, 5)}}),
                           QJsonObject{{"pink", 1}}};
    const auto decoded = screenshotEditsFromJson(edits);
    ASSERT_FALSE(decoded.hasValue());
    EXPECT_EQ(decoded.error().path, QStringLiteral("edits[1]"));

    const std::vector<ScreenshotEdit> good{{ScreenshotEdit::Crop{QRectF(0, 0, 5, 5)}},
                                           {ScreenshotEdit::Mask{QRectF(1, 1, 2, 2)}}};
    const auto roundTrip = screenshotEditsFromJson(toJson(good));
    ASSERT_TRUE(roundTrip.hasValue());
    EXPECT_EQ(roundTrip.value(), good);
    // A list read from an object instead of an array is refused.
    EXPECT_FALSE(screenshotEditsFromJson(QJsonObject()).hasValue());
}

} // namespace
} // namespace Ferrowind
