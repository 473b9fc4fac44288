#pragma once

#include <QJsonArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

namespace Ferrowind {

/// [x, y]
QJsonArray pointToJson(QPointF point);
/// [width, height]
QJsonArray sizeToJson(QSizeF size);
/// [[x, y], [width, height]], the rectangle as it is, not standardised.
QJsonArray rectToJson(const QRectF& rect);
/// The 36-character form in upper case.
QString uuidToJson(const QUuid& uuid);

} // namespace Ferrowind
