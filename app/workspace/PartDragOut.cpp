/*
 * Watches mouse events on one widget and turns a left press followed by a long enough move into a
 * screenshot drag. The press position is remembered only when the gesture is allowed at that
 * moment; a release, or the start of a drag, forgets it.
 */
#include "PartDragOut.h"

#include <app/common/ScreenshotDrag.h>

#include <QLineF>
#include <QMouseEvent>
#include <QWidget>

namespace Ferrowind {

PartDragOut::PartDragOut(QWidget* surface, std::function<bool()> allowed, std::function<QImage()> image)
    : QObject(surface), m_surface(surface), m_allowed(std::move(allowed)), m_image(std::move(image)) {
    surface->installEventFilter(this);
}

// Every event except the move that starts a drag is passed on, so the surface still handles its
// own presses, releases and short moves.
bool PartDragOut::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_surface) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        m_pressedAt = press->button() == Qt::LeftButton && m_allowed() ? std::optional(press->position())
                                                                       : std::nullopt;
        return false;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        // Needs a remembered press, the left button still held, and a move of at least
        // startDistance; 3 points right and 3 down is about 4.24, which is enough.
        if (!m_pressedAt || !(move->buttons() & Qt::LeftButton) ||
            QLineF(*m_pressedAt, move->position()).length() < startDistance) {
            return false;
        }
        // The press is forgotten first, so one gesture starts at most one drag. allowed is asked
        // again because the answer may have changed since the press.
        m_pressedAt.reset();
        if (!m_allowed()) {
            return false;
        }
        dragScreenshot(m_surface, m_image());
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressedAt.reset();
        return false;
    default:
        return false;
    }
}

} // namespace Ferrowind
