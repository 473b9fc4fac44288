#pragma once

#include "PartEdits.h"

#include <common/Expected.h>

#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace Ferrowind {

/// One line of the step notes that follow the pages of a searchable PDF.
struct ScreenshotStepNote {
    int number = 0;
    /// The step's note exactly as stored, not trimmed.
    QString note;
    /// The 1-based part number when the capture has two or more parts.
    std::optional<int> part;

    bool operator==(const ScreenshotStepNote&) const = default;
};

/// Whether the list holds a step annotation: only such a part can have notes.
bool holdsStepAnnotation(const std::vector<ScreenshotEdit>& edits);

/// The notes of one part's steps on a source image of `sourceSize`, ordered by number (list order for equal
/// numbers). A step has none when its centre was cut or cropped away, when its note is blank or when its
/// badge touches a redaction: a hidden badge's note is never published. `partNumber` goes into each note.
std::vector<ScreenshotStepNote> stepNotes(const std::vector<ScreenshotEdit>& edits, QSize sourceSize,
                                          std::optional<int> partNumber);

/// The notes of a whole capture of `partCount` parts, part by part. `sourceSizeOf(index)` returns an
/// `Expected<QSize, E>`; it is asked only about parts holding steps, and its failure fails the whole list.
template <typename E, typename SizeReader>
Expected<std::vector<ScreenshotStepNote>, E> captureStepNotes(int partCount, const PartEdits& partEdits,
                                                              SizeReader sourceSizeOf) {
    std::vector<ScreenshotStepNote> notes;
    for (const auto& [index, edits] : partEdits) {
        if (index < 0 || index >= partCount || !holdsStepAnnotation(edits)) {
            continue;
        }
        const Expected<QSize, E> size = sourceSizeOf(index);
        if (!size) {
            return unexpected(size.error());
        }
        const std::optional<int> partNumber = partCount >= 2 ? std::optional<int>(index + 1) : std::nullopt;
        const std::vector<ScreenshotStepNote> partNotes = stepNotes(edits, *size, partNumber);
        notes.insert(notes.end(), partNotes.begin(), partNotes.end());
    }
    return notes;
}

} // namespace Ferrowind
