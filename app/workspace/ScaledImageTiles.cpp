#include "ScaledImageTiles.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

void ScaledImageTiles::setImage(const QImage& image) {
    if (image.cacheKey() == m_image.cacheKey()) {
        return;
    }
    m_image = image;
    m_bands.clear();
}

void ScaledImageTiles::paint(QPainter& painter, const QRectF& target, const QRectF& exposed,
                             double devicePixelRatio) {
    if (m_image.isNull() || target.isEmpty()) {
        return;
    }
    const int width = std::max(static_cast<int>(std::lround(target.width() * devicePixelRatio)), 1);
    if (width >= m_image.width()) {
        // At actual size or larger: the image itself, only the rows in view.
        const double scale = m_image.width() / target.width();
        const QRectF shown = exposed.intersected(target);
        const QRectF source((shown.left() - target.left()) * scale, (shown.top() - target.top()) * scale,
                            shown.width() * scale, shown.height() * scale);
        painter.drawImage(shown, m_image, source);
        return;
    }
    if (width != m_width) {
        m_width = width;
        m_bands.clear();
    }
    const double scaledHeight = static_cast<double>(m_image.height()) * width / m_image.width();
    const double pointsPerDevice = 1.0 / devicePixelRatio;
    const QRectF shown = exposed.intersected(target);
    const int first =
        std::max(static_cast<int>((shown.top() - target.top()) * devicePixelRatio) / bandHeight, 0);
    const int last =
        std::min(static_cast<int>((shown.bottom() - target.top()) * devicePixelRatio) / bandHeight,
                 static_cast<int>(std::ceil(scaledHeight / bandHeight)) - 1);
    for (int index = first; index <= last; ++index) {
        const QImage& scaled = band(width, index);
        const QPointF at(target.left(), target.top() + index * bandHeight * pointsPerDevice);
        painter.drawImage(QRectF(at, QSizeF(scaled.width(), scaled.height()) * pointsPerDevice), scaled);
    }
}

const QImage& ScaledImageTiles::band(int width, int index) {
    const auto kept = std::find_if(m_bands.begin(), m_bands.end(),
                                   [index](const auto& entry) { return entry.first == index; });
    if (kept != m_bands.end()) {
        m_bands.splice(m_bands.begin(), m_bands, kept);
        return m_bands.front().second;
    }
    // The source rows under the band, whole rows on both ends; they start less than one device row early,
    // so the band is cut from the top of their scaled copy.
    const double rowsPerDevice = static_cast<double>(m_image.width()) / width;
    const int scaledHeight = std::max(static_cast<int>(std::lround(m_image.height() / rowsPerDevice)), 1);
    const int bandRows = std::clamp(scaledHeight - index * bandHeight, 1, bandHeight);
    const int top =
        std::min(static_cast<int>(std::floor(index * bandHeight * rowsPerDevice)), m_image.height() - 1);
    const int bottom =
        std::clamp(static_cast<int>(std::ceil((index * bandHeight + bandRows) * rowsPerDevice)), top + 1,
                   m_image.height());
    // A view of those rows, not a copy.
    const QImage source(m_image.constScanLine(top), m_image.width(), bottom - top,
                        static_cast<qsizetype>(m_image.bytesPerLine()), m_image.format());
    const int sourceRowsScaled = std::max(static_cast<int>(std::lround((bottom - top) / rowsPerDevice)), 1);
    QImage scaled = source.scaled(width, sourceRowsScaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.height() > bandRows) {
        scaled = scaled.copy(0, 0, width, bandRows);
    }
    m_bands.emplace_front(index, std::move(scaled));
    if (m_bands.size() > keptBands) {
        m_bands.pop_back();
    }
    return m_bands.front().second;
}

} // namespace Ferrowind
