#pragma once

#include <QIcon>
#include <QString>

namespace Ferrowind {

/// The icon of a symbol name ("viewfinder", "record.circle.fill", …): the desktop theme's icon of the same
/// meaning, else one of our own, else none.
QIcon symbolIcon(const QString& symbol);

/// The application's own icon.
QIcon applicationIcon();

} // namespace Ferrowind
