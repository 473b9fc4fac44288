#pragma once

#include "ScaledImageTiles.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace Ferrowind {

class ScreenshotMinimap;

/// The shown image in a scroll area, fitted to its width or at actual size, with a minimap beside it while
/// the image does not fit. Layers drawn over the image (the text layer, the editing canvas) are children of
/// `imageView()` and fill it.
class ScreenshotCanvas final : public QWidget {
    Q_OBJECT

public:
    explicit ScreenshotCanvas(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_tiles.image(); }
    /// One image pixel per device pixel instead of fitting the width.
    void setActualSize(bool actualSize);
    bool actualSize() const { return m_actualSize; }
    /// Whether the minimap may be shown at all.
    void setMinimapAllowed(bool allowed);
    bool minimapShown() const;

    /// Brings `bounds` (image pixels) to the middle of the view once the layout is in place.
    void reveal(const std::optional<QRectF>& bounds);
    /// Puts the unit point `point` of the image in the middle of the view where the content allows.
    void navigate(QPointF point);

    /// The widget the image is drawn in, sized to the image's frame.
    QWidget* imageView() const { return m_imageView; }
    /// The image's frame in the scrolled content, in points.
    QRectF imageFrame() const { return m_frame; }
    /// The visible part of the image, in unit coordinates.
    QRectF visibleMapRect() const;
    /// The scroll offset, in points.
    QPoint scrollOffset() const;
    ScreenshotMinimap* minimap() const { return m_minimap; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void trackViewport();

    ScaledImageTiles m_tiles;
    bool m_actualSize = false;
    bool m_minimapAllowed = true;
    QRectF m_frame;
    QScrollArea* m_scrollArea;
    QWidget* m_page;
    QWidget* m_imageView;
    ScreenshotMinimap* m_minimap;
    /// Bumped by every reveal, so that only the last one scheduled runs.
    int m_revealGeneration = 0;
};

} // namespace Ferrowind
