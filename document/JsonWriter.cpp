/*
 * Turns points, sizes, rectangles and ids into the JSON values the document stores; a rectangle
 * nests its corner array and its size array.
 */
#include "JsonWriter.h"

namespace Ferrowind {

QJsonArray pointToJson(QPointF point) {
    return {point.x(), point.y()};
}

QJsonArray sizeToJson(QSizeF size) {
    return {size.width(), size.height()};
}

QJsonArray rectToJson(const QRectF& rect) {
    return {pointToJson(rect.topLeft()), sizeToJson(rect.size())};
}

QString uuidToJson(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace Ferrowind
