#pragma once

#include <QWidget>

class QPainter;

namespace Ferrowind {

/// The dashed outline around a running capture's area: a window shaped as a thin ring just outside the
/// area, so that it never covers the area and never takes a click.
class OutlineView : public QWidget {
public:
    /// How far the ring reaches outside the area.
    static constexpr int ringWidth = 2;

    /// `area` in global logical coordinates.
    explicit OutlineView(const QRect& area);

    /// The dashed outline just inside `rect` (1 wide, 4 on, 3 off, in the accent colour); nothing for a
    /// rectangle 2 or less on a side.
    static void drawOutline(QPainter& painter, const QRectF& rect, const QColor& accent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Ferrowind
