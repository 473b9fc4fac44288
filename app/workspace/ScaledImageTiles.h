#pragma once

#include <QImage>
#include <QRect>

#include <list>
#include <utility>

class QPainter;

namespace Ferrowind {

/// Paints a large image at any width without scaling all of it: the image is cut into bands of rows that
/// are scaled when first drawn and kept while they are likely to be drawn again. A paint costs what the
/// newly exposed bands cost, never the whole image.
class ScaledImageTiles {
public:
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
    /// A band of the image scaled to `width` device pixels; `index` counts bands from the top.
    const QImage& band(int width, int index);

    QImage m_image;
    int m_width = 0;
    /// Most recently used first.
    std::list<std::pair<int, QImage>> m_bands;
};

} // namespace Ferrowind
