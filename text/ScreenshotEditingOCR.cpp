/*
 * Recognises a part's text in output space and reconciles it with redactions and corrections kept
 * in source space, mapping through the layout's outputRects and sourceRects. The constructor
 * collects redaction rectangles once. lines renders the document (without redactions when there
 * are any) and runs ScreenshotText::lines. applyingCorrections then hides every line touching a
 * mapped mask, swaps in the corrections that can be placed intact and restores reading order.
 * anchoring goes the other way, turning an output line into a source-space correction, and
 * suggestedMasks turns chosen lines into source rectangles to redact. Size and area comparisons
 * share one 0.01 tolerance.
 */
#include "ScreenshotEditingOCR.h"
#include "PixelCrop.h"

#include <algorithm>
#include <cmath>

namespace Ferrowind {

using ScreenshotText::Line;

namespace {

/// Sizes and areas closer than this are equal: layout mapping adds and subtracts offsets in floating point.
constexpr double tolerance = 0.01;

// Only two kinds of edit count as redactions, a Mask edit and an annotation of kind Redact; every
// other edit yields none.
std::optional<QRectF> redactionOf(const ScreenshotEdit& edit) {
    if (const auto* mask = std::get_if<ScreenshotEdit::Mask>(&edit.value)) {
        return mask->rect;
    }
    if (const auto* annotation = std::get_if<ScreenshotEdit::Annotation>(&edit.value)) {
        if (const auto* redact =
                std::get_if<ScreenshotAnnotation::Redact>(&annotation->annotation.kind.value)) {
            return redact->rect;
        }
    }
    return std::nullopt;
}

bool intersectsAny(const QRectF& rect, const std::vector<QRectF>& others) {
    return std::any_of(others.begin(), others.end(),
                       [&](const QRectF& other) { return other.intersects(rect); });
}

double area(const QRectF& rect) {
    return rect.width() * rect.height();
}

double totalArea(const std::vector<QRectF>& rects) {
    double total = 0;
    for (const QRectF& rect : rects) {
        total += area(rect);
    }
    return total;
}

// Reads front() first, so the list must not be empty; both callers return early on an empty list.
QRectF unionOf(const std::vector<QRectF>& rects) {
    QRectF united = rects.front();
    for (const QRectF& rect : rects) {
        united = united.united(rect);
    }
    return united;
}

/// The one output rectangle of a source rectangle that is neither cut nor clipped.
std::optional<QRectF> intactRect(const std::vector<QRectF>& outputs, const QRectF& source) {
    // A region passes only when the layout maps it to one rectangle of the same size; a region
    // split by a cut yields several pieces and one clipped by a crop a smaller one, and both give
    // none.
    if (outputs.size() != 1 || std::abs(outputs.front().width() - source.width()) >= tolerance ||
        std::abs(outputs.front().height() - source.height()) >= tolerance) {
        return std::nullopt;
    }
    return outputs.front();
}

/// The union of rectangles that tile it without gaps or overlaps.
std::optional<QRectF> continuousBounds(const std::vector<QRectF>& rects) {
    if (rects.empty()) {
        return std::nullopt;
    }
    const QRectF united = unionOf(rects);
    // Equal summed and united areas mean the pieces neither overlap nor leave gaps: two 10×5 boxes
    // stacked at y 0 and 5 give 100 against 100, but at y 0 and 7 the union is 10×12, 120 against
    // 100, so none.
    if (std::abs(totalArea(rects) - area(united)) >= tolerance) {
        return std::nullopt;
    }
    return united;
}

/// Overlapping by more than 60% of the smaller extent in both directions: the same line.
bool correctsLine(const QRectF& correction, const QRectF& line) {
    if (!correction.intersects(line)) {
        return false;
    }
    const QRectF overlap = correction.intersected(line);
    // Example: a 100×20 correction over a 120×20 line, overlapping 70×15: 70 > 60 and 15 > 12, so
    // the line counts as corrected.
    return overlap.width() > 0.6 * std::min(correction.width(), line.width()) &&
           overlap.height() > 0.6 * std::min(correction.height(), line.height());
}

/// Reading order: left to right within a text row (boxes overlapping by 60% of the smaller height), else by
/// vertical centre.
bool readsBefore(const Line& a, const Line& b) {
    const double overlapHeight =
        a.bounds.intersects(b.bounds) ? a.bounds.intersected(b.bounds).height() : 0.0;
    // Boxes that barely overlap vertically fall through to centre order, so a slightly lower box
    // on the left still reads after a higher one on the right.
    if (overlapHeight >= 0.6 * std::min(a.bounds.height(), b.bounds.height())) {
        return a.bounds.left() < b.bounds.left();
    }
    return a.bounds.center().y() < b.bounds.center().y();
}

/// A stable insertion sort. The reading-order comparison is not transitive for every arrangement of boxes,
/// which std::stable_sort does not allow; insertion gives a well-defined order for any comparison.
void sortIntoReadingOrder(std::vector<Line>& lines) {
    // Each line moves left past the earlier lines it reads before and stops at the first it does
    // not; rotate shifts the skipped lines right by one, so lines that compare equal keep their
    // order.
    for (size_t index = 1; index < lines.size(); ++index) {
        size_t position = index;
        while (position > 0 && readsBefore(lines[index], lines[position - 1])) {
            --position;
        }
        std::rotate(lines.begin() + std::ptrdiff_t(position), lines.begin() + std::ptrdiff_t(index),
                    lines.begin() + std::ptrdiff_t(index) + 1);
    }
}

ScreenshotDocument withoutRedactions(const ScreenshotDocument& document) {
    // Keeps the original image and every edit except redactions, in their order, so crops and
    // other edits still shape the rendering.
    ScreenshotDocument unmasked{document.original, {}};
    std::copy_if(document.edits.begin(), document.edits.end(), std::back_inserter(unmasked.edits),
                 [](const ScreenshotEdit& edit) { return !redactionOf(edit); });
    return unmasked;
}

} // namespace

ScreenshotEditingOCR::ScreenshotEditingOCR(ScreenshotLayout layout, const std::vector<ScreenshotEdit>& edits,
                                           std::vector<Line> corrections)
    : m_layout(std::move(layout)), m_corrections(std::move(corrections)) {
    for (const ScreenshotEdit& edit : edits) {
        if (const std::optional<QRectF> rect = redactionOf(edit)) {
            // Widened to whole pixels, so a line touching a partly covered pixel still counts as
            // under the mask.
            m_masks.push_back(QRectF(PixelCrop::integral(*rect)));
        }
    }
}

ScreenshotText::LinesResult ScreenshotEditingOCR::lines(const ScreenshotDocument& document,
                                                        const std::optional<QImage>& rendered,
                                                        const QStringList& languages,
                                                        const TextRecognitionContext& context) const {
    std::optional<QImage> image;
    // With no redaction to leave out, the caller's rendering already shows what is read, and no
    // second render is needed.
    if (m_masks.empty() && rendered) {
        image = *rendered;
    } else {
        // With redactions the shown image is no use: its black boxes would leave the covered line's visible
        // half to be read as a line of its own.
        Expected<QImage, RenderFailure> rendering =
            m_masks.empty() ? document.render() : withoutRedactions(document).render();
        if (!rendering) {
            return unexpected(TextRecognitionFailure::capture(CaptureFailure::exportFailed()));
        }
        image = std::move(*rendering);
        // The display scale the capture was taken at, which the recognizer reads.
        image->setDevicePixelRatio(rendered ? rendered->devicePixelRatio()
                                            : document.original.devicePixelRatio());
    }
    const ScreenshotText::LinesResult recognised = ScreenshotText::lines(*image, languages, context);
    if (!recognised) {
        return recognised;
    }
    // Recognition ran without redactions, so hiding the masked lines here is what keeps their text
    // out of the result.
    return applyingCorrections(*recognised);
}

std::vector<Line> ScreenshotEditingOCR::applyingCorrections(const std::vector<Line>& recognised) const {
    std::vector<QRectF> maskedOutput;
    for (const QRectF& mask : m_masks) {
        // Masks are in source space; the layout may split one into several output pieces, or into
        // none when it lies outside the kept image.
        const std::vector<QRectF> pieces = m_layout.outputRects(mask);
        maskedOutput.insert(maskedOutput.end(), pieces.begin(), pieces.end());
    }
    std::vector<Line> visible;
    std::copy_if(recognised.begin(), recognised.end(), std::back_inserter(visible),
                 [&](const Line& line) { return !intersectsAny(line.bounds, maskedOutput); });

    for (const Line& correction : m_corrections) {
        // A correction that cannot be placed intact is skipped, and the recognised lines it would
        // have replaced stay.
        const std::optional<Line> placedCorrection = placed(correction);
        if (!placedCorrection) {
            continue;
        }
        // Runs against the corrections pushed so far as well, so a later overlapping correction
        // also replaces an earlier one.
        std::erase_if(visible,
                      [&](const Line& line) { return correctsLine(placedCorrection->bounds, line.bounds); });
        visible.push_back(*placedCorrection);
    }
    // Placed corrections were appended at the end, so the whole list is sorted again.
    sortIntoReadingOrder(visible);
    return visible;
}

std::optional<Line> ScreenshotEditingOCR::placed(const Line& correction) const {
    // A correction without sourceRegions is treated as one region, its bounds.
    const std::vector<QRectF> regions =
        correction.sourceRegions ? *correction.sourceRegions : std::vector<QRectF>{correction.bounds};
    if (regions.empty()) {
        return std::nullopt;
    }
    std::vector<QRectF> outputs;
    for (const QRectF& region : regions) {
        // A correction touching any redaction is not shown, so redacted text cannot come back
        // through a stored correction.
        if (intersectsAny(region, m_masks)) {
            return std::nullopt;
        }
        const std::optional<QRectF> intact = intactRect(m_layout.outputRects(region), region);
        if (!intact) {
            return std::nullopt;
        }
        outputs.push_back(*intact);
    }
    const std::optional<QRectF> bounds = continuousBounds(outputs);
    if (!bounds) {
        return std::nullopt;
    }
    // The placed line is in output space and carries no source regions.
    return Line{correction.value, *bounds, correction.confidence, correction.originalValue, std::nullopt};
}

std::optional<Line> ScreenshotEditingOCR::anchoring(const Line& line) const {
    const std::vector<QRectF> rects = m_layout.sourceRects(line.bounds);
    // When the source pieces' areas fall short of the line's area, part of the line maps to no
    // kept source pixels, so none.
    if (rects.empty() || std::abs(totalArea(rects) - area(line.bounds)) >= tolerance) {
        return std::nullopt;
    }
    std::optional<std::vector<QRectF>> regions;
    // A single piece is fully described by the bounds; only a line split into two or more pieces
    // keeps them, which placed later reads back as regions.
    if (rects.size() >= 2) {
        regions = rects;
    }
    return Line{line.value, unionOf(rects), line.confidence, line.originalValue, regions};
}

std::vector<QRectF> ScreenshotEditingOCR::suggestedMasks(const std::vector<qsizetype>& lineIndices,
                                                         const std::vector<Line>& lines) const {
    std::vector<QRectF> masks;
    std::vector<qsizetype> handled;
    for (const qsizetype index : lineIndices) {
        // Out-of-range indices are skipped, and a repeated index is handled once.
        if (index < 0 || index >= qsizetype(lines.size()) ||
            std::find(handled.begin(), handled.end(), index) != handled.end()) {
            continue;
        }
        handled.push_back(index);
        // Example: bounds (10.5, 20, 50 × 12) grow to (8.5, 18, 54 × 16), then whole pixels
        // QRect(8, 18, 55, 16).
        const QRectF grown = QRectF(PixelCrop::integral(lines[size_t(index)].bounds.adjusted(-2, -2, 2, 2)));
        for (const QRectF& rect : m_layout.sourceRects(grown)) {
            // Adjacent lines can map to the same source rectangle, which is added only once.
            if (std::find(masks.begin(), masks.end(), rect) == masks.end()) {
                masks.push_back(rect);
            }
        }
    }
    return masks;
}

} // namespace Ferrowind
