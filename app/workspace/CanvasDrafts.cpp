/*
 * Turns pointer drags into new annotations, crop or cut regions, and adjusted copies of existing
 * annotations. Edge and frame arithmetic runs through adjustedFrame, and its result is then either
 * clamped or cut to the crop. Redactions are edited in source pixels and kept to whole pixels.
 * Arrows and text are edited in output pixels: their points go through the layout's
 * projectedPoint, get the delta added, and come back through sourcePoint or the EditingSpace
 * helpers.
 */
#include "CanvasDrafts.h"

#include <document/Overloaded.h>
#include <document/PixelGeometry.h>

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ferrowind {

namespace {

// These four tests decide which edges a grip moves. A corner grip passes one horizontal and one
// vertical test, and a side grip passes exactly one. `move` and the arrow and text grips pass
// none.
bool movesLeft(CanvasHandle handle) {
    return handle == CanvasHandle::topLeft || handle == CanvasHandle::bottomLeft ||
           handle == CanvasHandle::left;
}
bool movesRight(CanvasHandle handle) {
    return handle == CanvasHandle::topRight || handle == CanvasHandle::bottomRight ||
           handle == CanvasHandle::right;
}
bool movesTop(CanvasHandle handle) {
    return handle == CanvasHandle::topLeft || handle == CanvasHandle::topRight || handle == CanvasHandle::top;
}
bool movesBottom(CanvasHandle handle) {
    return handle == CanvasHandle::bottomLeft || handle == CanvasHandle::bottomRight ||
           handle == CanvasHandle::bottom;
}

// Zero counts as positive, so a drag with no movement along an axis grows the region toward the
// right or bottom.
double sign(double value) {
    return value < 0 ? -1.0 : 1.0;
}

// A resize keeps opposite edges at least 2 source pixels apart and is then cut back to the crop. A
// `move` instead keeps the size and is slid back inside the crop. If the result is empty or null,
// the redaction comes back unchanged, so a drag can never erase it.
ScreenshotAnnotation::Redact adjustedRedaction(ScreenshotAnnotation::Redact redact, CanvasHandle handle,
                                               QPointF delta, const QRectF& crop) {
    QRectF rect = adjustedFrame(standardized(redact.rect), handle, delta, 2);
    rect = handle == CanvasHandle::move ? clampedFrame(rect, crop) : rect.intersected(crop);
    if (rect.isEmpty() || rect.isNull()) {
        return redact;
    }
    redact.rect = expandedToWholePixels(rect);
    return redact;
}

/// An arrow end moved by `delta` in output pixels; with `shift` turned around the other end to 45° steps.
QPointF movedArrowEnd(QPointF end, QPointF otherEnd, QPointF delta, bool shift, const EditingSpace& space) {
    const ScreenshotLayout& layout = space.layout();
    // The delta is in output pixels, so the end is projected before the delta is added. The other
    // end is projected the same way, so the 45° snap is measured in output space.
    QPointF moved = layout.projectedPoint(end) + delta;
    if (shift) {
        moved = snappedTo45Degrees(layout.projectedPoint(otherEnd), moved);
    }
    // The snapped output point goes back through sourceKeepingOvershoot, the same way
    // newAnnotation stores a fresh arrow's end.
    return space.sourceKeepingOvershoot(moved);
}

// `start` and `end` move one end, snapped against the other when `shift` is held. `bend` moves
// only a bend that already exists. `move` shifts every point by the same delta. Any other grip
// leaves the arrow as it was.
ScreenshotAnnotation::Arrow adjustedArrow(ScreenshotAnnotation::Arrow arrow, CanvasHandle handle,
                                          QPointF delta, bool shift, const EditingSpace& space) {
    switch (handle) {
    case CanvasHandle::start:
        arrow.from = movedArrowEnd(arrow.from, arrow.to, delta, shift, space);
        break;
    case CanvasHandle::end:
        arrow.to = movedArrowEnd(arrow.to, arrow.from, delta, shift, space);
        break;
    case CanvasHandle::bend:
        if (arrow.bend) {
            arrow.bend = space.movedSourcePoint(*arrow.bend, delta);
        }
        break;
    case CanvasHandle::move:
        arrow.from = space.movedSourcePoint(arrow.from, delta);
        arrow.to = space.movedSourcePoint(arrow.to, delta);
        if (arrow.bend) {
            arrow.bend = space.movedSourcePoint(*arrow.bend, delta);
        }
        break;
    default:
        break;
    }
    return arrow;
}

// The pointer grip moves only the pointer. `move` shifts the frame's top-left with its size kept,
// and moves the pointer along with it. Corner grips resize in output pixels, keeping the sides at
// least 36 apart and clamping the frame into the whole output area.
ScreenshotAnnotation::Text adjustedText(ScreenshotAnnotation::Text text, CanvasHandle handle, QPointF delta,
                                        const EditingSpace& space) {
    const ScreenshotLayout& layout = space.layout();
    const QRectF frame = standardized(text.frame);
    switch (handle) {
    case CanvasHandle::pointer:
        if (text.pointer) {
            text.pointer = space.movedSourcePoint(*text.pointer, delta);
        }
        return text;
    case CanvasHandle::move:
        text.frame = QRectF(space.movedSourcePoint(frame.topLeft(), delta), frame.size());
        if (text.pointer) {
            text.pointer = space.movedSourcePoint(*text.pointer, delta);
        }
        return text;
    case CanvasHandle::topLeft:
    case CanvasHandle::topRight:
    case CanvasHandle::bottomLeft:
    case CanvasHandle::bottomRight: {
        // The stored frame size is used directly as the output size; only the top-left corner is
        // projected.
        const QRectF projected(layout.projectedPoint(frame.topLeft()), frame.size());
        const QRectF resized =
            clampedFrame(adjustedFrame(projected, handle, delta, 36), QRectF(QPointF(0, 0), layout.size()));
        // The dragged vertical extent is thrown away and the height is refitted to the new width.
        // A bottom corner therefore changes only the width, while a top corner also moves the top
        // edge.
        const double height = text.style.fittedHeight(text.value, resized.width());
        text.frame = QRectF(layout.sourcePoint(resized.topLeft()), QSizeF(resized.width(), height));
        return text;
    }
    default:
        return text;
    }
}

} // namespace

// Each edge the grip names moves by the delta but stops `minimum` short of the opposite edge. For
// example, with left 10, right 50 and minimum 2, a topLeft drag of +60 in x gives left = min(70,
// 48) = 48. No grip moves both left and right, or both top and bottom, so the order of these steps
// never matters.
QRectF adjustedFrame(const QRectF& frame, CanvasHandle handle, QPointF delta, double minimum) {
    if (handle == CanvasHandle::move) {
        return frame.translated(delta);
    }
    double left = frame.left();
    double right = frame.right();
    double top = frame.top();
    double bottom = frame.bottom();
    if (movesLeft(handle)) {
        left = std::min(left + delta.x(), right - minimum);
    }
    if (movesRight(handle)) {
        right = std::max(right + delta.x(), left + minimum);
    }
    if (movesTop(handle)) {
        top = std::min(top + delta.y(), bottom - minimum);
    }
    if (movesBottom(handle)) {
        bottom = std::max(bottom + delta.y(), top + minimum);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF clampedFrame(const QRectF& frame, const QRectF& bounds) {
    // Shrinking the size to the bounds first keeps each clamp range from inverting, because
    // bounds.right() − width is never below bounds.left().
    const double width = std::min(frame.width(), bounds.width());
    const double height = std::min(frame.height(), bounds.height());
    const double x = std::clamp(frame.x(), bounds.left(), bounds.right() - width);
    const double y = std::clamp(frame.y(), bounds.top(), bounds.bottom() - height);
    return QRectF(x, y, width, height);
}

// The target width comes from the dragged dimension. The top and bottom grips derive it from the
// height times the ratio; every other grip takes the frame's width. The width is then capped so
// the shape fits inside the crop's size, and the height follows from the ratio. For example, with
// r = 2, the bottom grip and a frame 50 high, the wanted width is 100. In an 80 × 100 crop that
// becomes width min(100, 80, 200) = 80 and height 40.
QRectF cropRatioFrame(const QRectF& frame, CanvasHandle handle, bool movement, std::optional<double> ratio,
                      const QRectF& crop) {
    if (!ratio || *ratio <= 0 || movement) {
        return frame;
    }
    const double r = *ratio;
    const bool vertical = handle == CanvasHandle::top || handle == CanvasHandle::bottom;
    const double wanted = vertical ? frame.height() * r : frame.width();
    const double width = std::min({wanted, crop.width(), r * crop.height()});
    const double height = width / r;
    QRectF shaped(0, 0, width, height);
    switch (handle) {
    // Each grip anchors the reshaped frame at the opposite corner or opposite side, and side grips
    // also keep the frame's centre line.
    case CanvasHandle::topLeft:
        shaped.moveBottomRight(frame.bottomRight());
        break;
    case CanvasHandle::topRight:
        shaped.moveBottomLeft(frame.bottomLeft());
        break;
    case CanvasHandle::bottomLeft:
        shaped.moveTopRight(frame.topRight());
        break;
    case CanvasHandle::bottomRight:
        shaped.moveTopLeft(frame.topLeft());
        break;
    case CanvasHandle::top:
        shaped.moveBottom(frame.bottom());
        shaped.moveLeft(frame.center().x() - width / 2);
        break;
    case CanvasHandle::bottom:
        shaped.moveTop(frame.top());
        shaped.moveLeft(frame.center().x() - width / 2);
        break;
    case CanvasHandle::left:
        shaped.moveRight(frame.right());
        shaped.moveTop(frame.center().y() - height / 2);
        break;
    case CanvasHandle::right:
        shaped.moveLeft(frame.left());
        shaped.moveTop(frame.center().y() - height / 2);
        break;
    default:
        // `move` and the arrow and text grips fall through here and leave the frame untouched.
        return frame;
    }
    return shaped;
}

QRectF draftRegion(ScreenshotTool tool, QPointF a, QPointF b, const EditorToolOptions& options,
                   const QRectF& crop) {
    const QPointF delta = b - a;
    // A cut band spans the crop completely across one axis. Its thickness is the drag distance
    // along the other axis: along x for a vertical cut, along y otherwise.
    if (tool == ScreenshotTool::cut) {
        if (options.cutAxis == ScreenshotCut::Axis::vertical) {
            return QRectF(std::min(a.x(), b.x()), crop.top(), std::abs(delta.x()), crop.height());
        }
        return QRectF(crop.left(), std::min(a.y(), b.y()), crop.width(), std::abs(delta.y()));
    }
    if (!options.cropRatio || *options.cropRatio <= 0) {
        return QRectF(a, b).normalized().intersected(crop);
    }
    // With a ratio, the frame is anchored at `a` and grows toward the quadrant the drag points
    // into.
    const double r = *options.cropRatio;
    const double dx = sign(delta.x());
    const double dy = sign(delta.y());
    // The room is the distance from `a` to the crop edge in the drag direction. The horizontal
    // room limits the width directly, and the vertical room limits it through r.
    const double roomX = dx > 0 ? crop.right() - a.x() : a.x() - crop.left();
    const double roomY = dy > 0 ? crop.bottom() - a.y() : a.y() - crop.top();
    // The width is the larger of the horizontal drag and the vertical drag × r, capped by the
    // room. For example, with r = 1.5, a = (100,100), b = (160,120) and a 400 × 300 crop: max(60,
    // 30) = 60, the caps are 300 and 200 × 1.5 = 300, so the rectangle runs from (100,100) to
    // (160,140). The outer max stops a negative room, when `a` lies outside the crop, from giving
    // a negative width.
    const double width =
        std::max(0.0, std::min({std::max(std::abs(delta.x()), std::abs(delta.y()) * r), roomX, roomY * r}));
    return QRectF(a, QPointF(a.x() + dx * width, a.y() + dy * width / r)).normalized();
}

// The angle is rounded to the nearest multiple of π/4 and the length is kept. For example, a delta
// of (10, 3) has an angle of about 0.29 rad, which rounds to 0 and gives (10.44, 0). When the
// point equals the origin, atan2 gives 0 and the origin itself comes back.
QPointF snappedTo45Degrees(QPointF origin, QPointF point) {
    const QPointF delta = point - origin;
    const double length = std::hypot(delta.x(), delta.y());
    constexpr double step = std::numbers::pi / 4;
    const double angle = std::round(std::atan2(delta.y(), delta.x()) / step) * step;
    return origin + QPointF(length * std::cos(angle), length * std::sin(angle));
}

std::optional<ScreenshotAnnotation> newAnnotation(ScreenshotTool tool, QPointF a, QPointF b, bool shift,
                                                  const EditorToolOptions& options,
                                                  const EditingSpace& space) {
    const ScreenshotLayout& layout = space.layout();
    if (tool == ScreenshotTool::mask) {
        // A redaction is stored in source pixels, widened to whole pixels and cut to the crop.
        const QRectF rect = expandedToWholePixels(QRectF(a, b)).intersected(layout.crop());
        return ScreenshotAnnotation{QUuid::createUuid(), {ScreenshotAnnotation::Redact{rect}}};
    }
    // Every tool except mask and arrow draws nothing here.
    if (tool != ScreenshotTool::arrow) {
        return std::nullopt;
    }
    const QPointF start = layout.projectedPoint(a);
    QPointF end = layout.projectedPoint(b);
    if (shift) {
        end = snappedTo45Degrees(start, end);
    }
    // The start is kept as the source point `a`, and only the end goes through projection and
    // back.
    ScreenshotAnnotation::Arrow arrow{a, space.sourceKeepingOvershoot(end), std::nullopt, options.arrowStyle};
    if (options.curvedArrow) {
        // The bend sits off the midpoint by 0.24 of the segment, turned a quarter turn. For
        // example, start (0,0) and end (100,0) give a bend at (50,24), 24 output pixels below the
        // middle because y grows downward.
        const QPointF mid = (start + end) / 2;
        arrow.bend = space.sourceKeepingOvershoot(
            QPointF(mid.x() - 0.24 * (end.y() - start.y()), mid.y() + 0.24 * (end.x() - start.x())));
    }
    return ScreenshotAnnotation{QUuid::createUuid(), {arrow}};
}

ScreenshotAnnotation adjustedAnnotation(const ScreenshotAnnotation& annotation, CanvasHandle handle,
                                        QPointF delta, bool shift, const EditingSpace& space) {
    // Only the kind's value is replaced, so every field outside it is carried over by this copy.
    ScreenshotAnnotation adjusted = annotation;
    adjusted.kind.value =
        std::visit(Overloaded{
                       [&](const ScreenshotAnnotation::Redact& redact) -> decltype(adjusted.kind.value) {
                           return adjustedRedaction(redact, handle, delta, space.layout().crop());
                       },
                       [&](ScreenshotAnnotation::Step step) -> decltype(adjusted.kind.value) {
                           // A step badge moves whole with any grip.
                           step.at = space.movedSourcePoint(step.at, delta);
                           return step;
                       },
                       [&](const ScreenshotAnnotation::Arrow& arrow) -> decltype(adjusted.kind.value) {
                           return adjustedArrow(arrow, handle, delta, shift, space);
                       },
                       [&](const ScreenshotAnnotation::Text& text) -> decltype(adjusted.kind.value) {
                           return adjustedText(text, handle, delta, space);
                       },
                   },
                   annotation.kind.value);
    return adjusted;
}

// An arrow's length is measured between its projected ends, in output pixels, with the bend
// ignored. A redaction is measured on its stored source rectangle. Steps and text are always kept.
bool isBigEnough(const ScreenshotAnnotation& draft, const EditingSpace& space) {
    if (const auto* arrow = std::get_if<ScreenshotAnnotation::Arrow>(&draft.kind.value)) {
        const ScreenshotLayout& layout = space.layout();
        return QLineF(layout.projectedPoint(arrow->from), layout.projectedPoint(arrow->to)).length() >= 8;
    }
    if (const auto* redact = std::get_if<ScreenshotAnnotation::Redact>(&draft.kind.value)) {
        return redact->rect.width() >= 2 && redact->rect.height() >= 2;
    }
    return true;
}

} // namespace Ferrowind
