/*
 * Lays out a screenshot in a scroll area, with a minimap column at its right when needed, and
 * keeps the two in step. A page widget sized by relayout holds an ImageView that paints through
 * ScaledImageTiles; when a background band finishes, the tiles ask that view to update. relayout
 * gets the image frame from CanvasGeometry, resizes the page and the view, places the minimap, and
 * refreshes the minimap's visible rectangle. That rectangle also follows every scroll bar change.
 * navigate and reveal turn unit points and image rectangles into scroll bar values.
 */
#include "ScreenshotCanvas.h"
#include "CanvasGeometry.h"
#include "ScreenshotMinimap.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

/// Draws the visible bands of the image; everything else about the image is the canvas' business.
class ImageView final : public QWidget {
public:
    // The view covers its whole area when it paints, so Qt does not clear it first.
    ImageView(ScaledImageTiles& tiles, QWidget* parent) : QWidget(parent), m_tiles(tiles) {
        setAccessibleName(QStringLiteral("Screenshot"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // The whole view is the target and only the dirty rectangle is exposed, so a paint draws only
    // the bands inside that rectangle.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_tiles.paint(painter, QRectF(rect()), QRectF(event->rect()), devicePixelRatioF());
    }

    // Overlay layers are child widgets, and every widget child is stretched to cover the view.
    void resizeEvent(QResizeEvent*) override {
        for (QObject* child : children()) {
            if (auto* layer = qobject_cast<QWidget*>(child)) {
                layer->setGeometry(rect());
            }
        }
    }

private:
    ScaledImageTiles& m_tiles;
};

} // namespace

// The band callback repaints only the image view; it fires only after a background band finishes,
// when every member is constructed.
ScreenshotCanvas::ScreenshotCanvas(QWidget* parent)
    : QWidget(parent), m_tiles([this] { m_imageView->update(); }), m_scrollArea(new QScrollArea(this)),
      m_page(new QWidget), m_imageView(new ImageView(m_tiles, m_page)),
      m_minimap(new ScreenshotMinimap(this)) {
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidget(m_page);
    // The page keeps the size relayout gives it, and that size sets the scroll ranges.
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_page->setAutoFillBackground(false);
    m_page->installEventFilter(this);
    for (QScrollBar* bar : {m_scrollArea->horizontalScrollBar(), m_scrollArea->verticalScrollBar()}) {
        // Range changes come from page resizes, value changes from scrolling; both move the
        // minimap's visible rectangle.
        connect(bar, &QScrollBar::valueChanged, this, &ScreenshotCanvas::trackViewport);
        connect(bar, &QScrollBar::rangeChanged, this, &ScreenshotCanvas::trackViewport);
    }
    connect(m_minimap, &ScreenshotMinimap::navigate, this, &ScreenshotCanvas::navigate);
    m_minimap->hide();
}

void ScreenshotCanvas::setImage(const QImage& image) {
    // The size is compared before setImage replaces the image: an equal size needs only a repaint,
    // while a new size changes the frame.
    const bool sameSize = image.size() == m_tiles.image().size();
    m_tiles.setImage(image);
    m_minimap->setImage(image);
    if (sameSize) {
        m_imageView->update();
    } else {
        relayout();
    }
}

void ScreenshotCanvas::setActualSize(bool actualSize) {
    if (actualSize == m_actualSize) {
        return;
    }
    // The centre is taken before relayout because the frame changes with the zoom.
    const QPointF centre = visibleMapRect().center();
    m_actualSize = actualSize;
    relayout();
    // The same place stays in view when the zoom changes.
    navigate(centre);
}

void ScreenshotCanvas::setMinimapAllowed(bool allowed) {
    if (allowed != m_minimapAllowed) {
        m_minimapAllowed = allowed;
        relayout();
    }
}

bool ScreenshotCanvas::minimapShown() const {
    return !m_minimap->isHidden();
}

void ScreenshotCanvas::resizeEvent(QResizeEvent*) {
    relayout();
}

bool ScreenshotCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page && event->type() == QEvent::Paint) {
        // The page behind the image is the canvas' background.
        QPainter painter(m_page);
        painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), palette().color(QPalette::Window));
        // Returning true keeps the page from painting itself after the fill.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ScreenshotCanvas::relayout() {
    const QSize pixels = m_tiles.image().size();
    const double scale = devicePixelRatioF();
    const QSizeF size = QSizeF(this->size());
    // The minimap appears only for a non-empty image and only when CanvasGeometry asks for it.
    const bool showMap = !pixels.isEmpty() &&
                         CanvasGeometry::shouldShowMap(pixels, scale, m_actualSize, m_minimapAllowed, size);
    // Width left for the scroll area once the minimap column is taken, never below 1.
    const double width = std::max(size.width() - (showMap ? CanvasGeometry::minimapColumn : 0), 1.0);
    m_scrollArea->setGeometry(0, 0, static_cast<int>(width), height());
    double viewWidth = width;
    m_frame =
        pixels.isEmpty() ? QRectF() : CanvasGeometry::imageFrame(pixels, scale, m_actualSize, viewWidth);
    // A vertical scroll bar takes its width from the view: fit the image beside it, not under it.
    if (m_frame.bottom() + CanvasGeometry::margin > size.height()) {
        viewWidth = std::max(
            width - m_scrollArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollArea),
            1.0);
        m_frame = CanvasGeometry::imageFrame(pixels, scale, m_actualSize, viewWidth);
    }

    const QRect frame = m_frame.toAlignedRect();
    const int margin = static_cast<int>(CanvasGeometry::margin);
    // The page is at least as wide as the view and grows to the frame plus a margin on the right
    // and bottom.
    m_page->resize(std::max(static_cast<int>(viewWidth), frame.right() + 1 + margin),
                   frame.bottom() + 1 + margin);
    m_imageView->setGeometry(m_frame.toRect());
    m_imageView->setVisible(!pixels.isEmpty());

    m_minimap->setVisible(showMap);
    if (showMap) {
        // The minimap's height is capped at the canvas height minus a margin above and below.
        m_minimap->setMaxHeight(std::max(size.height() - 2 * CanvasGeometry::margin, 1.0));
        const QSize hint = m_minimap->sizeHint();
        // Centres the minimap in its column: x = width + (column − hint width) / 2.
        m_minimap->setGeometry(static_cast<int>(width + (CanvasGeometry::minimapColumn - hint.width()) / 2),
                               margin, hint.width(), hint.height());
    }
    // Scroll ranges may have changed, so the minimap rectangle is refreshed.
    trackViewport();
}

QRectF ScreenshotCanvas::visibleMapRect() const {
    // The visible area in page coordinates, from the scroll offset and the viewport size.
    const QRectF visible(QPointF(scrollOffset()), QSizeF(m_scrollArea->viewport()->size()));
    return CanvasGeometry::normalizedViewport(visible, m_frame);
}

QPoint ScreenshotCanvas::scrollOffset() const {
    return {m_scrollArea->horizontalScrollBar()->value(), m_scrollArea->verticalScrollBar()->value()};
}

void ScreenshotCanvas::trackViewport() {
    if (minimapShown()) {
        m_minimap->setVisibleRect(visibleMapRect());
    }
}

void ScreenshotCanvas::navigate(QPointF point) {
    const QPointF offset =
        CanvasGeometry::navigationOffset(point, m_frame, QSizeF(m_scrollArea->viewport()->size()));
    // Scroll bars take whole points, so the offset is rounded.
    m_scrollArea->horizontalScrollBar()->setValue(static_cast<int>(std::lround(offset.x())));
    m_scrollArea->verticalScrollBar()->setValue(static_cast<int>(std::lround(offset.y())));
}

void ScreenshotCanvas::reveal(const std::optional<QRectF>& bounds) {
    // Each call bumps the counter, so a newer reveal makes every earlier scheduled one return
    // early.
    const int generation = ++m_revealGeneration;
    // Once the new layout is in place.
    QTimer::singleShot(0, this, [this, bounds, generation] {
        // Gives up when superseded, when there are no bounds to reveal, or when there is no image.
        if (generation != m_revealGeneration || !bounds || m_tiles.image().isNull()) {
            return;
        }
        navigate(CanvasGeometry::revealPoint(*bounds, m_tiles.image().size()));
    });
}

} // namespace Ferrowind
