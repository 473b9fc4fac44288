#pragma once

#include <QImage>
#include <QRect>

#include <functional>
#include <list>
#include <memory>
#include <set>
#include <utility>

class QObject;
class QPainter;

namespace Ferrowind {

/// Paints a large image at any width without scaling all of it: the image is cut into bands of rows that
/// are scaled when first drawn and kept while they are likely to be drawn again. A paint costs what the
/// newly exposed bands cost, never the whole image.
///
/// Given `bandReady`, bands are scaled in the background: until one is ready its rows are drawn sampled
/// without smoothing, and `bandReady` asks for another paint. The main thread then never waits for the
/// smooth scaling, which Qt spreads over a thread pool that long renders may keep busy. Without it, bands
/// are scaled as they are painted.
class ScaledImageTiles {
public:
    explicit ScaledImageTiles(std::function<void()> bandReady = {});
    ~ScaledImageTiles();

    /// Rows of a band in the scaled image, in device pixels.
    static constexpr int bandHeight = 256;
    /// Scaled bands kept; enough for a few screens of a tall view.
    static constexpr std::size_t keptBands = 24;

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    /// Draws the part of the image that falls in `exposed` (in the painter's logical coordinates) of the
    /// image shown in `target`, which is `deviceWidth` device pixels wide.
    void paint(QPainter& painter, const QRectF& target, const QRectF& exposed, double devicePixelRatio);

    std::size_t keptBandCount() const { return m_bands.size(); }

private:
    /// Band `index` (counted from the top) of `image` scaled to `width` device pixels.
    static QImage scaledBand(const QImage& image, int width, int index);
    /// The stand-in for a band until it is scaled: `rows` rows `width` wide sampled without smoothing from
    /// the image's rows starting at `top`.
    QImage sampledBand(int width, int rows, double top, double rowsPerDevice) const;
    /// The kept band `index`, made the most recently used; null when it is not kept.
    const QImage* keptBand(int index);
    const QImage& keep(int index, QImage band);
    /// Starts scaling band `index` in the background unless it is already under way.
    void requestBand(int index);
    /// Forgets the kept bands and the ones under way, as the image or the width changed.
    void dropBands();

    std::function<void()> m_bandReady;
    /// Owns the watchers of bands under way, so that none reports to tiles that are gone.
    std::unique_ptr<QObject> m_receiver;
    QImage m_image;
    int m_width = 0;
    /// Most recently used first.
    std::list<std::pair<int, QImage>> m_bands;
    std::set<int> m_pending;
    /// Counts image and width changes; a band scaled for an older one is dropped.
    quint64 m_generation = 0;
};

} // namespace Ferrowind
