/*
 * Shows the floating bar beside a selection: a viewfinder mark drawn in code, a text label, and
 * the buttons "Cancel" and "Start Capture". setContent shows either an instruction or the
 * selection's size, and shows the start button only together with a size. Button clicks are passed
 * on as the cancelRequested and startRequested signals. paintEvent draws the shared rounded panel
 * background with a radius of 24 px.
 */
#include "CaptureHint.h"
#include "PanelStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace Ferrowind {

namespace {

// The side of the viewfinder mark in logical pixels.
constexpr int viewfinderSide = 17;

/// Four corner brackets around a dot. The theme has no symbol of this kind that reads on a dark bar.
QPixmap viewfinder(const QColor& colour, double devicePixelRatio) {
    // The pixmap is sized in device pixels and tagged with the ratio, so the drawing below uses
    // logical coordinates.
    QPixmap pixmap(QSize(viewfinderSide, viewfinderSide) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The corner points sit 1.5 px inside each edge, at 1.5 and 15.5, so the 1.8 px round-capped
    // pen is not clipped.
    const double a = 1.5;
    const double b = viewfinderSide - 1.5;
    const double arm = 4.5;
    for (const QPointF corner : {QPointF(a, a), QPointF(b, a), QPointF(a, b), QPointF(b, b)}) {
        // Each arm points inward. At the corner (15.5, 1.5), dx is −4.5 and dy is +4.5, so the
        // arms run left and down.
        const double dx = corner.x() == a ? arm : -arm;
        const double dy = corner.y() == a ? arm : -arm;
        // Each bracket is one polyline through three points: the end of the vertical arm, the
        // corner, then the end of the horizontal arm.
        painter.drawPolyline(QPolygonF({corner + QPointF(0, dy), corner, corner + QPointF(dx, 0)}));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // A 2 px radius dot marks the centre of the 17 px square.
    painter.drawEllipse(QPointF(viewfinderSide / 2.0, viewfinderSide / 2.0), 2, 2);
    return pixmap;
}

} // namespace

CaptureHint::CaptureHint(QWidget* parent)
    : QWidget(parent), m_text(new QLabel(this)), m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_start(new QPushButton(QStringLiteral("Start Capture"), this)) {
    PanelStyle::applyDarkPalette(*this);
    auto* icon = new QLabel(this);
    // The device pixel ratio is read only once, when the bar is built, so the mark is drawn for
    // the screen the widget has at that moment.
    icon->setPixmap(viewfinder(QColor(78, 154, 255), devicePixelRatioF()));
    icon->setAccessibleName(QString());
    m_text->setFont(PanelStyle::font(PanelStyle::Text::callout, QFont::DemiBold));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::ArrowCursor);
    m_start->setCursor(Qt::ArrowCursor);
    m_start->setStyleSheet(PanelStyle::prominentButtonStyle());
    // Both buttons take the callout size explicitly, with Start Capture in the heavier weight.
    m_start->setFont(PanelStyle::font(PanelStyle::Text::callout, QFont::DemiBold));
    m_cancel->setFont(PanelStyle::font(PanelStyle::Text::callout));
    m_cancel->setStyleSheet(PanelStyle::plainButtonStyle());
    for (QPushButton* button : {m_cancel, m_start}) {
        // Without focus, a click on either button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    row->addWidget(icon);
    row->addWidget(m_text);
    row->addStretch(1);
    row->addSpacing(6);
    row->addWidget(m_cancel);
    row->addWidget(m_start);
    connect(m_cancel, &QPushButton::clicked, this, &CaptureHint::cancelRequested);
    connect(m_start, &QPushButton::clicked, this, &CaptureHint::startRequested);
}

void CaptureHint::setContent(const QString& instruction, const std::optional<QString>& size) {
    // For example, a size of "800 × 600" replaces the instruction, and the accessible name then
    // reads "Capture 800 × 600".
    m_text->setText(size.value_or(instruction));
    m_text->setAccessibleName(size ? QStringLiteral("Capture ") + *size : instruction);
    // The start button appears only when there is a selection size to capture.
    m_start->setVisible(size.has_value());
}

QString CaptureHint::text() const {
    return m_text->text();
}

void CaptureHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PanelStyle::paintBackground(painter, QRectF(rect()), 24);
}

} // namespace Ferrowind
