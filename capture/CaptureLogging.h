#pragma once

#include <QLoggingCategory>

namespace Ferrowind {

/// The capture's story below the controller: frames refused, parts written, streams ended.
/// Debug messages show with QT_LOGGING_RULES="ferrowind.capture.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcCapture)

} // namespace Ferrowind
