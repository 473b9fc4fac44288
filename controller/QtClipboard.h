#pragma once

#include <controller/Clipboard.h>

namespace Ferrowind {

/// The application's clipboard through Qt; needs a QGuiApplication.
class QtClipboard final : public Clipboard {
public:
    bool setImage(const QByteArray& png, const QImage& image) override;
    bool setText(const QString& text) override;
};

} // namespace Ferrowind
