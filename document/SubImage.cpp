#include "SubImage.h"

#include <QColorSpace>

namespace Ferrowind {

QImage subImage(const QImage& image, const QRect& rect) {
    // Pixels packed in whole bytes without a colour table can be addressed in place; anything else is copied.
    if (image.depth() % 8 != 0 || image.colorCount() > 0) {
        return image.copy(rect);
    }
    // The view keeps its own reference to the original's pixels, released when the view's data goes.
    auto* owner = new QImage(image);
    const uchar* first = owner->constBits() + qsizetype(rect.y()) * owner->bytesPerLine() +
                         qsizetype(rect.x()) * (owner->depth() / 8);
    QImage view(
        first, rect.width(), rect.height(), owner->bytesPerLine(), owner->format(),
        [](void* info) { delete static_cast<QImage*>(info); }, owner);
    view.setColorSpace(image.colorSpace());
    view.setDotsPerMeterX(image.dotsPerMeterX());
    view.setDotsPerMeterY(image.dotsPerMeterY());
    return view;
}

} // namespace Ferrowind
