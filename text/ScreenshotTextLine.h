#pragma once

#include <common/Expected.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace Ferrowind::ScreenshotText {

/// One recognised line. `bounds` are pixels of the recognised image (origin top-left, y down), or, for a
/// stored correction, of the part's source space. Fresh lines have a confidence and neither `originalValue`
/// nor `sourceRegions`; `originalValue` is set only on a corrected line and never equals `value`.
struct Line {
    QString value;
    QRectF bounds;
    std::optional<float> confidence;
    std::optional<QString> originalValue;
    /// The source-space pieces that make up `bounds` when a stored correction is split by cuts.
    std::optional<std::vector<QRectF>> sourceRegions;

    /// This line and `other` joined by one space: the union of the bounds and the lower confidence.
    Line appending(const Line& other) const;

    /// The line with `text` as its value: newlines become spaces and the ends are trimmed of horizontal
    /// whitespace. Remembers the text as recognised in `originalValue`, unless `text` restores it.
    Line replacingText(const QString& text) const;

    /// {"value", "bounds": [[x, y], [w, h]], "confidence"?, "originalValue"?, "sourceRegions"?}
    QJsonObject toJson() const;
    /// Requires "value" and "bounds"; absent or null optional keys are absent; other keys are ignored. A
    /// value of the wrong type, a malformed rectangle or a number that is not finite is a failure,
    /// described for diagnostics.
    static Expected<Line, QString> fromJson(const QJsonValue& json);

    bool operator==(const Line&) const = default;
};

/// Below this confidence a line is worth a second look.
constexpr float reviewConfidence = 0.62f;

/// A line the recognizer was unsure of and nobody has corrected yet.
bool isFlaggedForReview(const Line& line);

} // namespace Ferrowind::ScreenshotText
