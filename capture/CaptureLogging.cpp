/*
 * Defines the capture logging category, showing info messages and above by default.
 */
#include "CaptureLogging.h"

namespace Ferrowind {

Q_LOGGING_CATEGORY(lcCapture, "ferrowind.capture", QtInfoMsg)

} // namespace Ferrowind
