/*
 * Defines the portal category, which shows info messages and above by default.
 */
#include "PortalLogging.h"

namespace Ferrowind {

Q_LOGGING_CATEGORY(lcPortal, "ferrowind.portal", QtInfoMsg)

} // namespace Ferrowind
