#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace Ferrowind {

/// The desktop's clipboard, as the controller uses it.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    /// Replaces the clipboard's contents with one image: its PNG data (as image/png) and the image itself
    /// for programs that take images in other forms. False when the clipboard refused it.
    virtual bool setImage(const QByteArray& png, const QImage& image) = 0;
    /// Replaces the clipboard's contents with plain text. False when the clipboard refused it.
    virtual bool setText(const QString& text) = 0;
};

} // namespace Ferrowind
