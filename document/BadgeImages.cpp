/*
 * Draws badge discs into small transparent images and keeps them in a per-thread map keyed by
 * their look. A repeated look blends the stored image instead of drawing again.
 */
#include "BadgeImages.h"

#include <QPainter>
#include <QPen>

#include <cmath>
#include <map>

namespace Ferrowind {

namespace {

/// Enough looks for every size and colour one document uses; an unusual document starts over.
constexpr std::size_t cachedLooks = 256;

BadgeImage drawnBadge(const BadgeLook& look) {
    // The half-width covers the radius, half the rim and one pixel for the quarter-pixel shift.
    // For radius 10 and rim 2, extent is 12 and the image is 25 pixels square.
    const int extent = int(std::ceil(look.radius + look.rimWidth / 2)) + 1;
    const int side = 2 * extent + 1;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(QColor::fromRgba(look.fill));
    painter.setPen(QPen(QColor::fromRgba(look.rim), look.rimWidth));
    const QPointF centre(extent + double(look.phaseX) / badgePhaseSteps,
                         extent + double(look.phaseY) / badgePhaseSteps);
    painter.drawEllipse(centre, look.radius, look.radius);
    painter.end();
    return {std::move(image), QPoint(-extent, -extent)};
}

} // namespace

const BadgeImage& badgeImage(const BadgeLook& look) {
    thread_local std::map<BadgeLook, BadgeImage> images;
    if (const auto found = images.find(look); found != images.end()) {
        return found->second;
    }
    // Clearing the whole map is the only eviction, and it drops every image handed out earlier on
    // this thread.
    if (images.size() >= cachedLooks) {
        images.clear();
    }
    return images.emplace(look, drawnBadge(look)).first->second;
}

} // namespace Ferrowind
