#pragma once

#include <QLoggingCategory>

namespace Ferrowind {

/// The controller's story of a capture: phases, progress, Auto-scroll, and every alert a user is shown.
/// Its debug messages show with QT_LOGGING_RULES="ferrowind.controller.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcController)

} // namespace Ferrowind
