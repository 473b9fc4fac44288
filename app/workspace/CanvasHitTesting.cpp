/*
 * Decides what the pointer touches on the canvas: which annotation lies under a view point, and
 * which grip of it or of the crop frame is within reach. Annotations are first projected through
 * the layout into output pixels. Their bounds or arrow curves are then mapped to view points by
 * EditingSpace and compared against fixed reaches in points. Redactions and the crop frame are a
 * special case, tested through the space's view pieces and their kept corners.
 */
#include "CanvasHitTesting.h"

#include <document/Overloaded.h>
#include <document/PixelGeometry.h>

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

/// How close, in points, a pointer must come to a grip or an outline.
constexpr double handleReach = 9;
// An annotation counts as hit when the pointer lies within this many points of its outline
// rectangle, or inside it.
constexpr double outlineReach = 4;

// The point is projected onto the segment with t clamped to [0, 1], so points beyond an end
// measure to that end. A zero-length segment measures to `a`.
double distanceToSegment(QPointF point, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    const double t =
        lengthSquared > 0 ? std::clamp(QPointF::dotProduct(point - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    return QLineF(point, a + t * ab).length();
}

// Each axis gap is zero while the point lies between the rectangle's edges, so any point inside is
// at distance 0.
double distanceToRect(QPointF point, const QRectF& rect) {
    const double dx = std::max({rect.left() - point.x(), 0.0, point.x() - rect.right()});
    const double dy = std::max({rect.top() - point.y(), 0.0, point.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

// With a bend, the point lies on a quadratic Bézier curve using the bend as its control point;
// without one, it lies on the straight line.
QPointF arrowPoint(const ScreenshotAnnotation::Arrow& arrow, double t) {
    if (!arrow.bend) {
        return arrow.from + t * (arrow.to - arrow.from);
    }
    const double u = 1 - t;
    return u * u * arrow.from + 2 * u * t * *arrow.bend + t * t * arrow.to;
}

// The curve is walked as 24 chords in view points. The reach is half the stroke converted to view
// points plus 3, and never less than 6. For example, width 8 with 2 output pixels per view point
// gives 8 × 0.5 × 0.5 + 3 = 5, which is raised to 6. A non-positive scale leaves the reach at 6.
bool hitsArrow(const ScreenshotAnnotation::Arrow& projected, QPointF viewPoint, const EditingSpace& space) {
    constexpr int samples = 24;
    const double viewPerOutput = space.outputPerView().x() > 0 ? 1 / space.outputPerView().x() : 0;
    const double reach = std::max(projected.style.width * viewPerOutput * 0.5 + 3, 6.0);
    QPointF previous = space.viewPoint(projected.from);
    for (int step = 1; step <= samples; ++step) {
        const QPointF next = space.viewPoint(arrowPoint(projected, double(step) / samples));
        if (distanceToSegment(viewPoint, previous, next) <= reach) {
            return true;
        }
        previous = next;
    }
    return false;
}

std::vector<std::pair<CanvasHandle, QPointF>> cornerHandles(const QRectF& rect) {
    return {{CanvasHandle::topLeft, rect.topLeft()},
            {CanvasHandle::topRight, rect.topRight()},
            {CanvasHandle::bottomLeft, rect.bottomLeft()},
            {CanvasHandle::bottomRight, rect.bottomRight()}};
}

} // namespace

// Every enumerator has a case; the final return covers values outside the enum.
bool participates(const ScreenshotAnnotation& annotation, ScreenshotTool tool) {
    switch (tool) {
    case ScreenshotTool::select:
        return true;
    case ScreenshotTool::arrow:
    case ScreenshotTool::step:
    case ScreenshotTool::text:
    case ScreenshotTool::mask:
        return toolOfKind(annotation) == tool;
    case ScreenshotTool::view:
    case ScreenshotTool::crop:
    case ScreenshotTool::cut:
        return false;
    }
    return false;
}

ScreenshotTool toolOfKind(const ScreenshotAnnotation& annotation) {
    return std::visit(Overloaded{
                          [](const ScreenshotAnnotation::Arrow&) { return ScreenshotTool::arrow; },
                          [](const ScreenshotAnnotation::Step&) { return ScreenshotTool::step; },
                          [](const ScreenshotAnnotation::Text&) { return ScreenshotTool::text; },
                          [](const ScreenshotAnnotation::Redact&) { return ScreenshotTool::mask; },
                      },
                      annotation.kind.value);
}

// The result is in the coordinates of whatever annotation is passed, so callers pass the projected
// one.
QRectF annotationBounds(const ScreenshotAnnotation& projected) {
    return std::visit(
        Overloaded{
            [](const ScreenshotAnnotation::Arrow& arrow) {
                QRectF rect = QRectF(arrow.from, arrow.to).normalized();
                if (arrow.bend) {
                    rect = rect.united(QRectF(*arrow.bend, QSizeF(0, 0)));
                }
                const double grow = 2 * arrow.style.width;
                return rect.adjusted(-grow, -grow, grow, grow);
            },
            [](const ScreenshotAnnotation::Step& step) {
                const double size = step.style.size;
                const double digits = QString::number(step.number).size();
                // A badge is at least as wide as it is tall. For example, size 24 showing 12 has 2
                // digits, giving 24 × 2 × 0.39 + 10 = 28.72.
                const double width = std::max(size, size * digits * 0.39 + 10);
                return QRectF(step.at.x() - width / 2, step.at.y() - size / 2, width, size);
            },
            [](const ScreenshotAnnotation::Text& text) { return standardized(text.frame); },
            [](const ScreenshotAnnotation::Redact& redact) { return standardized(redact.rect); },
        },
        projected.kind.value);
}

std::vector<std::pair<CanvasHandle, QPointF>> annotationHandles(const ScreenshotAnnotation& annotation,
                                                                const EditingSpace& space) {
    std::vector<std::pair<CanvasHandle, QPointF>> handles;
    // Redaction corners are taken from the unprojected source rectangle and are dropped where
    // keptPoint has no kept pixel.
    if (const auto* redact = std::get_if<ScreenshotAnnotation::Redact>(&annotation.kind.value)) {
        for (const auto& [handle, corner] : cornerHandles(standardized(redact->rect))) {
            if (const auto kept = space.layout().keptPoint(corner)) {
                handles.emplace_back(handle, space.viewPoint(*kept));
            }
        }
        return handles;
    }
    const auto projected = annotation.projected(space.layout());
    // An annotation that cannot be projected offers no grips, and neither does a step badge.
    if (!projected) {
        return handles;
    }
    std::visit(Overloaded{
                   [&](const ScreenshotAnnotation::Arrow& arrow) {
                       handles.emplace_back(CanvasHandle::start, space.viewPoint(arrow.from));
                       handles.emplace_back(CanvasHandle::end, space.viewPoint(arrow.to));
                       if (arrow.bend) {
                           handles.emplace_back(CanvasHandle::bend, space.viewPoint(*arrow.bend));
                       }
                   },
                   [&](const ScreenshotAnnotation::Step&) {},
                   [&](const ScreenshotAnnotation::Text& text) {
                       for (const auto& [handle, corner] : cornerHandles(standardized(text.frame))) {
                           handles.emplace_back(handle, space.viewPoint(corner));
                       }
                       if (text.pointer) {
                           handles.emplace_back(CanvasHandle::pointer, space.viewPoint(*text.pointer));
                       }
                   },
                   [&](const ScreenshotAnnotation::Redact&) {},
               },
               projected->kind.value);
    // Offered in the order of the handle list, so the nearest-first search prefers the same grip every time.
    std::stable_sort(handles.begin(), handles.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return handles;
}

// Corners come first and side midpoints after. The list is left unsorted, so cropHandle checks
// grips in exactly this order.
std::vector<std::pair<CanvasHandle, QPointF>> cropHandles(const QRectF& frame, const EditingSpace& space) {
    const QRectF rect = standardized(frame);
    std::vector<std::pair<CanvasHandle, QPointF>> candidates = cornerHandles(rect);
    candidates.emplace_back(CanvasHandle::top, QPointF(rect.center().x(), rect.top()));
    candidates.emplace_back(CanvasHandle::left, QPointF(rect.left(), rect.center().y()));
    candidates.emplace_back(CanvasHandle::bottom, QPointF(rect.center().x(), rect.bottom()));
    candidates.emplace_back(CanvasHandle::right, QPointF(rect.right(), rect.center().y()));
    std::vector<std::pair<CanvasHandle, QPointF>> handles;
    for (const auto& [handle, point] : candidates) {
        if (const auto kept = space.layout().keptPoint(point)) {
            handles.emplace_back(handle, space.viewPoint(*kept));
        }
    }
    return handles;
}

bool hits(const ScreenshotAnnotation& annotation, QPointF viewPoint, const EditingSpace& space) {
    const auto projected = annotation.projected(space.layout());
    if (!projected) {
        return false;
    }
    // A redaction is tested against each view piece of its source rectangle first, and then
    // against its whole projected bounds.
    if (const auto* redact = std::get_if<ScreenshotAnnotation::Redact>(&annotation.kind.value)) {
        for (const QRectF& piece : space.viewPieces(redact->rect)) {
            if (distanceToRect(viewPoint, piece) <= outlineReach) {
                return true;
            }
        }
        const QRectF whole = space.viewRect(annotationBounds(*projected));
        return distanceToRect(viewPoint, whole) <= outlineReach;
    }
    if (const auto* arrow = std::get_if<ScreenshotAnnotation::Arrow>(&projected->kind.value)) {
        return hitsArrow(*arrow, viewPoint, space);
    }
    // Steps and text are hit anywhere inside their bounds, or within the outline reach of them.
    return distanceToRect(viewPoint, space.viewRect(annotationBounds(*projected))) <= outlineReach;
}

std::optional<ScreenshotAnnotation> hitAnnotation(const std::vector<ScreenshotAnnotation>& annotations,
                                                  ScreenshotTool tool, QPointF viewPoint,
                                                  const EditingSpace& space) {
    std::optional<ScreenshotAnnotation> firstHit;
    // The list is walked from the back, so a later entry beats an earlier one, except that any hit
    // redaction wins immediately.
    for (auto it = annotations.rbegin(); it != annotations.rend(); ++it) {
        if (!participates(*it, tool) || !hits(*it, viewPoint, space)) {
            continue;
        }
        // Redactions lie on top of everything in every output, so they win the click.
        if (std::holds_alternative<ScreenshotAnnotation::Redact>(it->kind.value)) {
            return *it;
        }
        if (!firstHit) {
            firstHit = *it;
        }
    }
    return firstHit;
}

std::optional<CanvasHandle> nearestHandle(QPointF viewPoint, const ScreenshotAnnotation& annotation,
                                          const EditingSpace& space) {
    // The first grip in offered order within reach is returned, even when a later grip lies
    // closer.
    for (const auto& [handle, position] : annotationHandles(annotation, space)) {
        if (QLineF(viewPoint, position).length() <= handleReach) {
            return handle;
        }
    }
    return std::nullopt;
}

std::optional<CanvasHandle> cropHandle(QPointF viewPoint, const QRectF& frame, const EditingSpace& space) {
    // Grips are checked before the interior, so a grip lying on the frame's edge wins over `move`.
    for (const auto& [handle, position] : cropHandles(frame, space)) {
        if (QLineF(viewPoint, position).length() <= handleReach) {
            return handle;
        }
    }
    for (const QRectF& piece : space.viewPieces(frame)) {
        if (piece.contains(viewPoint)) {
            return CanvasHandle::move;
        }
    }
    return std::nullopt;
}

} // namespace Ferrowind
