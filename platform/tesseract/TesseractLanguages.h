#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace Ferrowind::TesseractLanguages {

/// The folder of traineddata files: TESSDATA_PREFIX when set, else the one Debian installs.
QString dataPath();

/// The Tesseract code of a BCP 47 identifier we know ("sv-SE" → "swe"); none for others.
std::optional<QString> code(const QString& identifier);

/// The identifiers whose data is installed in `dataPath`, English and Swedish first.
QStringList installed(const QString& dataPath);

/// The Tesseract language string for a request: the codes of `identifiers` joined by "+", or for an empty
/// request automatic detection: English and Swedish plus every installed language that one of the user's
/// interface languages (`userLanguages`, BCP 47) names.
std::string requestString(const QStringList& identifiers, const QStringList& installed,
                          const QStringList& userLanguages);

} // namespace Ferrowind::TesseractLanguages
