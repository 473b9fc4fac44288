#pragma once

#include "DecodeFailure.h"
#include "NameTable.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace Ferrowind {

/// Reads the members of one JSON object strictly: a missing key, a value of the wrong type, a number that is
/// not finite or absurdly large, an unknown enumeration word or an over-long string is a failure. The first
/// failure is kept in the `failure` shared by a reader and the readers of its nested objects; after it the
/// reading functions return placeholders, so a decoder reads straight through and checks once at the end.
class JsonReader {
public:
    /// No coordinate, width or size in a part comes near this; larger values are corrupt data.
    static constexpr double largestMagnitude = 1e7;
    /// Longer strings (text boxes, notes) are not something a person typed.
    static constexpr qsizetype longestString = 100'000;
    static inline const QString invalidUnionMessage =
        QStringLiteral("Invalid number of keys found, expected one.");

    /// [x, y] and [[x, y], [width, height]] of readable numbers, wherever such a value is stored; none for
    /// anything else.
    static std::optional<QPointF> pointFrom(const QJsonValue& value);
    static std::optional<QRectF> rectFrom(const QJsonValue& value);

    /// A reader of `value`, which must be an object.
    JsonReader(const QJsonValue& value, QString path, std::optional<DecodeFailure>& failure);

    double number(QStringView key);
    int integer(QStringView key);
    bool boolean(QStringView key);
    QString string(QStringView key);
    QUuid uuid(QStringView key);
    QPointF point(QStringView key);
    QRectF rect(QStringView key);
    /// Optional members: a missing key or null is none.
    std::optional<QUuid> optionalUuid(QStringView key);
    std::optional<QPointF> optionalPoint(QStringView key);
    /// The reader of a nested object.
    JsonReader object(QStringView key);

    template <typename E, std::size_t N> E enumeration(QStringView key, const NameTable<E, N>& table) {
        const QString word = string(key);
        if (const std::optional<E> value = enumFromName(table, word)) {
            return *value;
        }
        fail(key, QStringLiteral("unknown value \"%1\"").arg(word));
        return table.front().value;
    }

    /// The index of the one case name of a tagged union that this object holds; keys that name no case are
    /// ignored. None, and a failure, when not exactly one case is present.
    template <std::size_t N>
    std::optional<std::size_t> unionCase(const std::array<const char*, N>& caseNames) {
        std::optional<std::size_t> found;
        int count = 0;
        for (std::size_t index = 0; index < N; ++index) {
            if (m_object.contains(QLatin1String(caseNames[index]))) {
                found = index;
                ++count;
            }
        }
        if (count != 1) {
            fail({}, invalidUnionMessage);
            return std::nullopt;
        }
        return found;
    }

    bool failed() const { return m_failure.has_value(); }

private:
    JsonReader(QJsonObject object, QString path, std::optional<DecodeFailure>& failure);

    /// The member, or a failure when it is missing.
    QJsonValue member(QStringView key);
    static bool isReadable(double value);
    void fail(QStringView key, const QString& message);
    QString pathOf(QStringView key) const;

    QJsonObject m_object;
    QString m_path;
    std::optional<DecodeFailure>& m_failure;
};

} // namespace Ferrowind
