/*
 * Defines the controller's logging category, with debug messages off by default.
 */
#include "ControllerLogging.h"

namespace Ferrowind {

Q_LOGGING_CATEGORY(lcController, "ferrowind.controller", QtInfoMsg)

} // namespace Ferrowind
