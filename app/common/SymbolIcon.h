#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace Ferrowind {

/// The icon of a symbol name ("viewfinder", "record.circle.fill", …): the desktop theme's icon of the same
/// meaning, else one of our own, else none.
QIcon symbolIcon(const QString& symbol);

/// The symbol drawn in one colour at `side` points, sharp at the usual display scales: the theme's
/// symbolic icons are drawn for light backgrounds only.
QIcon symbolGlyph(const QString& symbol, const QColor& colour, int side);
/// The application's own icon.
QIcon applicationIcon();

} // namespace Ferrowind
