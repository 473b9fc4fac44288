#pragma once

#include <QLoggingCategory>

namespace Ferrowind {

/// The Wayland backend: portal requests and their answers, PipeWire streams started and ended.
/// Debug messages show with QT_LOGGING_RULES="ferrowind.portal.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcPortal)

} // namespace Ferrowind
