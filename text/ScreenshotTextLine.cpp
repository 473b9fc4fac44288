/*
 * Implements the recognised line: joining two lines, replacing a line's text while remembering
 * what was recognised, and the JSON round trip. replacingText keeps `originalValue` pointing at
 * the first recognised text across repeated corrections, so only a correction back to that text
 * clears it, and isFlaggedForReview reads that field so a corrected line stops being flagged.
 * fromJson checks the keys one after another and returns at the first failure.
 */
#include "ScreenshotTextLine.h"

#include <document/JsonReader.h>
#include <document/JsonWriter.h>

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ferrowind::ScreenshotText {

namespace {

bool isNewline(QChar character) {
    switch (character.unicode()) {
    // The Unicode line terminators: line feed, vertical tab, form feed, carriage return, next
    // line, and the line and paragraph separators.
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isHorizontalWhitespace(QChar character) {
    // Tab plus every space separator such as the no-break space; newlines are not included because
    // replacingText turns them into spaces first.
    return character == u'\t' || character.category() == QChar::Separator_Space;
}

QString trimmedOfHorizontalWhitespace(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalWhitespace(text[start])) {
        ++start;
    }
    // The `end > start` bound makes an all-whitespace text trim to an empty string rather than run
    // past the start.
    while (end > start && isHorizontalWhitespace(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

bool isPresent(const QJsonObject& object, const QString& key) {
    return object.contains(key) && !object.value(key).isNull();
}

} // namespace

Line Line::appending(const Line& other) const {
    // One confidence alone is kept, both give the lower (0.9 and 0.5 give 0.5), and neither gives
    // none.
    std::optional<float> lower = confidence ? confidence : other.confidence;
    if (confidence && other.confidence) {
        lower = std::min(*confidence, *other.confidence);
    }
    // The joined line drops `originalValue` and `sourceRegions`, so it counts as fresh text.
    return Line{value + u' ' + other.value, bounds.united(other.bounds), lower, std::nullopt, std::nullopt};
}

bool isFlaggedForReview(const Line& line) {
    // A NaN confidence compares false and is not flagged.
    return line.confidence && *line.confidence < reviewConfidence && !line.originalValue;
}

Line Line::replacingText(const QString& text) const {
    QString joined = text;
    for (QChar& character : joined) {
        if (isNewline(character)) {
            character = u' ';
        }
    }
    const QString newValue = trimmedOfHorizontalWhitespace(joined);
    // Comparing with the first recognised text keeps it through chains: "Hel1o" corrected to
    // "Hello" stores "Hel1o", a second correction to "Hallo" still stores "Hel1o", and a
    // correction back to "Hel1o" clears it.
    const QString& base = originalValue ? *originalValue : value;
    std::optional<QString> original;
    if (newValue != base) {
        original = base;
    }
    // `sourceRegions` is dropped; the bounds and confidence are carried over unchanged.
    return Line{newValue, bounds, confidence, original, std::nullopt};
}

QJsonObject Line::toJson() const {
    QJsonObject object{{"value", value}, {"bounds", rectToJson(bounds)}};
    if (confidence) {
        object.insert("confidence", double(*confidence));
    }
    if (originalValue) {
        object.insert("originalValue", *originalValue);
    }
    // Each region is written in the same two-pair form as `bounds`, so fromJson reads both with
    // the same reader.
    if (sourceRegions) {
        QJsonArray regions;
        for (const QRectF& region : *sourceRegions) {
            regions.append(rectToJson(region));
        }
        object.insert("sourceRegions", regions);
    }
    return object;
}

Expected<Line, QString> Line::fromJson(const QJsonValue& json) {
    if (!json.isObject()) {
        return unexpected(QStringLiteral("a line is not an object"));
    }
    const QJsonObject object = json.toObject();
    Line line;
    if (!object.value("value").isString()) {
        return unexpected(QStringLiteral("value: missing or not a string"));
    }
    line.value = object.value("value").toString();
    const std::optional<QRectF> bounds = JsonReader::rectFrom(object.value("bounds"));
    if (!bounds) {
        return unexpected(QStringLiteral("bounds: missing or not a rectangle"));
    }
    line.bounds = *bounds;
    // A key holding null is treated exactly like a missing key.
    if (isPresent(object, "confidence")) {
        const QJsonValue confidence = object.value("confidence");
        // Checked against float's range too: a larger double would become infinity, written back as null.
        const double value = confidence.toDouble();
        if (!confidence.isDouble() || !std::isfinite(value) ||
            std::abs(value) > double(std::numeric_limits<float>::max())) {
            return unexpected(QStringLiteral("confidence: not a number"));
        }
        line.confidence = float(value);
    }
    if (isPresent(object, "originalValue")) {
        if (!object.value("originalValue").isString()) {
            return unexpected(QStringLiteral("originalValue: not a string"));
        }
        line.originalValue = object.value("originalValue").toString();
    }
    if (isPresent(object, "sourceRegions")) {
        if (!object.value("sourceRegions").isArray()) {
            return unexpected(QStringLiteral("sourceRegions: not an array"));
        }
        std::vector<QRectF> regions;
        // One malformed region fails the whole line; an empty array gives an empty list, which
        // differs from an absent one.
        for (const QJsonValue& region : object.value("sourceRegions").toArray()) {
            const std::optional<QRectF> rect = JsonReader::rectFrom(region);
            if (!rect) {
                return unexpected(QStringLiteral("sourceRegions: not a rectangle"));
            }
            regions.push_back(*rect);
        }
        line.sourceRegions = std::move(regions);
    }
    return line;
}

} // namespace Ferrowind::ScreenshotText
