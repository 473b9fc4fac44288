/*
 * Declares the logging category for output messages; only info and above show by default.
 */
#include "OutputLogging.h"

namespace Ferrowind {

Q_LOGGING_CATEGORY(lcOutput, "ferrowind.output", QtInfoMsg)

} // namespace Ferrowind
