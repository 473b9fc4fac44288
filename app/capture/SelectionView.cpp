/*
 * Runs the area selection on one screen. Mouse and key events feed an AreaSelection, and painting
 * shows the stored background dimmed outside the selection, with an outline and either handles or
 * a live size badge. A CaptureHint bar shows the instruction or a warning, together with the size.
 * Return or the hint's start button confirms through onSelected, and Escape or the hint's cancel
 * button calls onCancel. refreshHint follows each change that ends a gesture, because it
 * repositions the bar, shows it and repaints.
 */
#include "SelectionView.h"
#include "CaptureHint.h"
#include "OutlineView.h"
#include "PanelStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace Ferrowind {

namespace {

constexpr double handleDiameter = 6;
const QColor dimming(0, 0, 0, 82); // black at 0.32

} // namespace

// The selection works in the view's local coordinates. A 1920 × 1080 frame at (1920, 0) gives the
// selection the bounds (0, 0, 1920, 1080).
SelectionView::SelectionView(Options options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      m_options(std::move(options)), m_selection(QRectF(QPointF(0, 0), QSizeF(m_options.screenFrame.size())),
                                                 m_options.minimumSide, m_options.pixelScale),
      m_hint(new CaptureHint(this)) {
    setWindowTitle(QStringLiteral("Select Capture Area"));
    // paintEvent covers every pixel with the background image or a fill, so Qt need not erase
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events then arrive without a button held, which lets updateCursor change the cursor on
    // hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setGeometry(m_options.screenFrame);
    connect(m_hint, &CaptureHint::startRequested, this, &SelectionView::start);
    connect(m_hint, &CaptureHint::cancelRequested, this, [this] {
        if (onCancel) {
            onCancel();
        }
    });
    refreshHint();
}

void SelectionView::clearSelection() {
    m_selection.clear();
    refreshHint();
}

void SelectionView::takeKeyboard() {
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    // The window manager does not focus a window it does not manage.
    grabKeyboard();
}

void SelectionView::refreshHint(const std::optional<QString>& message) {
    // An empty visible area falls back to the whole view.
    const QRectF area = m_options.visibleArea.isEmpty() ? QRectF(rect()) : QRectF(m_options.visibleArea);
    const std::optional<QString> size =
        m_selection.isEmpty() ? std::nullopt
                              : std::optional(AreaSelection::measure(m_selection.selection(), QRectF(rect()),
                                                                     m_options.pixelScale));
    m_hint->setContent(message.value_or(m_options.instruction), size);
    // Fonts wider than the bar was measured for widen it rather than clip its text.
    m_hint->setGeometry(m_selection.hintFrame(area, m_hint->sizeHint().width()).toAlignedRect());
    m_hint->show();
    update();
}

void SelectionView::start() {
    // A selection is confirmed only when it is non-empty and no drag is running, so Return pressed
    // during a drag does nothing.
    if (!m_selection.isDragging() && !m_selection.isEmpty() && onSelected) {
        onSelected(m_selection.selection());
    }
}

void SelectionView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_options.background.isNull()) {
        painter.fillRect(rect(), QColor(40, 44, 52));
    } else {
        painter.drawImage(QRectF(rect()), m_options.background);
    }
    QPainterPath dimmed;
    // With odd-even filling, the selection drawn inside the full rect becomes a hole, so only the
    // area outside it is dimmed.
    dimmed.setFillRule(Qt::OddEvenFill);
    dimmed.addRect(QRectF(rect()));
    dimmed.addRect(m_selection.selection());
    painter.fillPath(dimmed, dimming);

    OutlineView::drawOutline(painter, m_selection.selection(), palette().color(QPalette::Highlight));
    // While a drag runs, the live size badge takes the place of the handles.
    if (m_selection.isDragging() && !m_selection.isEmpty()) {
        drawLiveMeasurement(painter);
    } else {
        drawHandles(painter);
    }
}

void SelectionView::drawHandles(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    painter.setBrush(palette().color(QPalette::Base));
    for (const AreaSelection::Handle& handle : m_selection.handles()) {
        painter.drawEllipse(handle.point, handleDiameter / 2, handleDiameter / 2);
    }
    painter.restore();
}

void SelectionView::drawLiveMeasurement(QPainter& painter) const {
    const QString text =
        AreaSelection::measure(m_selection.selection(), QRectF(rect()), m_options.pixelScale);
    QFont font = PanelStyle::font(PanelStyle::Text::callout, QFont::DemiBold);
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    const QPointF origin = m_selection.measurementOrigin(size);
    const QRectF textRect(origin, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath badge;
    // The badge is padded by 7 on the left and right and by 4 on the top and bottom around the
    // text.
    badge.addRoundedRect(textRect.adjusted(-7, -4, 7, 4), 6, 6);
    painter.fillPath(badge, QColor(0, 0, 0, 209));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(textRect, Qt::AlignCenter, text);
    painter.restore();
}

void SelectionView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Each press claims the keyboard and, through onInteraction, clears the other screens'
    // selections before this gesture begins.
    takeKeyboard();
    if (onInteraction) {
        onInteraction();
    }
    m_selection.press(event->position());
    // The hint stays hidden during the gesture, and refreshHint shows it again on release.
    m_hint->hide();
    update();
}

void SelectionView::mouseMoveEvent(QMouseEvent* event) {
    if (m_selection.isDragging()) {
        m_selection.drag(event->position());
        update();
        return;
    }
    updateCursor(event->position());
}

void SelectionView::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a running drag, or of another button, is ignored.
    if (event->button() != Qt::LeftButton || !m_selection.isDragging()) {
        return;
    }
    const bool tooSmall = m_selection.release(event->position());
    // When release reports true, the hint shows the warning instead of the instruction.
    refreshHint(tooSmall ? std::optional(QStringLiteral("Select a larger area")) : std::nullopt);
    updateCursor(event->position());
}

void SelectionView::updateCursor(const QPointF& point) {
    for (const AreaSelection::Handle& handle : m_selection.handles()) {
        // Over a handle the cursor stays a cross. Inside the selection it becomes an open hand,
        // and anywhere else it is a cross.
        if (AreaSelection::hitArea(handle).contains(point)) {
            setCursor(Qt::CrossCursor);
            return;
        }
    }
    setCursor(!m_selection.isEmpty() && m_selection.selection().contains(point) ? Qt::OpenHandCursor
                                                                                : Qt::CrossCursor);
}

void SelectionView::keyPressEvent(QKeyEvent* event) {
    // Shift makes the arrow keys move by 10 instead of 1; for example, Shift+Left gives dx -10 and
    // dy 0.
    const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        start();
        return;
    case Qt::Key_Escape:
        if (onCancel) {
            onCancel();
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Nudging needs a selection and no running drag.
        if (m_selection.isEmpty() || m_selection.isDragging()) {
            return;
        }
        const int dx = event->key() == Qt::Key_Left ? -step : event->key() == Qt::Key_Right ? step : 0;
        const int dy = event->key() == Qt::Key_Up ? -step : event->key() == Qt::Key_Down ? step : 0;
        m_selection.nudge(dx, dy);
        refreshHint();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace Ferrowind
