#pragma once

#include <QLoggingCategory>

namespace Ferrowind {

/// The application: which capture backend was chosen and why, shortcuts, the single instance.
/// Debug messages show with QT_LOGGING_RULES="ferrowind.app.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcApp)

} // namespace Ferrowind
