#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace Ferrowind {

/// A name for an exported folder or file that sorts by time and never repeats:
/// "Ferrowind 2025-03-04T10-22-33Z 1F3A9C2B" (UTC, colons replaced, the start of a fresh UUID).
QString exportNameStamp(const QDateTime& now = QDateTime::currentDateTimeUtc(),
                        const QUuid& unique = QUuid::createUuid());

} // namespace Ferrowind
