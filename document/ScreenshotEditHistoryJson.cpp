/*
 * Writes per-part edits and the undo history as JSON and reads them back. Reading runs top-down:
 * `screenshotEditHistoryFromJson` calls `readStack` for each key, then `readPartEdits` for each
 * state, then `screenshotEditsFromJson` for each part. Each level prefixes its own location to the
 * failure path. For example, a bad first edit of part 1 in the third undo state is reported under
 * a path starting "undoStack[2].1.edits[0]". The first failure stops reading.
 */
#include "ScreenshotEditHistoryJson.h"

#include "ScreenshotEditJson.h"

#include <QJsonArray>

#include <limits>

namespace Ferrowind {

namespace {

/// The part index a key names: decimal digits only, within the range of an index.
std::optional<int> partIndexOf(const QString& key) {
    // Without this check the digit loop would accept the empty key as part 0.
    if (key.isEmpty()) {
        return std::nullopt;
    }
    long long index = 0;
    for (const QChar character : key) {
        // Only ASCII digits are accepted, so signs, spaces and non-ASCII digits are rejected.
        if (character < u'0' || character > u'9') {
            return std::nullopt;
        }
        // Leading zeros are accepted, so "01" reads as 1. Duplicates are caught by the caller.
        index = index * 10 + (character.unicode() - u'0');
        // The check runs after each digit, so the value is at most INT_MAX before the next × 10 +
        // 9, which fits in long long. "2147483647" reads; "2147483648" is rejected.
        if (index > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
    }
    return int(index);
}

Expected<PartEdits, DecodeFailure> readPartEdits(const QJsonValue& value, const QString& path) {
    if (!value.isObject()) {
        return unexpected(DecodeFailure{path, QStringLiteral("expected an object")});
    }
    const QJsonObject object = value.toObject();
    PartEdits partEdits;
    std::set<int> seen;
    for (auto member = object.begin(); member != object.end(); ++member) {
        // The top-level call passes an empty path, so a failure there names the key alone.
        const QString memberPath = path.isEmpty() ? member.key() : path + u'.' + member.key();
        const std::optional<int> part = partIndexOf(member.key());
        if (!part) {
            return unexpected(DecodeFailure{memberPath, QStringLiteral("expected a part index")});
        }
        // Catches two spellings of one part, such as "1" and "01", before the second would
        // overwrite the first.
        if (!seen.insert(*part).second) {
            return unexpected(DecodeFailure{memberPath, QStringLiteral("names a part already read")});
        }
        Expected<std::vector<ScreenshotEdit>, DecodeFailure> edits = screenshotEditsFromJson(member.value());
        if (!edits) {
            // The part's path is prefixed to the path reported from inside its edit list.
            return unexpected(DecodeFailure{memberPath + u'.' + edits.error().path, edits.error().message});
        }
        setEditsOfPart(partEdits, *part, std::move(edits).value());
    }
    return partEdits;
}

QJsonArray stackToJson(const std::vector<PartEdits>& stack) {
    QJsonArray array;
    for (const PartEdits& state : stack) {
        array.append(toJson(state));
    }
    return array;
}

Expected<std::vector<PartEdits>, DecodeFailure> readStack(const QJsonObject& history, const QString& key) {
    // A missing key gives an undefined value, so it fails as "expected an array".
    const QJsonValue value = history.value(key);
    if (!value.isArray()) {
        return unexpected(DecodeFailure{key, QStringLiteral("expected an array")});
    }
    const QJsonArray array = value.toArray();
    std::vector<PartEdits> stack;
    stack.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        Expected<PartEdits, DecodeFailure> state =
            readPartEdits(array[index], QStringLiteral("%1[%2]").arg(key).arg(index));
        if (!state) {
            return unexpected(state.error());
        }
        stack.push_back(std::move(state).value());
    }
    return stack;
}

} // namespace

QJsonObject toJson(const PartEdits& partEdits) {
    QJsonObject object;
    for (const auto& [part, edits] : partEdits) {
        // `QString::number` writes canonical decimal without leading zeros, so written keys never
        // trip the duplicate check on reading.
        object.insert(QString::number(part), toJson(edits));
    }
    return object;
}

QJsonObject toJson(const ScreenshotEditHistory& history) {
    // Both keys are always written, because the reader requires both.
    return {{"undoStack", stackToJson(history.undoStack)}, {"redoStack", stackToJson(history.redoStack)}};
}

Expected<PartEdits, DecodeFailure> partEditsFromJson(const QJsonValue& value) {
    return readPartEdits(value, QString());
}

Expected<ScreenshotEditHistory, DecodeFailure> screenshotEditHistoryFromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return unexpected(DecodeFailure{QString(), QStringLiteral("expected an object")});
    }
    Expected<std::vector<PartEdits>, DecodeFailure> undoStack =
        readStack(value.toObject(), QStringLiteral("undoStack"));
    if (!undoStack) {
        return unexpected(undoStack.error());
    }
    Expected<std::vector<PartEdits>, DecodeFailure> redoStack =
        readStack(value.toObject(), QStringLiteral("redoStack"));
    if (!redoStack) {
        return unexpected(redoStack.error());
    }
    return ScreenshotEditHistory{std::move(undoStack).value(), std::move(redoStack).value()};
}

} // namespace Ferrowind
