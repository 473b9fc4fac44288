/*
 * themeIcon looks up an icon by a list of names, from first to last, in the desktop icon theme,
 * and falls back to one of the application style's standard icons. Before the first lookup it
 * chooses a theme and a fallback theme once, for the whole process. glyphIcon takes that icon at
 * two pixel densities and repaints every opaque pixel in one colour, giving a flat glyph.
 */
#include "ThemeIcon.h"

#include <QApplication>
#include <QPainter>

namespace Ferrowind {

QIcon themeIcon(std::initializer_list<const char*> names, QStyle::StandardPixmap fallback) {
    // Without a desktop environment Qt looks only in hicolor, which holds no action icons.
    static const bool themeChosen = [] {
        // An empty theme name means no desktop environment has chosen one.
        if (QIcon::themeName().isEmpty()) {
            QIcon::setThemeName(QStringLiteral("hicolor"));
        }
        // A fallback that is empty or is hicolor itself adds nothing, so Adwaita takes its place.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor")) {
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        }
        return true;
    }();
    // The flag exists only to run the lambda once; its value is never read.
    Q_UNUSED(themeChosen);
    for (const char* name : names) {
        const QString themeName = QString::fromLatin1(name);
        if (QIcon::hasThemeIcon(themeName)) {
            return QIcon::fromTheme(themeName);
        }
    }
    return QApplication::style()->standardIcon(fallback);
}

} // namespace Ferrowind

namespace Ferrowind {

QIcon glyphIcon(std::initializer_list<const char*> names, QStyle::StandardPixmap fallback,
                const QColor& colour, int side) {
    QIcon glyph;
    // The 1x and 2x pixmaps let the icon pick a sharp version on normal and high-density screens.
    for (const double ratio : {1.0, 2.0}) {
        QPixmap pixmap = themeIcon(names, fallback).pixmap(QSize(side, side), ratio);
        QPainter painter(&pixmap);
        // SourceIn keeps the icon's alpha and replaces its colours, so the shape survives while
        // every pixel takes on the given colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(pixmap.size())), colour);
        painter.end();
        glyph.addPixmap(pixmap);
    }
    return glyph;
}

} // namespace Ferrowind
