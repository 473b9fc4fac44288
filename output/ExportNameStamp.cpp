/*
 * Builds export names from the UTC time, with hyphens for colons, and the first eight UUID
 * characters in upper case.
 */
#include "ExportNameStamp.h"

namespace Ferrowind {

QString exportNameStamp(const QDateTime& now, const QUuid& unique) {
    const QString time = now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")) + QLatin1Char('Z');
    const QString prefix = unique.toString(QUuid::WithoutBraces).left(8).toUpper();
    return QStringLiteral("Ferrowind %1 %2").arg(time, prefix);
}

} // namespace Ferrowind
