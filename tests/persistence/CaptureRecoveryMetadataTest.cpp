/*
 * Checks CaptureRecoveryMetadata's JSON form. toJson writes one compact line, and fromJson reads
 * it back equal. An older copy missing optional keys still reads, and a bad displayScale falls
 * back to 1. Damaged input is refused with an error whose path says where the fault lies. Inputs
 * start from knownCapture and are changed one key at a time through QJsonObject edits.
 */
#include "RecoveryCaptures.h"

#include <persistence/CaptureRecoveryMetadata.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace Ferrowind::Testing {
namespace {

QJsonObject objectOf(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

/// A JSON value written as text.
QJsonValue value(const char* text) {
    // Wrapping the text in brackets lets a bare scalar such as null or a quoted string pass
    // through the document parser, and element 0 takes it back out.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

TEST(CaptureRecoveryMetadataTest, AllNineKeysMakeTheRoundTripOnOneLine) {
    // Variant 1 is odd, so its direction is left and its display scale 2, and its id ends in the
    // variant number padded to 12 digits.
    const CaptureRecoveryMetadata metadata = knownCapture(1, 0).metadata;
    const QByteArray json = metadata.toJson();
    EXPECT_FALSE(json.contains('\n'));
    const QJsonObject object = objectOf(json);
    // QJsonObject keeps its keys sorted, so this list is alphabetical rather than in the order the
    // keys were written.
    EXPECT_EQ(object.keys(), (QStringList{"correctedText", "direction", "displayScale", "editHistory",
                                          "edits", "id", "partCount", "selectedPart", "sourceCorrections"}));
    EXPECT_EQ(object["id"].toString(), "7E57CA9E-0000-4000-8000-000000000001");
    EXPECT_EQ(object["direction"].toString(), "left");
    EXPECT_EQ(object["displayScale"].toDouble(), 2);
    // knownCapture leaves correctedText empty, and toJson writes that as an empty object rather
    // than leaving the key out.
    EXPECT_EQ(object["correctedText"].toObject(), QJsonObject());
    const auto read = CaptureRecoveryMetadata::fromJson(json);
    ASSERT_TRUE(read) << read.error().description().toStdString();
    EXPECT_EQ(*read, metadata);
}

TEST(CaptureRecoveryMetadataTest, ACopyOfAnOlderVersionReadsWithoutItsOptionalKeys) {
    // This copy has no editHistory, sourceCorrections or displayScale, and its id is lowercase.
    const QByteArray json = R"({"selectedPart":0,"partCount":1,"id":"3b9f0c2e-7a41-4d8b-b6e2-51c0a9d4e7f3",)"
                            R"("direction":"up","edits":{"0":[]},"correctedText":{"0":[{"value":"x",)"
                            R"("bounds":[[1,2],[3,4]],"originalValue":"y"}]}})";
    const auto read = CaptureRecoveryMetadata::fromJson(json);
    ASSERT_TRUE(read) << read.error().description().toStdString();
    // A lowercase id reads as the same UUID as its uppercase form.
    EXPECT_EQ(read->id, QUuid::fromString(QStringLiteral("3B9F0C2E-7A41-4D8B-B6E2-51C0A9D4E7F3")));
    EXPECT_EQ(read->direction, ScrollDirection::up);
    // A part key with an empty list adds no entry to edits.
    EXPECT_TRUE(read->edits.empty()) << "an empty list is no edits";
    EXPECT_FALSE(read->editHistory);
    EXPECT_FALSE(read->sourceCorrections);
    // A missing display scale defaults to 1.
    EXPECT_EQ(read->displayScale, 1);
    ASSERT_EQ(read->correctedText.at(0).size(), 1u);
    EXPECT_EQ(read->correctedText.at(0)[0].originalValue, "y");
}

TEST(CaptureRecoveryMetadataTest, ADamagedDisplayScaleReadsAsOneAndKeepsEverythingElse) {
    const CaptureRecoveryMetadata known = knownCapture(1, 0).metadata;
    // Three values of the wrong type, two that are not positive and three numbers the test expects
    // to be refused as a scale; every one must still read, with only the scale changed.
    const QJsonValue damaged[] = {value("\"2\""), value("null"), value("[2]"),   value("0"),
                                  value("-2"),    value("0.01"), value("1e300"), value("100")};
    for (const QJsonValue& scale : damaged) {
        // Prints the value as compact JSON so a failure shows which one it was.
        SCOPED_TRACE(QJsonDocument(QJsonArray{scale}).toJson(QJsonDocument::Compact).toStdString());
        // Starts from the known capture each time so that only the scale differs.
        QJsonObject object = objectOf(known.toJson());
        object["displayScale"] = scale;
        const auto read = CaptureRecoveryMetadata::fromJson(QJsonDocument(object).toJson());
        ASSERT_TRUE(read) << read.error().description().toStdString();
        CaptureRecoveryMetadata expected = known;
        expected.displayScale = 1;
        EXPECT_EQ(*read, expected);
    }
}

TEST(CaptureRecoveryMetadataTest, DamagedOrHostileDataIsRefusedWithWhereAndWhy) {
    // Variant 2 has three parts by default, so part 3 is the first index past the count.
    const QJsonObject valid = objectOf(knownCapture(2, 0).metadata.toJson());
    struct Case {
        const char* name;
        std::function<QByteArray()> json;
        QString path; ///< where the failure is found
    };
    // with copies key and value into a lambda that builds the changed JSON when called; an
    // Undefined value removes the key instead of setting it.
    const auto with = [&](const char* key, QJsonValue value) {
        return [=] {
            QJsonObject object = valid;
            if (value.isUndefined()) {
                object.remove(key);
            } else {
                object[key] = value;
            }
            return QJsonDocument(object).toJson(QJsonDocument::Compact);
        };
    };
    const QByteArray whole = QJsonDocument(valid).toJson(QJsonDocument::Compact);
    // Faults of the whole document carry an empty path: empty, cut or non-object input, or input
    // over largestFileBytes even though the padding is only whitespace. Other faults name the key,
    // and for nested data the part key and list index too, as in sourceCorrections.0[0].
    const Case cases[] = {
        {"empty file", [] { return QByteArray(); }, ""},
        {"cut off half way", [&] { return whole.left(whole.size() / 2); }, ""},
        {"an array", [] { return QByteArray("[1,2]"); }, ""},
        {"no id", with("id", QJsonValue::Undefined), "id"},
        {"an id that climbs out of the folder", with("id", "../../../.ssh"), "id"},
        {"an id with a slash", with("id", "3B9F0C2E/7A41-4D8B-B6E2-51C0A9D4E7F3/"), "id"},
        {"the zero id", with("id", "00000000-0000-0000-0000-000000000000"), "id"},
        {"a part count as text", with("partCount", "3"), "partCount"},
        {"a fractional part count", with("partCount", 2.5), "partCount"},
        {"an unknown direction", with("direction", "sideways"), "direction"},
        {"a direction as a number", with("direction", 1), "direction"},
        {"no selected part", with("selectedPart", QJsonValue::Undefined), "selectedPart"},
        {"no edits", with("edits", QJsonValue::Undefined), "edits"},
        {"edits as an array", with("edits", value("[]")), "edits"},
        {"edits of a part named by a word", with("edits", value(R"({"first":[]})")), "edits.first"},
        {"edits of a part beyond the count", with("edits", value(R"({"3":[{"crop":{"_0":[[0,0],[5,5]]}}]})")),
         "edits"},
        {"no corrected text", with("correctedText", QJsonValue::Undefined), "correctedText"},
        {"a history of the wrong type", with("editHistory", "undo"), "editHistory"},
        {"a history naming a part beyond the count",
         with("editHistory",
              value(R"({"undoStack":[{"7":[{"crop":{"_0":[[0,0],[5,5]]}}]}],"redoStack":[]})")),
         "editHistory"},
        {"a correction without bounds", with("sourceCorrections", value(R"({"0":[{"value":"x"}]})")),
         "sourceCorrections.0[0]"},
        {"a correction of part -1", with("sourceCorrections", value(R"({"-1":[]})")), "sourceCorrections.-1"},
        {"larger than a copy can be",
         [&] { return whole + QByteArray(CaptureRecoveryMetadata::largestFileBytes, ' '); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = CaptureRecoveryMetadata::fromJson(c.json());
        ASSERT_FALSE(read);
        // The path must match exactly, and the message must be non-empty in every case.
        EXPECT_EQ(read.error().path, c.path) << read.error().description().toStdString();
        EXPECT_FALSE(read.error().message.isEmpty());
    }
}

} // namespace
} // namespace Ferrowind::Testing
