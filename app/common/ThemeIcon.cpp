/*
 * Looks icons up in the freedesktop theme by a list of names, first making sure, once per process,
 * that a theme and an Adwaita fallback are set. It can fall back to the Qt style's icon, or
 * recolour the result into a glyph of one colour.
 */
#include "ThemeIcon.h"

#include <QApplication>
#include <QPainter>

namespace Ferrowind {

namespace {

/// Without a desktop environment Qt looks only in hicolor, which holds no action icons.
void chooseThemeOnce() {
    // The lambda runs only on the first call; a theme name already set is kept, and the fallback
    // is replaced only when it is empty or hicolor.
    static const bool chosen = [] {
        if (QIcon::themeName().isEmpty()) {
            QIcon::setThemeName(QStringLiteral("hicolor"));
        }
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor")) {
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        }
        return true;
    }();
    Q_UNUSED(chosen);
}

} // namespace

QIcon themeIcon(const QStringList& names) {
    chooseThemeOnce();
    for (const QString& name : names) {
        if (name.isEmpty()) {
            continue;
        }
        for (const QString& candidate : {name, name + QStringLiteral("-symbolic")}) {
            if (QIcon::hasThemeIcon(candidate)) {
                return QIcon::fromTheme(candidate);
            }
        }
    }
    return {};
}

QIcon themeIcon(std::initializer_list<const char*> names, QStyle::StandardPixmap fallback) {
    QStringList list;
    for (const char* name : names) {
        list.append(QString::fromLatin1(name));
    }
    const QIcon icon = themeIcon(list);
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

QIcon glyphIcon(std::initializer_list<const char*> names, QStyle::StandardPixmap fallback,
                const QColor& colour, int side) {
    QIcon glyph;
    for (const double ratio : {1.0, 2.0}) {
        // The lookup is repeated for each ratio, and a fallback style icon is recoloured just like
        // a themed one.
        QPixmap pixmap = themeIcon(names, fallback).pixmap(QSize(side, side), ratio);
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(pixmap.size())), colour);
        painter.end();
        glyph.addPixmap(pixmap);
    }
    return glyph;
}

} // namespace Ferrowind
