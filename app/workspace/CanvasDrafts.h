#pragma once

#include "CanvasHitTesting.h"
#include "EditingSpace.h"
#include "EditorToolOptions.h"

#include <document/ScreenshotAnnotation.h>

#include <QPointF>
#include <QRectF>

#include <optional>

namespace Ferrowind {

/// The frame with the edges a grip names moved by `delta`, keeping opposite edges at least `minimum` apart;
/// `move` shifts the whole frame.
QRectF adjustedFrame(const QRectF& frame, CanvasHandle handle, QPointF delta, double minimum);
/// The frame no larger than `bounds` and moved to lie inside it.
QRectF clampedFrame(const QRectF& frame, const QRectF& bounds);
/// The frame reshaped to keep `ratio` (width ÷ height) while a grip drags it: corners keep the opposite
/// corner, sides the opposite side and the centre across. Unchanged without a ratio or while moving.
QRectF cropRatioFrame(const QRectF& frame, CanvasHandle handle, bool movement, std::optional<double> ratio,
                      const QRectF& crop);
/// The crop frame or cut band a drag from `a` to `b` (source pixels) draws inside `crop`.
QRectF draftRegion(ScreenshotTool tool, QPointF a, QPointF b, const EditorToolOptions& options,
                   const QRectF& crop);

/// `point` turned around `origin` to the nearest multiple of 45°, its distance kept.
QPointF snappedTo45Degrees(QPointF origin, QPointF point);

/// The annotation a drag from `a` to `b` (source pixels) draws with the arrow or redact tool; none with
/// other tools. `shift` locks an arrow to multiples of 45°.
std::optional<ScreenshotAnnotation> newAnnotation(ScreenshotTool tool, QPointF a, QPointF b, bool shift,
                                                  const EditorToolOptions& options,
                                                  const EditingSpace& space);

/// The annotation with a grip dragged by `delta`: source pixels for a redaction, output pixels for the rest.
/// Style, id, value, number, series and note stay.
ScreenshotAnnotation adjustedAnnotation(const ScreenshotAnnotation& annotation, CanvasHandle handle,
                                        QPointF delta, bool shift, const EditingSpace& space);

/// Whether a freshly drawn annotation is big enough to keep: an arrow at least 8 output pixels long, a
/// redaction at least 2 × 2 pixels.
bool isBigEnough(const ScreenshotAnnotation& draft, const EditingSpace& space);

} // namespace Ferrowind
