/*
 * Builds the empty-state page: a placeholder symbol, a large title and, when capture is available,
 * two capture buttons with the scrolling capture's shortcut under its button; otherwise a wrapped
 * reason in place of the buttons. Availability is fixed at construction from whether the reason is
 * empty, and both setters keep honouring it, so later calls cannot show or enable controls the
 * constructor hid. Button clicks leave as the captureArea and captureScrolling signals.
 */
#include "EmptyCaptureWorkspace.h"

#include <app/common/SymbolIcon.h>

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ferrowind {

EmptyCaptureWorkspace::EmptyCaptureWorkspace(const QString& unavailableReason, QWidget* parent)
    : QWidget(parent), m_captureArea(new QPushButton(QStringLiteral("Capture Area"), this)),
      m_scrolling(new QPushButton(QStringLiteral("Scrolling Screenshot"), this)),
      m_scrollingShortcut(new QLabel(this)), m_available(unavailableReason.isEmpty()) {
    // The glyph is rendered once, in the placeholder colour and at the device pixel ratio in force
    // at construction.
    auto* symbol = new QLabel(this);
    symbol->setPixmap(
        symbolGlyph(QStringLiteral("viewfinder"), palette().color(QPalette::PlaceholderText), 60)
            .pixmap(QSize(60, 60), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("Take a screenshot"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    m_captureArea->setIcon(symbolIcon(QStringLiteral("viewfinder")));
    m_scrolling->setIcon(symbolIcon(QStringLiteral("arrow.down.rectangle")));
    m_scrolling->setDefault(true);
    QFont caption = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    caption.setPointSizeF(font().pointSizeF() * 0.85);
    m_scrollingShortcut->setFont(caption);
    m_scrollingShortcut->setForegroundRole(QPalette::PlaceholderText);
    m_scrollingShortcut->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // Column 1 holds the scrolling button in row 0 and its shortcut label in row 1, so the label
    // sits under that button only.
    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(16);
    buttons->setVerticalSpacing(4);
    buttons->addWidget(m_captureArea, 0, 0);
    buttons->addWidget(m_scrolling, 0, 1);
    buttons->addWidget(m_scrollingShortcut, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(2);
    layout->addWidget(symbol);
    layout->addSpacing(8);
    layout->addWidget(title);
    layout->addSpacing(16);
    // When capture is unavailable the grid is never added, so its three widgets, already children
    // of this page, are hidden explicitly rather than left outside any layout.
    if (m_available) {
        layout->addLayout(buttons);
        layout->setAlignment(buttons, Qt::AlignHCenter);
    } else {
        auto* reason = new QLabel(unavailableReason, this);
        reason->setWordWrap(true);
        reason->setAlignment(Qt::AlignCenter);
        reason->setMaximumWidth(480);
        layout->addWidget(reason, 0, Qt::AlignHCenter);
        m_captureArea->hide();
        m_scrolling->hide();
        m_scrollingShortcut->hide();
    }
    // Stretches of 2 above and 3 below place the content a little above the vertical centre.
    layout->addStretch(3);

    connect(m_captureArea, &QPushButton::clicked, this, &EmptyCaptureWorkspace::captureArea);
    connect(m_scrolling, &QPushButton::clicked, this, &EmptyCaptureWorkspace::captureScrolling);
}

// The label shows only when capture is available and a name is given; the accessible description
// carries the same name, so assistive tools announce the shortcut with the button.
void EmptyCaptureWorkspace::setScrollingShortcut(const QString& name) {
    m_scrollingShortcut->setText(name);
    m_scrollingShortcut->setVisible(m_available && !name.isEmpty());
    m_scrolling->setAccessibleDescription(name.isEmpty() ? QString()
                                                         : QStringLiteral("Keyboard shortcut: ") + name);
}

// Availability wins: on an unavailable page both buttons stay disabled whatever the caller passes.
void EmptyCaptureWorkspace::setCaptureEnabled(bool enabled) {
    m_captureArea->setEnabled(enabled && m_available);
    m_scrolling->setEnabled(enabled && m_available);
}

} // namespace Ferrowind
