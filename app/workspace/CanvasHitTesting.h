#pragma once

#include "EditingSpace.h"
#include "ScreenshotTool.h"

#include <document/ScreenshotAnnotation.h>

#include <QPointF>
#include <QRectF>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace Ferrowind {

/// The grips of an annotation or of the crop frame, in the order they are offered.
enum class CanvasHandle {
    move,
    start,
    end,
    bend,
    pointer,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    top,
    left,
    bottom,
    right
};

/// Which annotations a tool can touch: every kind with `select`, the tool's own kind with a drawing tool,
/// none otherwise.
bool participates(const ScreenshotAnnotation& annotation, ScreenshotTool tool);
/// The tool that draws annotations of this kind.
ScreenshotTool toolOfKind(const ScreenshotAnnotation& annotation);

/// The outline of a projected annotation (output pixels): a badge's width grows with its digits, an arrow's
/// rectangle is grown by twice its width.
QRectF annotationBounds(const ScreenshotAnnotation& projected);

/// The grips of an annotation in view points; a redaction's corners only where they lie on kept pixels.
std::vector<std::pair<CanvasHandle, QPointF>> annotationHandles(const ScreenshotAnnotation& annotation,
                                                                const EditingSpace& space);
/// The crop frame's corners and side midpoints in view points, leaving out those on removed pixels.
std::vector<std::pair<CanvasHandle, QPointF>> cropHandles(const QRectF& frame, const EditingSpace& space);

/// Whether the view point touches the annotation; an annotation cut away entirely is never touched.
bool hits(const ScreenshotAnnotation& annotation, QPointF viewPoint, const EditingSpace& space);
/// The topmost annotation the tool may touch under the point, a redaction before anything else.
std::optional<ScreenshotAnnotation> hitAnnotation(const std::vector<ScreenshotAnnotation>& annotations,
                                                  ScreenshotTool tool, QPointF viewPoint,
                                                  const EditingSpace& space);
/// The first grip within reach of the point.
std::optional<CanvasHandle> nearestHandle(QPointF viewPoint, const ScreenshotAnnotation& annotation,
                                          const EditingSpace& space);
/// The crop grip under the point, else `move` inside the frame, else none.
std::optional<CanvasHandle> cropHandle(QPointF viewPoint, const QRectF& frame, const EditingSpace& space);

} // namespace Ferrowind
