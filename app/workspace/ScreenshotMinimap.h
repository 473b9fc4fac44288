#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

#include <optional>

namespace Ferrowind {

/// A small copy of the whole screenshot beside the canvas with a marker of the visible area: clicking or
/// dragging moves the view there, the arrow keys move it by three quarters of a screenful.
class ScreenshotMinimap final : public QWidget {
    Q_OBJECT

public:
    explicit ScreenshotMinimap(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void setMaxHeight(double maxHeight);
    /// The visible part of the image, in unit coordinates.
    void setVisibleRect(const QRectF& visible);
    const QRectF& visibleRect() const { return m_visible; }
    /// The map's own size, without its margin.
    QSizeF mapSize() const;

    QSize sizeHint() const override;

signals:
    /// The user asks to centre this unit point of the image.
    void navigate(QPointF point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dragTo(QPointF position);
    QRectF mapRect() const;
    void reduceImage();

    QImage m_image;
    QImage m_reduced;
    qint64 m_reducedFrom = 0;
    QFutureWatcher<QImage> m_reduction;
    double m_maxHeight = 1;
    QRectF m_visible{0, 0, 1, 1};
    std::optional<QPointF> m_dragOffset;
};

} // namespace Ferrowind
