#pragma once

#include "DecodeFailure.h"
#include "ScreenshotEdit.h"

#include <common/Expected.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <vector>

namespace Ferrowind {

/// The stored JSON form of edits, annotations and cuts. A tagged union is an object with one key, its case
/// name, holding the payload by label ("_0" for an unlabelled one); optionals that are absent are left out.
QJsonObject toJson(const ScreenshotEdit& edit);
QJsonObject toJson(const ScreenshotAnnotation& annotation);
QJsonObject toJson(const ScreenshotCut& cut);
QJsonArray toJson(const std::vector<ScreenshotEdit>& edits);

/// Reading fails on anything that is not exactly that form: a missing key, a wrong type, a number that is
/// not finite or absurdly large, an unknown case or word. Unknown extra keys are ignored.
Expected<ScreenshotEdit, DecodeFailure> screenshotEditFromJson(const QJsonValue& value);
Expected<ScreenshotAnnotation, DecodeFailure> screenshotAnnotationFromJson(const QJsonValue& value);
Expected<ScreenshotCut, DecodeFailure> screenshotCutFromJson(const QJsonValue& value);
/// A list of edits; one bad edit fails the whole list.
Expected<std::vector<ScreenshotEdit>, DecodeFailure> screenshotEditsFromJson(const QJsonValue& value);

} // namespace Ferrowind
