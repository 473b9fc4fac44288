/*
 * Collects the notes of numbered step badges that stay visible in a part's output. stepNotes
 * builds the part's layout from its edits and maps every redaction and mask into output space. It
 * then finds each step's centre with keptPoint and tests its badge square against those areas.
 * Only steps with a kept centre, a non-blank note and an uncovered badge give a note, and the
 * result is stably sorted by number.
 */
#include "ScreenshotStepNote.h"

#include "PixelGeometry.h"
#include "ScreenshotDocument.h"

#include <algorithm>

namespace Ferrowind {

namespace {

const ScreenshotAnnotation* stepAnnotationOf(const ScreenshotEdit& edit) {
    const auto* annotation = std::get_if<ScreenshotEdit::Annotation>(&edit.value);
    if (!annotation ||
        !std::holds_alternative<ScreenshotAnnotation::Step>(annotation->annotation.kind.value)) {
        return nullptr;
    }
    return &annotation->annotation;
}

std::optional<QRectF> redactedRect(const ScreenshotEdit& edit) {
    // Both a Mask edit and a Redact annotation hide pixels, so both count as redactions.
    if (const auto* mask = std::get_if<ScreenshotEdit::Mask>(&edit.value)) {
        return mask->rect;
    }
    const auto* annotation = std::get_if<ScreenshotEdit::Annotation>(&edit.value);
    const auto* redact =
        annotation ? std::get_if<ScreenshotAnnotation::Redact>(&annotation->annotation.kind.value) : nullptr;
    return redact ? std::optional<QRectF>(redact->rect) : std::nullopt;
}

/// Every redaction and legacy mask of the list, in output space.
std::vector<QRectF> redactionAreas(const std::vector<ScreenshotEdit>& edits, const ScreenshotLayout& layout) {
    std::vector<QRectF> areas;
    for (const ScreenshotEdit& edit : edits) {
        if (const std::optional<QRectF> rect = redactedRect(edit)) {
            // The rectangle is widened to whole pixels before mapping, so a fractional redaction
            // covers every pixel it touches. Cuts can split one redaction into several output
            // pieces.
            const std::vector<QRectF> pieces = layout.outputRects(expandedToWholePixels(*rect));
            areas.insert(areas.end(), pieces.begin(), pieces.end());
        }
    }
    return areas;
}

/// The square a badge of this style and number covers, from its nominal size: wide numbers widen it.
QRectF badgeSquare(const ScreenshotAnnotation::Step& step, QPointF centre) {
    // Example: size 32 with number 7 gives half 16. Number 123 gives max(16, 32 × 3 × 0.26 =
    // 24.96), so the badge widens for three digits.
    const double digits = QString::number(step.number).size();
    const double half = std::max(step.style.size * 0.5, step.style.size * digits * 0.26);
    return standardized(QRectF(centre - QPointF(half, half), QSizeF(2 * half, 2 * half)));
}

/// Closed on every side: a badge that only touches a redaction's edge, or one of size zero inside it,
/// counts as covered, so a note is withheld whenever its badge may be hidden.
bool touches(const QRectF& square, const QRectF& area) {
    return square.left() <= area.right() && area.left() <= square.right() && square.top() <= area.bottom() &&
           area.top() <= square.bottom();
}

} // namespace

bool holdsStepAnnotation(const std::vector<ScreenshotEdit>& edits) {
    return std::any_of(edits.begin(), edits.end(),
                       [](const ScreenshotEdit& edit) { return stepAnnotationOf(edit) != nullptr; });
}

std::vector<ScreenshotStepNote> stepNotes(const std::vector<ScreenshotEdit>& edits, QSize sourceSize,
                                          std::optional<int> partNumber) {
    // Parts without steps skip building a layout.
    if (!holdsStepAnnotation(edits)) {
        return {};
    }
    const ScreenshotLayout layout = ScreenshotDocument::layout(sourceSize, edits);
    const std::vector<QRectF> redactions = redactionAreas(edits, layout);
    std::vector<ScreenshotStepNote> notes;
    for (const ScreenshotEdit& edit : edits) {
        const ScreenshotAnnotation* annotation = stepAnnotationOf(edit);
        if (!annotation) {
            continue;
        }
        const auto& step = std::get<ScreenshotAnnotation::Step>(annotation->kind.value);
        // keptPoint, not projectedPoint: a centre in a cut or cropped band has no output position,
        // so its note is dropped.
        const std::optional<QPointF> centre = layout.keptPoint(step.at);
        // The blank test uses the trimmed note, but the untrimmed stored text is what gets
        // published.
        if (!centre || step.note.trimmed().isEmpty()) {
            continue;
        }
        const QRectF square = badgeSquare(step, *centre);
        const bool hidden = std::any_of(redactions.begin(), redactions.end(),
                                        [&](const QRectF& area) { return touches(square, area); });
        if (!hidden) {
            notes.push_back({step.number, step.note, partNumber});
        }
    }
    // Stable, so equal numbers keep list order.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const ScreenshotStepNote& left, const ScreenshotStepNote& right) {
                         return left.number < right.number;
                     });
    return notes;
}

} // namespace Ferrowind
