#include "ScreenshotAnnotation.h"

#include "Overloaded.h"
#include "PixelGeometry.h"
#include "ScreenshotLayout.h"

namespace Ferrowind {

namespace {

using Result = std::optional<ScreenshotAnnotation::Kind>;

std::optional<QPointF> projectedOptional(const std::optional<QPointF>& point,
                                         const ScreenshotLayout& layout) {
    if (!point) {
        return std::nullopt;
    }
    return layout.projectedPoint(*point);
}

Result projectedArrow(ScreenshotAnnotation::Arrow arrow, const ScreenshotLayout& layout) {
    arrow.from = layout.projectedPoint(arrow.from);
    arrow.to = layout.projectedPoint(arrow.to);
    arrow.bend = projectedOptional(arrow.bend, layout);
    return ScreenshotAnnotation::Kind{arrow};
}

/// A badge whose centre was removed is dropped rather than pushed onto a joint it never marked.
Result projectedStep(ScreenshotAnnotation::Step step, const ScreenshotLayout& layout) {
    const std::optional<QPointF> centre = layout.keptPoint(step.at);
    if (!centre) {
        return std::nullopt;
    }
    step.at = *centre;
    return ScreenshotAnnotation::Kind{step};
}

/// A text box keeps its size; only its corner moves, so a box over a removed band is never squeezed.
Result projectedText(ScreenshotAnnotation::Text text, const ScreenshotLayout& layout) {
    const QRectF frame = standardized(text.frame);
    text.frame = QRectF(layout.projectedPoint(frame.topLeft()), frame.size());
    text.pointer = projectedOptional(text.pointer, layout);
    return ScreenshotAnnotation::Kind{text};
}

/// The surviving pieces of a redaction are united, so the redaction stays one rectangle across joints.
Result projectedRedact(const ScreenshotAnnotation::Redact& redact, const ScreenshotLayout& layout) {
    const std::vector<QRectF> pieces = layout.outputRects(expandedToWholePixels(redact.rect));
    if (pieces.empty()) {
        return std::nullopt;
    }
    QRectF united = pieces.front();
    for (const QRectF& piece : pieces) {
        united = united.united(piece);
    }
    return ScreenshotAnnotation::Kind{ScreenshotAnnotation::Redact{united}};
}

} // namespace

std::optional<ScreenshotAnnotation> ScreenshotAnnotation::projected(const ScreenshotLayout& layout) const {
    const Result projectedKind =
        std::visit(Overloaded{
                       [&](const Arrow& arrow) { return projectedArrow(arrow, layout); },
                       [&](const Step& step) { return projectedStep(step, layout); },
                       [&](const Text& text) { return projectedText(text, layout); },
                       [&](const Redact& redact) { return projectedRedact(redact, layout); },
                   },
                   kind.value);
    if (!projectedKind) {
        return std::nullopt;
    }
    return ScreenshotAnnotation{id, *projectedKind};
}

} // namespace Ferrowind
