/*
 * Converts `CaptureRecoveryMetadata` to and from compact JSON. `toJson` encodes the metadata and,
 * while the result exceeds `largestFileBytes`, drops the older half of an edit-history stack and
 * encodes again. `fromJson` rejects oversize input, reads the scalar fields through `JsonReader`,
 * then checks direction, id, edits, corrected text, the optional edit history and source
 * corrections against `partCount`. Each check returns the first failure with a dotted path to the
 * bad member. An absent or out-of-range display scale falls back to 1 and never fails decoding.
 */
#include "CaptureRecoveryMetadata.h"

#include <document/JsonReader.h>
#include <document/JsonWriter.h>
#include <document/ScreenshotEditHistoryJson.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace Ferrowind {

namespace {

QJsonObject linesToJson(const PartLines& partLines) {
    QJsonObject object;
    for (const auto& [part, lines] : partLines) {
        QJsonArray array;
        for (const ScreenshotText::Line& line : lines) {
            array.append(line.toJson());
        }
        // Keys are decimal part numbers, which `partIndexOf` reads back.
        object.insert(QString::number(part), array);
    }
    return object;
}

/// The part index a key names: decimal digits only, below `partCount`.
std::optional<int> partIndexOf(const QString& key, int partCount) {
    // Keys longer than nine digits are refused, so `index * 10` below cannot overflow an int
    // (999999999 fits).
    if (key.isEmpty() || key.size() > 9) {
        return std::nullopt;
    }
    int index = 0;
    for (const QChar character : key) {
        if (character < u'0' || character > u'9') {
            return std::nullopt;
        }
        // Leading zeros are accepted: "012" reads as 12.
        index = index * 10 + (character.unicode() - u'0');
    }
    // With partCount 3, "2" gives 2 and "3" gives nothing.
    return index < partCount ? std::optional(index) : std::nullopt;
}

Expected<PartLines, DecodeFailure> linesFromJson(const QJsonValue& value, const QString& path,
                                                 int partCount) {
    if (!value.isObject()) {
        return unexpected(DecodeFailure{path, QStringLiteral("expected an object")});
    }
    const QJsonObject object = value.toObject();
    PartLines partLines;
    for (auto member = object.begin(); member != object.end(); ++member) {
        const QString memberPath = path + u'.' + member.key();
        const std::optional<int> part = partIndexOf(member.key(), partCount);
        // A repeat can come from keys such as "1" and "01", which name the same part.
        if (!part || partLines.contains(*part)) {
            return unexpected(
                DecodeFailure{memberPath, QStringLiteral("expected a part index of the capture")});
        }
        if (!member.value().isArray()) {
            return unexpected(DecodeFailure{memberPath, QStringLiteral("expected an array")});
        }
        std::vector<ScreenshotText::Line> lines;
        const QJsonArray array = member.value().toArray();
        for (qsizetype index = 0; index < array.size(); ++index) {
            Expected<ScreenshotText::Line, QString> line = ScreenshotText::Line::fromJson(array[index]);
            if (!line) {
                return unexpected(
                    DecodeFailure{QStringLiteral("%1[%2]").arg(memberPath).arg(index), line.error()});
            }
            lines.push_back(std::move(line).value());
        }
        partLines.emplace(*part, std::move(lines));
    }
    return partLines;
}

/// Fails when a dictionary of edits names a part the capture does not have.
std::optional<DecodeFailure> checkParts(const PartEdits& edits, int partCount, const QString& path) {
    // Only the first and last keys are compared, so this relies on the keys being in ascending
    // order.
    if (!edits.empty() && (edits.begin()->first < 0 || edits.rbegin()->first >= partCount)) {
        return DecodeFailure{path, QStringLiteral("names a part the capture does not have")};
    }
    return std::nullopt;
}

double displayScaleFrom(const QJsonValue& value) {
    // A missing or non-number value reads as 1, and so does any value outside the allowed range.
    const double scale = value.toDouble(1);
    return scale >= CaptureRecoveryMetadata::smallestDisplayScale &&
                   scale <= CaptureRecoveryMetadata::largestDisplayScale
               ? scale
               : 1;
}

DecodeFailure nested(const QString& key, const DecodeFailure& failure) {
    // For example, "edits" and "a.b" give "edits.a.b", and an empty inner path gives just "edits".
    return {failure.path.isEmpty() ? key : key + u'.' + failure.path, failure.message};
}

QByteArray encode(const CaptureRecoveryMetadata& metadata) {
    QJsonObject object{
        {"id", uuidToJson(metadata.id)},
        {"partCount", metadata.partCount},
        {"direction", QString::fromLatin1(scrollDirectionName(metadata.direction).data())},
        {"selectedPart", metadata.selectedPart},
        {"edits", toJson(metadata.edits)},
        {"correctedText", linesToJson(metadata.correctedText)},
        {"displayScale", metadata.displayScale},
    };
    // Optional members are left out when absent; `fromJson` treats an absent member and a null one
    // alike.
    if (metadata.editHistory) {
        object.insert("editHistory", toJson(*metadata.editHistory));
    }
    if (metadata.sourceCorrections) {
        object.insert("sourceCorrections", linesToJson(*metadata.sourceCorrections));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray CaptureRecoveryMetadata::toJson() const {
    QByteArray json = encode(*this);
    // Trimming works on a copy, so `*this` keeps its full history.
    CaptureRecoveryMetadata trimmed = *this;
    // Stops once the JSON fits or both stacks are empty, in which case the result may still exceed
    // the limit.
    while (json.size() > largestFileBytes && trimmed.editHistory &&
           !(trimmed.editHistory->undoStack.empty() && trimmed.editHistory->redoStack.empty())) {
        // Halving keeps the number of encodings small; the newest steps are the ones a user undoes first.
        std::vector<PartEdits>& stack = trimmed.editHistory->undoStack.empty()
                                            ? trimmed.editHistory->redoStack
                                            : trimmed.editHistory->undoStack;
        // Removes the front half, rounded up, and keeps the back. The undo stack is emptied before
        // the redo stack is touched. A stack of 5 goes to 2, then 1, then 0.
        stack.erase(stack.begin(), stack.begin() + std::ptrdiff_t((stack.size() + 1) / 2));
        json = encode(trimmed);
    }
    return json;
}

Expected<CaptureRecoveryMetadata, DecodeFailure> CaptureRecoveryMetadata::fromJson(const QByteArray& json) {
    // The size check comes before any parsing, so an oversize file is never parsed.
    if (json.size() > largestFileBytes) {
        return unexpected(DecodeFailure{QString(), QStringLiteral("The file is too large.")});
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return unexpected(DecodeFailure{QString(), parseError.errorString()});
    }
    const QJsonObject object = document.object();
    std::optional<DecodeFailure> failure;
    // A document that is not an object is read as an undefined value, so the reader reports its
    // fields as failures.
    JsonReader reader(document.isObject() ? QJsonValue(object) : QJsonValue(), QString(), failure);
    CaptureRecoveryMetadata metadata;
    metadata.id = reader.uuid(u"id");
    metadata.partCount = reader.integer(u"partCount");
    const QString direction = reader.string(u"direction");
    metadata.selectedPart = reader.integer(u"selectedPart");
    // The reader keeps the first failure, and it is checked once, after all four reads.
    if (failure) {
        return unexpected(*failure);
    }
    if (const auto known = scrollDirectionFromName(direction.toStdString())) {
        metadata.direction = *known;
    } else {
        return unexpected(DecodeFailure{QStringLiteral("direction"),
                                        QStringLiteral("unknown value \"%1\"").arg(direction)});
    }
    if (metadata.id.isNull()) {
        return unexpected(
            DecodeFailure{QStringLiteral("id"), QStringLiteral("expected a UUID other than zero")});
    }

    // `edits` and `correctedText` are required, while the edit history and source corrections may
    // be missing.
    for (const char* key : {"edits", "correctedText"}) {
        if (!object.contains(QLatin1String(key))) {
            return unexpected(DecodeFailure{QLatin1String(key), QStringLiteral("missing")});
        }
    }
    Expected<PartEdits, DecodeFailure> edits = partEditsFromJson(object.value("edits"));
    if (!edits) {
        return unexpected(nested(QStringLiteral("edits"), edits.error()));
    }
    metadata.edits = std::move(edits).value();
    // Part indices are checked only after the edits themselves have decoded.
    if (auto outside = checkParts(metadata.edits, metadata.partCount, QStringLiteral("edits"))) {
        return unexpected(*outside);
    }
    Expected<PartLines, DecodeFailure> corrected =
        linesFromJson(object.value("correctedText"), QStringLiteral("correctedText"), metadata.partCount);
    if (!corrected) {
        return unexpected(corrected.error());
    }
    metadata.correctedText = std::move(corrected).value();

    if (const QJsonValue history = object.value("editHistory"); !history.isUndefined() && !history.isNull()) {
        Expected<ScreenshotEditHistory, DecodeFailure> read = screenshotEditHistoryFromJson(history);
        if (!read) {
            return unexpected(nested(QStringLiteral("editHistory"), read.error()));
        }
        // Every state in both stacks must name only parts the capture has.
        for (const auto* stack : {&read->undoStack, &read->redoStack}) {
            for (const PartEdits& state : *stack) {
                if (auto outside = checkParts(state, metadata.partCount, QStringLiteral("editHistory"))) {
                    return unexpected(*outside);
                }
            }
        }
        metadata.editHistory = std::move(read).value();
    }
    if (const QJsonValue lines = object.value("sourceCorrections"); !lines.isUndefined() && !lines.isNull()) {
        Expected<PartLines, DecodeFailure> read =
            linesFromJson(lines, QStringLiteral("sourceCorrections"), metadata.partCount);
        if (!read) {
            return unexpected(read.error());
        }
        metadata.sourceCorrections = std::move(read).value();
    }
    // Read last; its value cannot make decoding fail.
    metadata.displayScale = displayScaleFrom(object.value("displayScale"));
    return metadata;
}

} // namespace Ferrowind
