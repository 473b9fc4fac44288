/*
 * Saves a selected capture area as compact JSON and places it again on today's displays. of stores
 * the rectangle relative to its display's top-left and toJson writes it out. fromJson accepts the
 * JSON only when every part passes a small validator that returns nullopt on any flaw. region
 * moves the stored rectangle back onto the display with the same identifier.
 */
#include "SavedArea.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace Ferrowind {

namespace {

// isDouble holds for every JSON number; NaN and infinities are refused as well.
std::optional<double> finiteNumber(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return std::nullopt;
    }
    return value.toDouble();
}

/// [a, b] of two finite numbers.
std::optional<QPointF> numberPair(const QJsonValue& value) {
    const QJsonArray pair = value.toArray();
    if (!value.isArray() || pair.size() != 2) {
        return std::nullopt;
    }
    const auto first = finiteNumber(pair[0]);
    const auto second = finiteNumber(pair[1]);
    if (!first || !second) {
        return std::nullopt;
    }
    return QPointF(*first, *second);
}

std::optional<QRectF> rectangle(const QJsonValue& value) {
    const QJsonArray parts = value.toArray();
    if (!value.isArray() || parts.size() != 2) {
        return std::nullopt;
    }
    const auto origin = numberPair(parts[0]);
    const auto size = numberPair(parts[1]);
    // The width and height must be positive; a negative origin is allowed.
    if (!origin || !size || size->x() <= 0 || size->y() <= 0) {
        return std::nullopt;
    }
    return QRectF(*origin, QSizeF(size->x(), size->y()));
}

std::optional<uint32_t> displayNumber(const QJsonValue& value) {
    const auto number = finiteNumber(value);
    if (!number || *number < 0 || *number > std::numeric_limits<uint32_t>::max() ||
        std::floor(*number) != *number) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(*number);
}

} // namespace

SavedArea SavedArea::of(const QRectF& rect, const CaptureDisplay& display, AreaCaptureMode mode,
                        ScrollDirection direction) {
    SavedArea area;
    area.displayID = display.displayID;
    // A display framed at (1920, 0) and a rect at (2000, 100) give localRect (80, 100).
    area.localRect = rect.translated(-QPointF(display.frame.topLeft()));
    area.mode = mode;
    if (mode == AreaCaptureMode::scrolling) {
        area.direction = direction;
    }
    return area;
}

QByteArray SavedArea::toJson() const {
    // A uint32_t fits a double's mantissa exactly, so the identifier survives the round trip.
    QJsonObject object{
        {"displayID", static_cast<double>(displayID)},
        {"localRect", QJsonArray{QJsonArray{localRect.x(), localRect.y()},
                                 QJsonArray{localRect.width(), localRect.height()}}},
        {"mode", QString::fromLatin1(areaCaptureModeName(mode).data())},
    };
    if (direction) {
        object.insert("direction", QString::fromLatin1(scrollDirectionName(*direction).data()));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SavedArea> SavedArea::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const auto displayID = displayNumber(object.value("displayID"));
    const auto localRect = rectangle(object.value("localRect"));
    // A missing mode reads as an empty string and goes through the same name lookup.
    const auto mode = areaCaptureModeFromName(object.value("mode").toString().toStdString());
    if (!displayID || !localRect || !mode) {
        return std::nullopt;
    }
    SavedArea area{*displayID, *localRect, *mode, std::nullopt};
    // An absent direction is accepted, but a present one with an unknown name rejects the whole
    // area.
    if (object.contains("direction")) {
        area.direction = scrollDirectionFromName(object.value("direction").toString().toStdString());
        if (!area.direction) {
            return std::nullopt;
        }
    }
    return area;
}

// The first display with a matching identifier decides the result. An area that only partly fits
// that display is refused, not clipped.
std::optional<SavedArea::Region> SavedArea::region(const std::vector<CaptureDisplay>& displays) const {
    for (const CaptureDisplay& display : displays) {
        if (display.displayID != displayID) {
            continue;
        }
        const QRectF rect = localRect.translated(QPointF(display.frame.topLeft()));
        if (!QRectF(display.frame).contains(rect)) {
            return std::nullopt;
        }
        return Region{rect, display};
    }
    return std::nullopt;
}

} // namespace Ferrowind
