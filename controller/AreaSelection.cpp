/*
 * Tracks one rectangular selection inside fixed bounds as the pointer presses, drags and releases.
 * `press` picks a gesture by hit-testing the handles first, then the selection's interior, and
 * otherwise starts drawing a new rectangle. It stores the press point and the selection it started
 * from in `m_drag`. `drag` recomputes `m_selection` from that start on each move, and `release`
 * ends the gesture. Every pointer position is snapped to device pixels and clamped to the bounds.
 * The same state also yields the size label, its placement and the frame of the hint.
 */
#include "AreaSelection.h"

#include "CaptureShelfPlacement.h"

#include <capture/WholePixels.h>

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

constexpr double hintMargin = 10;
constexpr double hintTopOffset = 16;
constexpr double emptyHintWidth = 370;
constexpr double selectionHintWidth = 334;

} // namespace

AreaSelection::AreaSelection(const QRectF& bounds, double minimumSide, double pixelScale)
    : m_bounds(bounds), m_minimumSide(minimumSide), m_pixelScale(pixelScale > 0 ? pixelScale : 1) {}

std::vector<AreaSelection::Handle> AreaSelection::handles() const {
    if (isEmpty()) {
        return {};
    }
    const QRectF& s = m_selection;
    // Corners come before edge midpoints, so where hit areas overlap `press` takes the corner,
    // which resizes two edges.
    return {
        {minX | minY, s.topLeft()},
        {maxX | minY, s.topRight()},
        {minX | maxY, s.bottomLeft()},
        {maxX | maxY, s.bottomRight()},
        {minX, QPointF(s.left(), s.center().y())},
        {maxX, QPointF(s.right(), s.center().y())},
        {minY, QPointF(s.center().x(), s.top())},
        {maxY, QPointF(s.center().x(), s.bottom())},
    };
}

QRectF AreaSelection::hitArea(const Handle& handle) {
    const double half = handleHitSide / 2;
    return QRectF(handle.point - QPointF(half, half), QSizeF(handleHitSide, handleHitSide));
}

QPointF AreaSelection::pointerPosition(const QPointF& point) const {
    // Rounds to the device-pixel grid: at scale 2, 10.3 becomes round(20.6) / 2 = 10.5.
    const auto snap = [this](double v) { return std::round(v * m_pixelScale) / m_pixelScale; };
    return QPointF(std::clamp(snap(point.x()), m_bounds.left(), m_bounds.right()),
                   std::clamp(snap(point.y()), m_bounds.top(), m_bounds.bottom()));
}

void AreaSelection::press(const QPointF& point) {
    const QPointF p = pointerPosition(point);
    // Handles are tested before the interior, so a handle lying just inside the selection resizes
    // it rather than moving it.
    for (const Handle& handle : handles()) {
        if (hitArea(handle).contains(p)) {
            m_drag = Resize{p, m_selection, handle.edges};
            return;
        }
    }
    if (!isEmpty() && m_selection.contains(p)) {
        m_drag = Move{p, m_selection};
        return;
    }
    // The old selection is kept in the gesture so that `release` can restore it if the new
    // rectangle is too small.
    m_drag = Draw{p, m_selection};
    m_selection = QRectF();
}

void AreaSelection::drag(const QPointF& point) {
    if (!m_drag) {
        return;
    }
    const QPointF p = pointerPosition(point);
    if (const auto* draw = std::get_if<Draw>(&*m_drag)) {
        // Normalized, so dragging up or left of the start still gives a positive width and height.
        m_selection = QRectF(draw->start, p).normalized();
    } else if (const auto* move = std::get_if<Move>(&*m_drag)) {
        // Offsets the original rectangle by the total movement since the press, not step by step,
        // so clamping at an edge loses nothing.
        m_selection = boundedMove(move->original, p - move->start);
    } else {
        const auto& resize = std::get<Resize>(*m_drag);
        m_selection = resized(resize, p - resize.start);
    }
}

bool AreaSelection::release(const QPointF& point) {
    if (!m_drag) {
        return false;
    }
    // Applies the release point first, in case it differs from the last drag position.
    drag(point);
    bool tooSmall = false;
    if (m_selection.width() < m_minimumSide || m_selection.height() < m_minimumSide) {
        tooSmall = true;
        // Only a new drawing is undone; a move keeps its size, and `resized` already holds each
        // side at least at the minimum.
        if (const auto* draw = std::get_if<Draw>(&*m_drag)) {
            m_selection = draw->previous;
        }
    }
    m_drag.reset();
    return tooSmall;
}

void AreaSelection::nudge(int dx, int dy) {
    // The offset is in device pixels: at scale 2, `nudge(1, 0)` moves the selection by 0.5.
    if (isEmpty() || m_drag) {
        return;
    }
    m_selection = boundedMove(m_selection, QPointF(dx, dy) / m_pixelScale);
}

void AreaSelection::clear() {
    m_drag.reset();
    m_selection = QRectF();
}

QRectF AreaSelection::boundedMove(const QRectF& rect, const QPointF& delta) const {
    // Clamps the top-left corner so the rectangle stays inside the bounds; `min` is applied last,
    // so the right and bottom limits win.
    const double x =
        std::min(std::max(rect.left() + delta.x(), m_bounds.left()), m_bounds.right() - rect.width());
    const double y =
        std::min(std::max(rect.top() + delta.y(), m_bounds.top()), m_bounds.bottom() - rect.height());
    return QRectF(QPointF(x, y), rect.size());
}

QRectF AreaSelection::resized(const Resize& resize, const QPointF& d) const {
    const QRectF& o = resize.original;
    const double side = m_minimumSide;
    // A moved edge is clamped to the bounds and kept at least `m_minimumSide` from the opposite
    // edge. With left 100, right 200, a side of 20 and a drag of +150 on `minX`, the result is
    // min(250, 180) = 180. Edges outside the mask stay at the original.
    const double left = (resize.edges & minX)
                            ? std::min(std::max(m_bounds.left(), o.left() + d.x()), o.right() - side)
                            : o.left();
    const double right = (resize.edges & maxX)
                             ? std::max(o.left() + side, std::min(o.right() + d.x(), m_bounds.right()))
                             : o.right();
    const double top = (resize.edges & minY)
                           ? std::min(std::max(m_bounds.top(), o.top() + d.y()), o.bottom() - side)
                           : o.top();
    const double bottom = (resize.edges & maxY)
                              ? std::max(o.top() + side, std::min(o.bottom() + d.y(), m_bounds.bottom()))
                              : o.bottom();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QSize AreaSelection::pixelSize(const QRectF& rect, const QRectF& bounds, double scale) {
    // Measured relative to the bounds' top-left and scaled to device pixels before
    // `WholePixels::between` counts each axis.
    const QRectF local = rect.translated(-bounds.topLeft());
    const auto whole = [scale](double from, double to) {
        return static_cast<int>(WholePixels::between(scale * from, scale * to).count());
    };
    return QSize(whole(local.left(), local.right()), whole(local.top(), local.bottom()));
}

QString AreaSelection::measure(const QRectF& rect, const QRectF& bounds, double scale) {
    const QSize size = pixelSize(rect, bounds, scale);
    // The default locale formats both numbers with the user's digits and digit grouping.
    const QLocale locale;
    return locale.toString(size.width()) + QStringLiteral(" × ") + locale.toString(size.height()) +
           QStringLiteral(" px");
}

QRectF AreaSelection::hintFrame(const QRectF& area, double contentWidth) const {
    const QRectF a = area.adjusted(hintMargin, hintMargin, -hintMargin, -hintMargin);
    // With no selection the hint is centred near the top of the area. Otherwise it goes beside the
    // selection, or at the fallback frame when there is no room beside it.
    if (isEmpty()) {
        const double width = std::min(a.width(), std::max(emptyHintWidth, contentWidth));
        return QRectF(a.center().x() - width / 2, a.top() + hintTopOffset, width, hintHeight);
    }
    const QSizeF size(std::min(a.width(), std::max(selectionHintWidth, contentWidth)), hintHeight);
    if (const auto beside = CaptureShelfPlacement::adjacentFrame(size, m_selection, a, hintMargin)) {
        return *beside;
    }
    return CaptureShelfPlacement::fallbackFrame(size, m_selection, a);
}

QPointF AreaSelection::measurementOrigin(const QSizeF& textSize) const {
    const double w = textSize.width();
    const double h = textSize.height();
    // The label sits 10 above the selection when 4 more remain clear of the top bound, and
    // otherwise 10 inside it. For a top of 20, a text height of 14 and a bounds top of 0: 20 − 28
    // = −8 is not above 0, so y = min(bottom − 22, 30).
    const double y = m_selection.top() - 10 - h - 4 > m_bounds.top()
                         ? m_selection.top() - 10 - h
                         : std::min(m_bounds.bottom() - 8 - h, m_selection.top() + 10);
    // Centred on the selection and kept 10 from either side, with the right margin winning when
    // space is short.
    const double x =
        std::min(m_bounds.right() - w - 10, std::max(m_bounds.left() + 10, m_selection.center().x() - w / 2));
    return QPointF(x, y);
}

} // namespace Ferrowind
