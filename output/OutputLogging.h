#pragma once

#include <QLoggingCategory>

namespace Ferrowind {

/// Files and clipboard data written, and why a write failed.
/// Debug messages show with QT_LOGGING_RULES="ferrowind.output.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcOutput)

} // namespace Ferrowind
