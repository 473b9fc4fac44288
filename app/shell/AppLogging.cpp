/*
 * Defines lcApp; its messages from info level upward show by default.
 */
#include "AppLogging.h"

namespace Ferrowind {

Q_LOGGING_CATEGORY(lcApp, "ferrowind.app", QtInfoMsg)

} // namespace Ferrowind
