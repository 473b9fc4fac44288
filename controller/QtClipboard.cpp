/*
 * Puts an image or text on the Qt application clipboard by handing it a fresh QMimeData each time.
 * Success is judged by whether the clipboard then holds that very object.
 */
#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Ferrowind {

bool QtClipboard::setImage(const QByteArray& png, const QImage& image) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    data->setImageData(image);
    clipboard->setMimeData(data); // the clipboard owns the data from here on
    // Success means the clipboard now returns this exact object; anything else is reported as
    // refused.
    return clipboard->mimeData() == data;
}

bool QtClipboard::setText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data);
    return clipboard->mimeData() == data;
}

} // namespace Ferrowind
