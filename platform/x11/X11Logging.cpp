/*
 * Defines the backend's logging category, showing info and above by default.
 */
#include "X11Logging.h"

namespace Ferrowind {

Q_LOGGING_CATEGORY(lcX11, "ferrowind.x11", QtInfoMsg)

} // namespace Ferrowind
