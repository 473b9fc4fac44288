/*
 * Builds the bar under the canvas. It keeps nothing beyond its widgets, so whatever State the
 * caller passes to setState is what it shows. Clicks leave as signals: previousPart, nextPart, and
 * actualSizeChosen with true for "100%" and false for "Fit Width". The two zoom buttons share an
 * exclusive QButtonGroup, and setState moves the check to match state.actualSize without emitting
 * a signal. The chevron icons are drawn in the palette's button-text colour, once at construction
 * and again on every palette change.
 */
#include "WorkspaceBottomBar.h"

#include <app/common/SymbolIcon.h>

#include <QButtonGroup>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace Ferrowind {

namespace {

// An icon-only button, so the title reaches users only through the tooltip and the accessible
// name; its icon is set later by refreshIcons.
QToolButton* navigationButton(const QString& title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setIconSize(QSize(14, 14));
    return button;
}

// Only one of the two segments stays checked because the constructor puts both in one
// QButtonGroup, not because of anything set here.
QToolButton* segment(const QString& title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

WorkspaceBottomBar::WorkspaceBottomBar(QWidget* parent)
    : QWidget(parent), m_previous(navigationButton(QStringLiteral("Previous Part"), this)),
      m_partLabel(new QLabel(this)), m_next(navigationButton(QStringLiteral("Next Part"), this)),
      m_sizeLabel(new QLabel(this)), m_busy(new QProgressBar(this)), m_activity(new QLabel(this)),
      m_fitWidth(segment(QStringLiteral("Fit Width"), this)),
      m_actualSizeButton(segment(QStringLiteral("100%"), this)) {
    setFixedHeight(44);
    QFont caption = font();
    // The caption is 90% of the widget's font; for example, 10 points gives 9, and the size
    // label's fixed-width font takes the same size.
    caption.setPointSizeF(font().pointSizeF() * 0.9);
    // Digits of one width, so that the size does not jitter as it changes.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(caption.pointSizeF());
    m_sizeLabel->setFont(digits);
    m_sizeLabel->setForegroundRole(QPalette::PlaceholderText);
    m_activity->setFont(caption);
    m_activity->setForegroundRole(QPalette::PlaceholderText);
    m_activity->setTextFormat(Qt::PlainText);
    // A range of 0 to 0 turns the progress bar into an indeterminate busy indicator, with no value
    // to update.
    m_busy->setRange(0, 0);
    m_busy->setFixedSize(36, 5);
    m_busy->setTextVisible(false);

    auto* zoom = new QButtonGroup(this);
    zoom->addButton(m_fitWidth);
    zoom->addButton(m_actualSizeButton);
    // "Fit Width" starts checked until the first setState says otherwise.
    m_fitWidth->setChecked(true);
    auto* zoomBox = new QWidget(this);
    zoomBox->setAccessibleName(QStringLiteral("Zoom"));
    auto* zoomLayout = new QHBoxLayout(zoomBox);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomLayout->setSpacing(0);
    zoomLayout->addWidget(m_fitWidth);
    zoomLayout->addWidget(m_actualSizeButton);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(13, 0, 13, 0);
    layout->setSpacing(8);
    auto* parts = new QHBoxLayout;
    parts->setSpacing(4);
    parts->addWidget(m_previous);
    parts->addWidget(m_partLabel);
    parts->addWidget(m_next);
    layout->addLayout(parts);
    layout->addSpacing(8);
    layout->addWidget(m_sizeLabel);
    layout->addSpacing(8);
    layout->addWidget(m_busy);
    // A stretch factor of 1 gives the activity label all the leftover width, which pushes the zoom
    // box to the right edge.
    layout->addWidget(m_activity, 1);
    layout->addWidget(zoomBox);

    connect(m_previous, &QToolButton::clicked, this, &WorkspaceBottomBar::previousPart);
    connect(m_next, &QToolButton::clicked, this, &WorkspaceBottomBar::nextPart);
    connect(m_fitWidth, &QToolButton::clicked, this, [this] { emit actualSizeChosen(false); });
    connect(m_actualSizeButton, &QToolButton::clicked, this, [this] { emit actualSizeChosen(true); });
    refreshIcons();
}

void WorkspaceBottomBar::setState(const State& state) {
    // With zero or one part, the previous button, the part label and the next button are all
    // hidden.
    const bool severalParts = state.partCount > 1;
    for (QWidget* widget : {static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_partLabel),
                            static_cast<QWidget*>(m_next)}) {
        widget->setVisible(severalParts);
    }
    // selectedPart counts from zero but is shown from one; for example, selectedPart 0 with
    // partCount 3 reads "Part 1 of 3".
    m_partLabel->setText(QStringLiteral("Part %1 of %2").arg(state.selectedPart + 1).arg(state.partCount));
    m_previous->setEnabled(state.canNavigate && state.selectedPart > 0);
    // With three parts and selectedPart 2, 2 + 1 < 3 fails, so next is disabled on the last part;
    // canNavigate false disables both buttons.
    m_next->setEnabled(state.canNavigate && state.selectedPart + 1 < state.partCount);

    // A default QSize is (-1, -1), which counts as empty, so the size label stays hidden until a
    // real size arrives.
    m_sizeLabel->setVisible(!state.imageSize.isEmpty());
    m_sizeLabel->setText(
        QStringLiteral("%1 × %2 px").arg(state.imageSize.width()).arg(state.imageSize.height()));
    m_sizeLabel->setAccessibleName(
        QStringLiteral("%1 by %2 pixels").arg(state.imageSize.width()).arg(state.imageSize.height()));

    m_busy->setVisible(state.busy);
    m_activity->setText(state.activity);
    m_activity->setToolTip(state.activityHelp);
    (state.actualSize ? m_actualSizeButton : m_fitWidth)->setChecked(true);
}

void WorkspaceBottomBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        refreshIcons();
    }
    QWidget::changeEvent(event);
}

void WorkspaceBottomBar::refreshIcons() {
    // The colour is read on each call, so a palette change redraws the chevrons in the new
    // button-text colour.
    const QColor colour = palette().color(QPalette::ButtonText);
    m_previous->setIcon(symbolGlyph(QStringLiteral("chevron.left"), colour, 14));
    m_next->setIcon(symbolGlyph(QStringLiteral("chevron.right"), colour, 14));
}

} // namespace Ferrowind
