/*
 * Reads typed values from a JSON object while decoding stored data, recording failures in a slot
 * that the caller passes in. Accessors never throw: on a missing or wrong value they record the
 * failure and return a zero, empty or default value. That lets callers read many fields and check
 * once at the end. Readers made by object() extend the dotted path and share the same slot, and
 * only the earliest failure is kept.
 */
#include "JsonReader.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace Ferrowind {

namespace {

// Accepts only the 8-4-4-4-12 hex form with hyphens; braces, other lengths and non-hex letters are
// rejected before QUuid parses the text.
bool isCanonicalUuid(const QString& text) {
    if (text.size() != 36) {
        return false;
    }
    for (qsizetype index = 0; index < text.size(); ++index) {
        const bool hyphenPlace = index == 8 || index == 13 || index == 18 || index == 23;
        const QChar character = text[index];
        const bool isHex = (character >= u'0' && character <= u'9') ||
                           (character >= u'A' && character <= u'F') ||
                           (character >= u'a' && character <= u'f');
        if (hyphenPlace ? character != u'-' : !isHex) {
            return false;
        }
    }
    return true;
}

QJsonObject objectOrEmpty(const QJsonValue& value) {
    return value.isObject() ? value.toObject() : QJsonObject();
}

} // namespace

JsonReader::JsonReader(const QJsonValue& value, QString path, std::optional<DecodeFailure>& failure)
    : JsonReader(objectOrEmpty(value), std::move(path), failure) {
    // The reader still works, over an empty object. The failure is recorded under this reader's
    // own path, and later missing-member reports are ignored because only the first failure is
    // kept.
    if (!value.isObject()) {
        fail({}, QStringLiteral("expected an object"));
    }
}

JsonReader::JsonReader(QJsonObject object, QString path, std::optional<DecodeFailure>& failure)
    : m_object(std::move(object)), m_path(std::move(path)), m_failure(failure) {}

QJsonValue JsonReader::member(QStringView key) {
    const auto found = m_object.constFind(key);
    if (found == m_object.constEnd()) {
        fail(key, QStringLiteral("missing"));
        return {};
    }
    return *found;
}

bool JsonReader::isReadable(double value) {
    // Rejects infinities, NaN and magnitudes above largestMagnitude, so every accepted number is
    // finite and bounded.
    return std::isfinite(value) && std::abs(value) <= largestMagnitude;
}

double JsonReader::number(QStringView key) {
    const QJsonValue value = member(key);
    if (value.isUndefined()) {
        return 0;
    }
    if (!value.isDouble() || !isReadable(value.toDouble())) {
        fail(key, QStringLiteral("expected a finite number of at most %1").arg(largestMagnitude));
        return 0;
    }
    return value.toDouble();
}

int JsonReader::integer(QStringView key) {
    const QJsonValue value = member(key);
    if (value.isUndefined()) {
        return 0;
    }
    // The NaN default makes a non-number fail the checks below. For example, 2.5 fails the floor
    // test and 3e9 fails the int range.
    const double number = value.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!value.isDouble() || std::floor(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
        fail(key, QStringLiteral("expected a whole number"));
        return 0;
    }
    return int(number);
}

bool JsonReader::boolean(QStringView key) {
    const QJsonValue value = member(key);
    if (!value.isUndefined() && !value.isBool()) {
        fail(key, QStringLiteral("expected true or false"));
    }
    // A missing or non-boolean value reads as false.
    return value.toBool();
}

QString JsonReader::string(QStringView key) {
    const QJsonValue value = member(key);
    if (value.isUndefined()) {
        return {};
    }
    if (!value.isString() || value.toString().size() > longestString) {
        fail(key, QStringLiteral("expected a string of at most %1 characters").arg(longestString));
        return {};
    }
    return value.toString();
}

QUuid JsonReader::uuid(QStringView key) {
    const QString text = string(key);
    // Stops when reading the text failed, so the string's own message stays the recorded one.
    if (failed()) {
        return {};
    }
    if (!isCanonicalUuid(text)) {
        fail(key, QStringLiteral("expected a UUID of 36 characters"));
        return {};
    }
    return QUuid::fromString(text);
}

std::optional<QPointF> JsonReader::pointFrom(const QJsonValue& value) {
    const QJsonArray array = value.toArray();
    // Both coordinates must be numbers that pass isReadable; an array of any other length is
    // rejected.
    if (!value.isArray() || array.size() != 2 || !array[0].isDouble() || !array[1].isDouble() ||
        !isReadable(array[0].toDouble()) || !isReadable(array[1].toDouble())) {
        return std::nullopt;
    }
    return QPointF(array[0].toDouble(), array[1].toDouble());
}

QPointF JsonReader::point(QStringView key) {
    const QJsonValue value = member(key);
    if (value.isUndefined()) {
        return {};
    }
    const std::optional<QPointF> point = pointFrom(value);
    if (!point) {
        fail(key, QStringLiteral("expected a point [x, y] of finite numbers"));
        return {};
    }
    return *point;
}

QRectF JsonReader::rect(QStringView key) {
    const QJsonValue value = member(key);
    if (value.isUndefined()) {
        return {};
    }
    const std::optional<QRectF> rect = rectFrom(value);
    if (!rect) {
        fail(key, QStringLiteral("expected a rectangle [[x, y], [width, height]] of finite numbers"));
        return {};
    }
    return *rect;
}

std::optional<QRectF> JsonReader::rectFrom(const QJsonValue& value) {
    const QJsonArray array = value.toArray();
    // Both halves are read only for a two-element array; [[0, 0], [640, 480]] gives a 640 by 480
    // rectangle at the origin.
    const std::optional<QPointF> origin = array.size() == 2 ? pointFrom(array[0]) : std::nullopt;
    const std::optional<QPointF> size = array.size() == 2 ? pointFrom(array[1]) : std::nullopt;
    if (!value.isArray() || !origin || !size) {
        return std::nullopt;
    }
    return QRectF(*origin, QSizeF(size->x(), size->y()));
}

std::optional<QUuid> JsonReader::optionalUuid(QStringView key) {
    // Absent and null both mean no value and record no failure; any other value must be a valid
    // UUID.
    if (m_object.value(key).isUndefined() || m_object.value(key).isNull()) {
        return std::nullopt;
    }
    return uuid(key);
}

std::optional<QPointF> JsonReader::optionalPoint(QStringView key) {
    if (m_object.value(key).isUndefined() || m_object.value(key).isNull()) {
        return std::nullopt;
    }
    return point(key);
}

JsonReader JsonReader::object(QStringView key) {
    const QJsonValue value = member(key);
    // A missing member was already recorded and a wrong type is recorded here. Either way an
    // empty-object reader comes back, so chained reads can go on.
    if (!value.isUndefined() && !value.isObject()) {
        fail(key, QStringLiteral("expected an object"));
    }
    return JsonReader(objectOrEmpty(value), pathOf(key), m_failure);
}

void JsonReader::fail(QStringView key, const QString& message) {
    // A later failure never overwrites the first, so the reported one is where decoding first went
    // wrong.
    if (!m_failure) {
        m_failure = DecodeFailure{pathOf(key), message};
    }
}

QString JsonReader::pathOf(QStringView key) const {
    if (key.isEmpty()) {
        return m_path;
    }
    // With path "edit" and key "annotation" this gives "edit.annotation"; an empty key names this
    // reader's own object.
    return m_path.isEmpty() ? key.toString() : m_path + u'.' + key.toString();
}

} // namespace Ferrowind
