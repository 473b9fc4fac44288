#pragma once

#include <capture/ScrollDirection.h>
#include <common/Expected.h>
#include <document/DecodeFailure.h>
#include <document/PartEdits.h>
#include <document/ScreenshotEditHistory.h>
#include <text/ScreenshotTextLine.h>

#include <QByteArray>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace Ferrowind {

/// Lines of recognised text by 0-based part index.
using PartLines = std::map<int, std::vector<ScreenshotText::Line>>;

/// What the recovery copy keeps besides the pixels (Capture.json): which capture it is, its parts and
/// direction, the part shown, the display scale it was taken at, and the edits, undo history and text
/// corrections of every part.
struct CaptureRecoveryMetadata {
    /// The capture's identity; its originals live in a folder of this name.
    QUuid id;
    int partCount = 0;
    ScrollDirection direction = ScrollDirection::down;
    int selectedPart = 0;
    PartEdits edits;
    /// Where older versions kept corrected lines; written empty, read only from such older copies.
    PartLines correctedText;
    std::optional<ScreenshotEditHistory> editHistory;
    /// The user's corrections in source coordinates; absent only in a copy of an older version.
    std::optional<PartLines> sourceCorrections;
    /// The display's device pixels per logical unit where the capture was taken, which text recognition
    /// reads; 1 in a copy of an older version.
    double displayScale = 1;

    /// No capture has more parts; a larger count is damaged data.
    static constexpr int mostParts = 10'000;
    /// Capture.json is refused above this size before it is read.
    static constexpr qint64 largestFileBytes = qint64{64} << 20;
    /// The display scales a copy may hold; others are damaged data.
    static constexpr double smallestDisplayScale = 0.25;
    static constexpr double largestDisplayScale = 8;

    /// One JSON object without indentation holding all nine keys. When the whole would exceed
    /// `largestFileBytes`, the oldest undo steps are left out until it fits: a copy that could not be read
    /// back would keep nothing.
    QByteArray toJson() const;

    /// Reads stored data, which is trusted in nothing: every required key must be present with a value of
    /// the right type, the id must be a UUID, the part count within bounds, and every part index named by
    /// the edits, history and lines must lie below the part count. A display scale that is missing or
    /// damaged reads as 1: it only tunes text recognition, and is no reason to lose the capture.
    static Expected<CaptureRecoveryMetadata, DecodeFailure> fromJson(const QByteArray& json);

    bool operator==(const CaptureRecoveryMetadata&) const = default;
};

} // namespace Ferrowind
