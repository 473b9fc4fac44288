/*
 * Draws a large image scaled to a view's width by cutting the scaled result into horizontal bands
 * of bandHeight device rows. paint picks the bands that meet the exposed rectangle and reuses kept
 * bands from a most-recently-used list. For a missing band it either scales it at once, when there
 * is no bandReady callback, or starts a background scale through requestBand and paints a quick
 * nearest-pixel sample meanwhile. Background results arrive through watchers owned by m_receiver
 * and are dropped if the generation changed after the request. dropBands runs when the image or
 * the width changes; it clears the kept and pending bands and bumps that generation.
 */
#include "ScaledImageTiles.h"
#include "WorkspaceRenderPool.h"

#include <QFutureWatcher>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

// Each watcher is a child of m_receiver, so destroying the tiles deletes pending watchers along
// with their finished handlers.
ScaledImageTiles::ScaledImageTiles(std::function<void()> bandReady)
    : m_bandReady(std::move(bandReady)), m_receiver(std::make_unique<QObject>()) {}

ScaledImageTiles::~ScaledImageTiles() = default;

void ScaledImageTiles::setImage(const QImage& image) {
    // An equal cache key means the same image data, so the kept bands stay valid; any other image
    // drops them, even one of the same size.
    if (image.cacheKey() == m_image.cacheKey()) {
        return;
    }
    m_image = image;
    dropBands();
}

void ScaledImageTiles::dropBands() {
    m_bands.clear();
    m_pending.clear();
    ++m_generation;
}

void ScaledImageTiles::paint(QPainter& painter, const QRectF& target, const QRectF& exposed,
                             double devicePixelRatio) {
    if (m_image.isNull() || target.isEmpty()) {
        return;
    }
    // The target width in device pixels, never below 1: a 400-point target at ratio 2 gives 800.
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
    // Each band is scaled for a single width, so a new width invalidates all of them.
    if (width != m_width) {
        m_width = width;
        dropBands();
    }
    // The image height at this width in device rows: a 2000×6000 image at width 800 gives 2400.
    const double scaledHeight = static_cast<double>(m_image.height()) * width / m_image.width();
    const double pointsPerDevice = 1.0 / devicePixelRatio;
    const QRectF shown = exposed.intersected(target);
    // first and last are the band indices covering the exposed rows, and last is capped by the
    // band count: 2400 rows make ceil(9.375) = 10 bands, so last is at most 9.
    const int first =
        std::max(static_cast<int>((shown.top() - target.top()) * devicePixelRatio) / bandHeight, 0);
    const int last =
        std::min(static_cast<int>((shown.bottom() - target.top()) * devicePixelRatio) / bandHeight,
                 static_cast<int>(std::ceil(scaledHeight / bandHeight)) - 1);
    // Source pixels per device pixel, 2000 / 800 = 2.5 in the example; it serves for both rows and
    // columns.
    const double rowsPerDevice = static_cast<double>(m_image.width()) / width;
    for (int index = first; index <= last; ++index) {
        const QPointF at(target.left(), target.top() + index * bandHeight * pointsPerDevice);
        const QImage* scaled = keptBand(index);
        // With no callback to repaint later, the band is scaled now and kept, so the paint waits
        // for it.
        if (!scaled && !m_bandReady) {
            scaled = &keep(index, scaledBand(m_image, width, index));
        }
        if (scaled) {
            painter.drawImage(QRectF(at, QSizeF(scaled->width(), scaled->height()) * pointsPerDevice),
                              *scaled);
            continue;
        }
        // The last band can be short: with 2400 rows, band 9 has 2400 − 9·256 = 96 rows.
        requestBand(index);
        const int rows = std::min(bandHeight, static_cast<int>(std::ceil(scaledHeight)) - index * bandHeight);
        const QImage sampled = sampledBand(width, rows, index * bandHeight * rowsPerDevice, rowsPerDevice);
        painter.drawImage(QRectF(at, QSizeF(width, rows) * pointsPerDevice), sampled);
    }
}

QImage ScaledImageTiles::sampledBand(int width, int rows, double top, double rowsPerDevice) const {
    // Drawn as it is, in the painter's own format: Qt would convert or scale anything else with the help of
    // its thread pool, the wait this stand-in is there to avoid.
    QImage sampled(width, rows, QImage::Format_RGB32);
    // Source columns are computed once per band from each device pixel's centre and clamped to the
    // last column.
    std::vector<int> sourceX(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        sourceX[static_cast<std::size_t>(x)] =
            std::min(static_cast<int>((x + 0.5) * rowsPerDevice), m_image.width() - 1);
    }
    const QPixelFormat layout = m_image.pixelFormat();
    // Rendered parts are 8-bit RGBA, read in place: a call to `pixel` for each costs milliseconds a band.
    const bool rgbaBytes = layout.bitsPerPixel() == 32 &&
                           layout.typeInterpretation() == QPixelFormat::UnsignedByte &&
                           layout.colorModel() == QPixelFormat::RGB;
    for (int y = 0; y < rows; ++y) {
        // Rows are sampled at device-pixel centres too, clamped to the last image row.
        const int sourceY = std::min(static_cast<int>(top + (y + 0.5) * rowsPerDevice), m_image.height() - 1);
        auto* line = reinterpret_cast<QRgb*>(sampled.scanLine(y));
        const uchar* source = m_image.constScanLine(sourceY);
        for (int x = 0; x < width; ++x) {
            const int from = sourceX[static_cast<std::size_t>(x)];
            // The fast path takes the first three bytes of each source pixel as red, green and
            // blue; otherwise pixel() converts each one.
            line[x] = rgbaBytes ? qRgb(source[4 * from], source[4 * from + 1], source[4 * from + 2])
                                : m_image.pixel(from, sourceY);
        }
    }
    return sampled;
}

const QImage* ScaledImageTiles::keptBand(int index) {
    const auto kept = std::find_if(m_bands.begin(), m_bands.end(),
                                   [index](const auto& entry) { return entry.first == index; });
    if (kept == m_bands.end()) {
        return nullptr;
    }
    // splice moves the node to the front without copying the image, marking it most recently used.
    m_bands.splice(m_bands.begin(), m_bands, kept);
    return &m_bands.front().second;
}

const QImage& ScaledImageTiles::keep(int index, QImage band) {
    m_bands.emplace_front(index, std::move(band));
    // Once more than keptBands are held, the least recently used band at the back is evicted.
    if (m_bands.size() > keptBands) {
        m_bands.pop_back();
    }
    return m_bands.front().second;
}

void ScaledImageTiles::requestBand(int index) {
    // A band already in m_pending is not requested twice; dropBands empties the set, so a new
    // generation may request it again.
    if (!m_pending.insert(index).second) {
        return;
    }
    auto* watcher = new QFutureWatcher<QImage>(m_receiver.get());
    QObject::connect(watcher, &QFutureWatcher<QImage>::finished, watcher,
                     [this, watcher, index, generation = m_generation] {
                         watcher->deleteLater();
                         if (generation != m_generation) {
                             return;
                         }
                         m_pending.erase(index);
                         // After it is kept, bandReady triggers a repaint, which finds the band
                         // through keptBand.
                         keep(index, watcher->result());
                         m_bandReady();
                     });
    watcher->setFuture(renderInBackground(
        [image = m_image, width = m_width, index] { return scaledBand(image, width, index); }));
}

QImage ScaledImageTiles::scaledBand(const QImage& image, int width, int index) {
    // The source rows under the band, whole rows on both ends; they start less than one device row early,
    // so the band is cut from the top of their scaled copy.
    const double rowsPerDevice = static_cast<double>(image.width()) / width;
    const int scaledHeight = std::max(static_cast<int>(std::lround(image.height() / rowsPerDevice)), 1);
    // Rows this band holds, between 1 and bandHeight: with 2400 scaled rows, band 9 holds 96.
    const int bandRows = std::clamp(scaledHeight - index * bandHeight, 1, bandHeight);
    // top and bottom bound the source rows under the band: for band 9 at 2.5 rows per device row,
    // floor(2304·2.5) = 5760 and ceil(2400·2.5) = 6000, clamped to the image height.
    const int top =
        std::min(static_cast<int>(std::floor(index * bandHeight * rowsPerDevice)), image.height() - 1);
    const int bottom =
        std::clamp(static_cast<int>(std::ceil((index * bandHeight + bandRows) * rowsPerDevice)), top + 1,
                   image.height());
    // A view of those rows, not a copy.
    const QImage source(image.constScanLine(top), image.width(), bottom - top,
                        static_cast<qsizetype>(image.bytesPerLine()), image.format());
    // Those 240 source rows scale to 96 rows; when top was rounded down the result runs longer and
    // is trimmed at the bottom.
    const int sourceRowsScaled = std::max(static_cast<int>(std::lround((bottom - top) / rowsPerDevice)), 1);
    QImage scaled = source.scaled(width, sourceRowsScaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.height() > bandRows) {
        scaled = scaled.copy(0, 0, width, bandRows);
    }
    return scaled;
}

} // namespace Ferrowind
