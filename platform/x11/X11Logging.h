#pragma once

#include <QLoggingCategory>

namespace Ferrowind {

/// The X11 backend: the display opened, extensions found, streams started and ended.
/// Debug messages show with QT_LOGGING_RULES="ferrowind.x11.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcX11)

} // namespace Ferrowind
