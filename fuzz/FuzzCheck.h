#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace Ferrowind::Fuzz {

/// Stops the run with a message when a property of a decoder fails; libFuzzer keeps the input.
inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property failed: %s\n", property);
        std::abort();
    }
}

/// The input as a JSON document's top-level value, when it is one.
inline std::optional<QJsonValue> jsonOf(const uint8_t* data, size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (document.isObject()) {
        return QJsonValue(document.object());
    }
    if (document.isArray()) {
        return QJsonValue(document.array());
    }
    return std::nullopt;
}

/// The value written out as stored text and read back, as a save and a later load do.
inline QJsonValue throughText(const QJsonValue& value) {
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    const QJsonDocument read = QJsonDocument::fromJson(document.toJson(QJsonDocument::Compact));
    return read.isArray() ? QJsonValue(read.array()) : QJsonValue(read.object());
}

/// A decoded value survives being encoded, stored as text and decoded again, and encodes the same way again.
template <typename Decode, typename Encode>
void checkRoundTrip(const QJsonValue& input, Decode decode, Encode encode) {
    const auto decoded = decode(input);
    if (!decoded) {
        return;
    }
    const QJsonValue encoded(encode(*decoded));
    const auto again = decode(throughText(encoded));
    require(bool(again), "what was decoded decodes again once encoded");
    require(*again == *decoded, "a round trip keeps the value");
    require(QJsonValue(encode(*again)) == encoded, "a round trip keeps the encoding");
}

} // namespace Ferrowind::Fuzz
