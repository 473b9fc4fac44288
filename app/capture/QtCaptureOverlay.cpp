#include "QtCaptureOverlay.h"
#include "CaptureControls.h"
#include "OutlineView.h"
#include "SelectionView.h"

#include <controller/CaptureShelfPlacement.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Ferrowind {

namespace {

/// The Qt screen showing a display: the one of the same name, else the one with the same frame, else the
/// one holding its centre.
QScreen* screenOf(const CaptureDisplay& display) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (CaptureDisplay::idForName(screen->name().toStdString()) == display.displayID) {
            return screen;
        }
    }
    for (QScreen* screen : screens) {
        if (screen->geometry() == display.frame) {
            return screen;
        }
    }
    for (QScreen* screen : screens) {
        if (screen->geometry().contains(display.frame.center())) {
            return screen;
        }
    }
    return nullptr;
}

/// Windows may still be handling the event that ended them, so they go once it is done.
void dispose(QWidget* window) {
    if (window != nullptr) {
        window->hide();
        window->deleteLater();
    }
}

} // namespace

QtCaptureOverlay::~QtCaptureOverlay() {
    // No event of these windows is being handled any more, and no event loop may run to delete them later.
    for (const QPointer<SelectionView>& view : m_selectionViews) {
        delete view.data();
    }
    delete m_outline.data();
    delete m_controls.data();
}

void QtCaptureOverlay::select(const std::vector<CaptureDisplay>& displays,
                              const std::map<uint32_t, QImage>& pictures, const QString& instruction,
                              double minimumPixels, Selected onSelected, std::function<void()> onCancel) {
    close();
    auto selected = std::make_shared<Selected>(std::move(onSelected));
    auto cancelled = std::make_shared<std::function<void()>>(std::move(onCancel));
    for (const CaptureDisplay& display : displays) {
        QScreen* screen = screenOf(display);
        SelectionView::Options options;
        options.screenFrame = display.frame;
        options.visibleArea = screen != nullptr
                                  ? screen->availableGeometry().translated(-display.frame.topLeft())
                                  : QRect(QPoint(0, 0), display.frame.size());
        options.pixelScale = display.scale > 0 ? display.scale : 1;
        options.minimumSide = std::ceil(minimumPixels / options.pixelScale);
        options.instruction = instruction;
        if (const auto picture = pictures.find(display.displayID); picture != pictures.end()) {
            options.background = picture->second;
        } else if (screen != nullptr) {
            options.background = screen->grabWindow(0).toImage();
        }
        auto* view = new SelectionView(std::move(options));
        view->onSelected = [selected, display](const QRectF& local) {
            (*selected)(local.translated(QPointF(display.frame.topLeft())), display);
        };
        view->onCancel = [cancelled] { (*cancelled)(); };
        view->onInteraction = [this, view] {
            for (const QPointer<SelectionView>& other : m_selectionViews) {
                if (other && other != view) {
                    other->clearSelection();
                }
            }
        };
        view->show();
        view->raise();
        m_selectionViews.emplace_back(view);
    }
    const QPoint pointer = QCursor::pos();
    QPointer<SelectionView> active = m_selectionViews.empty() ? nullptr : m_selectionViews.front();
    for (const QPointer<SelectionView>& view : m_selectionViews) {
        if (view->geometry().contains(pointer)) {
            active = view;
            break;
        }
    }
    if (active) {
        active->takeKeyboard();
    }
}

void QtCaptureOverlay::showCapture(const QRectF& rect, const CaptureDisplay& display, CaptureModel& model) {
    close();
    const QRect area = rect.toAlignedRect();
    m_outline = new OutlineView(area);
    m_outline->show();
    m_outline->raise();

    QScreen* screen = screenOf(display);
    const QRectF visible = screen != nullptr ? QRectF(screen->availableGeometry()) : QRectF(display.frame);
    // The shelf goes beside the outline, which itself lies just outside the area.
    const QRectF outlined = QRectF(area).adjusted(-OutlineView::ringWidth, -OutlineView::ringWidth,
                                                  OutlineView::ringWidth, OutlineView::ringWidth);
    const std::optional<CaptureShelfPlacement> placement = CaptureShelfPlacement::place(outlined, visible);
    if (!placement) {
        return; // the capture stays controllable through the menu and the hot keys
    }
    const QSize aperture = AreaSelection::pixelSize(rect, QRectF(display.frame), display.scale);
    m_controls = new CaptureControls(model, aperture, placement->layout);
    m_controls->move(placement->frame.topLeft().toPoint());
    // Placed above the area, the shelf grows upwards when a long status needs more lines.
    m_controls->setGrowsUpward(placement->frame.bottom() <= outlined.top());
    m_controls->show();
    m_controls->raise();
}

void QtCaptureOverlay::close() {
    for (const QPointer<SelectionView>& view : m_selectionViews) {
        dispose(view);
    }
    m_selectionViews.clear();
    dispose(m_outline);
    dispose(m_controls);
    m_outline = nullptr;
    m_controls = nullptr;
}

} // namespace Ferrowind
