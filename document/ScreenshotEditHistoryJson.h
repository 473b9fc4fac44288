#pragma once

#include "DecodeFailure.h"
#include "ScreenshotEditHistory.h"

#include <common/Expected.h>

#include <QJsonObject>
#include <QJsonValue>

namespace Ferrowind {

/// Edits by part as stored: an object whose keys are the part indexes in decimal ("0", "1", …), each
/// holding the part's array of edits.
QJsonObject toJson(const PartEdits& partEdits);
/// {"undoStack": [state, …], "redoStack": [state, …]}, each state in the form above.
QJsonObject toJson(const ScreenshotEditHistory& history);

/// Reading fails on a key that is not a part index in decimal digits, on two keys naming the same part
/// ("1" and "01") and on any edit that does not read. A part stored with an empty list has no edits, so
/// its key is left out.
Expected<PartEdits, DecodeFailure> partEditsFromJson(const QJsonValue& value);
Expected<ScreenshotEditHistory, DecodeFailure> screenshotEditHistoryFromJson(const QJsonValue& value);

} // namespace Ferrowind
