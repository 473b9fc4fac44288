/*
 * Shows a floating bar with a tinted icon, a text label and the buttons "Cancel" and "Start
 * Capture". setContent switches the bar between an instruction and a selection size, and shows the
 * start button only when a size is given. Clicks on the two buttons are passed on as the
 * cancelRequested and startRequested signals, and paintEvent draws the shared rounded panel
 * background.
 */
#include "CaptureHint.h"
#include "PanelStyle.h"
#include "ThemeIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace Ferrowind {

CaptureHint::CaptureHint(QWidget* parent)
    : QWidget(parent), m_text(new QLabel(this)), m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_start(new QPushButton(QStringLiteral("Start Capture"), this)) {
    PanelStyle::applyDarkPalette(*this);
    auto* icon = new QLabel(this);
    // Uses the first of the two theme names that exists, or else the style's standard pixmap, and
    // tints it blue at 17 px, the same size the pixmap is taken at.
    icon->setPixmap(glyphIcon({"zoom-fit-best", "camera-photo"}, QStyle::SP_FileDialogContentsView,
                              QColor(78, 154, 255), 17)
                        .pixmap(17, 17));
    icon->setAccessibleName(QString());
    m_text->setFont(PanelStyle::font(PanelStyle::Text::callout, QFont::DemiBold));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::ArrowCursor);
    m_start->setCursor(Qt::ArrowCursor);
    m_start->setStyleSheet(PanelStyle::prominentButtonStyle());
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
    // With a size such as "800 × 600", the label shows the size; with std::nullopt, it shows the
    // instruction.
    m_text->setText(size.value_or(instruction));
    m_text->setAccessibleName(size ? QStringLiteral("Capture ") + *size : instruction);
    m_start->setVisible(size.has_value());
}

QString CaptureHint::text() const {
    return m_text->text();
}

void CaptureHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The corner radius is 24 px, against 30 or 22 for the capture controls shelf.
    PanelStyle::paintBackground(painter, QRectF(rect()), 24);
}

} // namespace Ferrowind
