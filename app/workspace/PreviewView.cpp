#include "PreviewView.h"

#include <QPainter>

namespace Ferrowind {

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PreviewView::setImage(const QImage& image) {
    m_image = image;
    update();
}

void PreviewView::paintEvent(QPaintEvent*) {
    if (m_image.isNull()) {
        return;
    }
    // Image pixels are shown as device pixels: a scale-2 capture is not doubled on a scale-2 screen.
    const QSizeF imageSize = QSizeF(m_image.size()) / devicePixelRatioF();
    QSizeF shown = imageSize;
    if (shown.width() > width() || shown.height() > height()) {
        shown = imageSize.scaled(size(), Qt::KeepAspectRatio);
    }
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

} // namespace Ferrowind
