#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class QWidget;

namespace Ferrowind {

/// Lets the user drag the shown part out of the workspace as a PNG file: a press on `surface` followed by a
/// move of at least 4 points starts the drag while `allowed` says so (the view tool, a part that can be
/// exported). The surface still sees every event of gestures that do not drag.
class PartDragOut final : public QObject {
public:
    static constexpr qreal startDistance = 4;

    PartDragOut(QWidget* surface, std::function<bool()> allowed, std::function<QImage()> image);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_surface;
    std::function<bool()> m_allowed;
    std::function<QImage()> m_image;
    std::optional<QPointF> m_pressedAt;
};

} // namespace Ferrowind
