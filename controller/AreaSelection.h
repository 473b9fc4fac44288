#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace Ferrowind {

/// The area being selected on one screen and the pointer gesture changing it: drawing a new rectangle,
/// moving it, or resizing it by a handle. Coordinates are the screen's own logical ones: (0, 0) at its
/// top-left corner, y down. Every result stays inside the screen and, once released, at least
/// `minimumSide` on each side.
class AreaSelection {
public:
    /// Sides of the selection, combined as bits.
    enum Edge { minX = 1, maxX = 2, minY = 4, maxY = 8 };

    struct Handle {
        int edges = 0;
        QPointF point;
        bool operator==(const Handle&) const = default;
    };

    static constexpr double handleHitSide = 16;
    static constexpr double hintHeight = 48;

    /// `bounds` is the screen's size at (0, 0); `pixelScale` its pixels per logical unit.
    AreaSelection(const QRectF& bounds, double minimumSide, double pixelScale);

    const QRectF& bounds() const { return m_bounds; }
    double minimumSide() const { return m_minimumSide; }
    double pixelScale() const { return m_pixelScale; }
    const QRectF& selection() const { return m_selection; }
    bool isEmpty() const { return m_selection.isEmpty(); }
    bool isDragging() const { return m_drag.has_value(); }

    /// Corners, then sides; none for an empty selection.
    std::vector<Handle> handles() const;
    static QRectF hitArea(const Handle& handle);

    /// A pointer position rounded to whole pixels and kept inside the bounds.
    QPointF pointerPosition(const QPointF& point) const;

    /// Starts resizing at a handle, moving when inside the selection, or drawing a new rectangle.
    void press(const QPointF& point);
    void drag(const QPointF& point);
    /// Ends the gesture. A new rectangle smaller than the minimum gives way to the previous selection;
    /// true when that happened.
    bool release(const QPointF& point);
    /// Moves the selection by whole pixels (arrow keys) without leaving the bounds; nothing during a gesture.
    void nudge(int dx, int dy);
    /// Forgets the selection and any gesture (another screen took over).
    void clear();

    /// The size text of a rectangle in pixels, "1,234 × 80 px", counting whole pixels only.
    static QString measure(const QRectF& rect, const QRectF& bounds, double scale);
    /// Whole pixels inside `rect`, rows and columns counted from the top-left of `bounds`.
    static QSize pixelSize(const QRectF& rect, const QRectF& bounds, double scale);

    /// The hint bar in `area` (the visible part of the screen): centred near the top while nothing is
    /// selected, else beside the selection. It is wider than usual when its content needs `contentWidth`.
    QRectF hintFrame(const QRectF& area, double contentWidth = 0) const;
    /// The top-left corner of the live measurement's text of `textSize`: above the selection, or just inside
    /// its top edge when there is no room above.
    QPointF measurementOrigin(const QSizeF& textSize) const;

private:
    struct Draw {
        QPointF start;
        QRectF previous;
    };
    struct Move {
        QPointF start;
        QRectF original;
    };
    struct Resize {
        QPointF start;
        QRectF original;
        int edges = 0;
    };

    QRectF boundedMove(const QRectF& rect, const QPointF& delta) const;
    QRectF resized(const Resize& resize, const QPointF& delta) const;

    QRectF m_bounds;
    double m_minimumSide;
    double m_pixelScale;
    QRectF m_selection;
    std::optional<std::variant<Draw, Move, Resize>> m_drag;
};

} // namespace Ferrowind
