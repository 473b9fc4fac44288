/*
 * Turns the edits kept in recovery metadata into what a restored capture installs. A copy with
 * sourceCorrections is taken as it is. An older copy is converted part by part: edits become
 * editable annotations where editableAnnotation allows, and user-corrected lines are mapped from
 * output space back to source space through the layout the unconverted edits gave the part; lines
 * that do not map whole are dropped. Either way a stored history is used, else one is built from
 * the resulting edits.
 */
#include "RestoredScreenshotEdits.h"

#include <document/ScreenshotDocument.h>

#include <cmath>

namespace Ferrowind {

namespace {

double area(const QRectF& rect) {
    return rect.width() * rect.height();
}

/// A corrected line of an older copy in source space; none when part of it lies outside the kept image.
std::optional<ScreenshotText::Line> inSourceSpace(const ScreenshotText::Line& line,
                                                  const ScreenshotLayout& layout) {
    // A line survives only if its source pieces add up to its own area within 0.01. Example: a
    // 100×20 line (area 2000) split into pieces of 1200 and 800 is kept with both as
    // sourceRegions; a single piece of 1500, the rest cut away, drops it.
    const std::vector<QRectF> rects = layout.sourceRects(line.bounds);
    double total = 0;
    QRectF united;
    for (const QRectF& rect : rects) {
        total += area(rect);
        united = united.isNull() ? rect : united.united(rect);
    }
    if (rects.empty() || std::abs(total - area(line.bounds)) >= 0.01) {
        return std::nullopt;
    }
    ScreenshotText::Line moved = line;
    moved.bounds = united;
    moved.sourceRegions = rects.size() >= 2 ? std::optional(rects) : std::nullopt;
    return moved;
}

} // namespace

Expected<RestoredScreenshotEdits, CaptureError>
RestoredScreenshotEdits::from(const CapturedScreenshot& screenshot, const CaptureRecoveryMetadata& metadata) {
    RestoredScreenshotEdits restored;
    if (metadata.sourceCorrections) {
        restored.edits = metadata.edits;
        // A part whose edit list is empty is removed rather than kept as an entry.
        std::erase_if(restored.edits, [](const auto& entry) { return entry.second.empty(); });
        restored.corrections = *metadata.sourceCorrections;
        restored.history = metadata.editHistory
                               ? *metadata.editHistory
                               : ScreenshotEditHistory::forLegacyEdits(restored.edits, metadata.selectedPart);
        return restored;
    }
    for (int part = 0; part < int(screenshot.parts.size()); ++part) {
        const std::vector<ScreenshotEdit> list = editsOfPart(metadata.edits, part);
        std::vector<ScreenshotText::Line> corrected;
        if (const auto lines = metadata.correctedText.find(part); lines != metadata.correctedText.end()) {
            // Only lines with an originalValue were corrected; the others are not carried over.
            std::copy_if(lines->second.begin(), lines->second.end(), std::back_inserter(corrected),
                         [](const ScreenshotText::Line& line) { return line.originalValue.has_value(); });
        }
        // Parts with nothing to convert never read their pixel size.
        if (list.empty() && corrected.empty()) {
            continue;
        }
        // One part whose size cannot be read fails the whole restore, even when the other parts
        // were fine.
        const Expected<QSize, CaptureError> size = screenshot.parts[size_t(part)].pixelSize();
        if (!size) {
            return unexpected(size.error());
        }
        // The scale depends on the part's pixel width and sizes every annotation converted below.
        const double scale = legacyScale(size->width());
        std::vector<ScreenshotEdit> converted;
        for (const ScreenshotEdit& edit : list) {
            const std::optional<ScreenshotAnnotation> annotation = edit.editableAnnotation(scale);
            // Edits that editableAnnotation cannot turn into an annotation are kept unchanged.
            converted.push_back(annotation ? ScreenshotEdit{ScreenshotEdit::Annotation{*annotation}} : edit);
        }
        setEditsOfPart(restored.edits, part, std::move(converted));
        // The lines were placed on the part as the unconverted edits laid it out.
        const ScreenshotLayout layout = ScreenshotDocument::layout(*size, list);
        std::vector<ScreenshotText::Line> corrections;
        for (const ScreenshotText::Line& line : corrected) {
            if (std::optional<ScreenshotText::Line> moved = inSourceSpace(line, layout)) {
                corrections.push_back(std::move(*moved));
            }
        }
        if (!corrections.empty()) {
            restored.corrections.emplace(part, std::move(corrections));
        }
    }
    // For an older copy without stored history, the history is built from the converted edits, not
    // the stored ones.
    restored.history = metadata.editHistory
                           ? *metadata.editHistory
                           : ScreenshotEditHistory::forLegacyEdits(restored.edits, metadata.selectedPart);
    return restored;
}

} // namespace Ferrowind
