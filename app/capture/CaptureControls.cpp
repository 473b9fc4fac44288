/*
 * Builds the frameless, always-on-top shelf that stays beside a running scrolling capture without
 * taking focus. It lays its parts out as one wide row or as stacked compact rows. The constructor
 * assembles the identity, status column, dimensions and action buttons, then connects the model's
 * change signals to refresh. refresh turns the model's state into CaptureShelfContent and pushes
 * that content into the labels, buttons and indicator. showStatus then fits the status text: on
 * the wide shelf it drops button labels one by one, and as a last resort it makes the shelf
 * taller. A 90 ms timer turns the spinner, and button clicks call the model's operations directly.
 */
#include "CaptureControls.h"
#include "ElidedLabel.h"
#include "PanelGlyph.h"
#include "PanelStyle.h"

#include <app/common/ThemeIcon.h>
#include <controller/CaptureModel.h>

#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <iterator>
#include <span>

namespace Ferrowind {

namespace {

// A status longer than this many characters is set in the smaller caption font.
constexpr int statusCaptionLength = 25;
// The number of status lines allowed before the shelf has to grow.
constexpr int mostStatusLines = 3;
// The side, in logical pixels, of the indicator label and its pixmaps.
constexpr int indicatorSide = 19;
// Extra width that apply adds to each button's minimum width, on top of the icon and label widths.
constexpr int buttonPadding = 2 * 10 + 2;

// A 1 × 25 px translucent white rule that the wide row puts between its parts.
QFrame* separator() {
    auto* line = new QFrame;
    line->setFixedSize(1, 25);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 45);"));
    return line;
}

QIcon actionIcon(const char* name) {
    return panelGlyph(name, Qt::white);
}

/// A round mark of one colour, the shape of the status indicator when it is not spinning.
QPixmap indicatorMark(const QColor& colour, bool filled, double devicePixelRatio) {
    // The pixmap is allocated in device pixels (19 × 2 = 38 at a ratio of 2) and then tagged with
    // the ratio, so painting still uses logical coordinates.
    QPixmap pixmap(QSize(indicatorSide, indicatorSide) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1.5 px inset leaves room for the pen and antialiasing inside the 19 px square, giving a 16
    // px circle.
    const QRectF outer(1.5, 1.5, indicatorSide - 3, indicatorSide - 3);
    if (filled) { // an exclamation mark cut out of a filled circle
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(outer);
        // The exclamation mark is painted in a fixed dark colour rather than cleared, so it shows
        // that colour and not whatever lies behind the shelf.
        painter.setBrush(QColor(28, 36, 52));
        painter.drawRoundedRect(QRectF(indicatorSide / 2.0 - 1.2, 4.5, 2.4, 6.5), 1.2, 1.2);
        painter.drawEllipse(QPointF(indicatorSide / 2.0, 13.6), 1.3, 1.3);
    } else { // a recording mark: a ring around a dot
        painter.setPen(QPen(colour, 1.6));
        painter.drawEllipse(outer);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(outer.center(), 4.2, 4.2);
    }
    return pixmap;
}

/// One frame of a small spinning arc.
QPixmap spinnerFrame(const QColor& colour, int step, double devicePixelRatio) {
    QPixmap pixmap(QSize(indicatorSide, indicatorSide) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The arc is inset by 3 px, giving a 13 px circle.
    const QRectF arc(3, 3, indicatorSide - 6, indicatorSide - 6);
    // A faint full ring, at alpha 60, forms the track that the bright arc runs along.
    painter.setPen(QPen(QColor(colour.red(), colour.green(), colour.blue(), 60), 2.2));
    painter.drawEllipse(arc);
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Qt measures angles in sixteenths of a degree. Each step moves the start 30° clockwise and
    // the arc always spans 100°; at step 3 it starts at −90°, and 12 steps make one full turn.
    painter.drawArc(arc, -step * 30 * 16, 100 * 16);
    return pixmap;
}

} // namespace

CaptureControls::CaptureControls(CaptureModel& model, QSize aperture, CaptureShelfPlacement::Layout layout)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      m_model(model), m_aperture(aperture), m_layout(layout) {
    setWindowTitle(QStringLiteral("Scrolling Capture Controls"));
    setAccessibleName(QStringLiteral("Scrolling Capture Controls"));
    // Showing the shelf without activating it, together with the focus flags above, keeps the
    // keyboard on the window being captured.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The corners outside the rounded background then stay see-through where a compositor is
    // running.
    setAttribute(Qt::WA_TranslucentBackground);
    PanelStyle::applyDarkPalette(*this);
    setFont(PanelStyle::font(PanelStyle::Text::callout));
    // This is the default size for the layout. showStatus may later change the height, but never
    // the width.
    setFixedSize(CaptureShelfPlacement::size(layout).toSize());

    if (layout == CaptureShelfPlacement::Layout::wide) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(12);
        row->addWidget(identity());
        row->addWidget(separator());
        // A stretch of 1 gives the status column whatever width the fixed-size parts leave.
        row->addWidget(statusColumn(), 1);
        row->addWidget(separator());
        row->addWidget(dimensions());
        row->addWidget(separator());
        row->addWidget(actions());
    } else {
        auto* rows = new QVBoxLayout(this);
        rows->setContentsMargins(13, 8, 13, 8);
        rows->setSpacing(5);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(identity());
        top->addStretch(1);
        top->addSpacing(4);
        top->addWidget(dimensions());
        rows->addLayout(top);
        rows->addWidget(statusColumn(), 1);
        rows->addWidget(actions());
    }

    // Both signals trigger a full refresh, because the content is rebuilt from the whole model
    // state each time.
    for (auto changed : {&CaptureModel::statusChanged, &CaptureModel::derivedStateChanged}) {
        connect(&m_model, changed, this, &CaptureControls::refresh);
    }
    auto* spinner = new QTimer(this);
    // The timer ticks all the time, but the indicator is repainted only while it shows the working
    // state.
    connect(spinner, &QTimer::timeout, this, [this] {
        ++m_spinnerStep;
        if (m_shownIndicator == CaptureShelfContent::Indicator::working) {
            refreshIndicator(m_shownIndicator);
        }
    });
    spinner->start(90);
    // The first refresh runs only after every part exists, because it writes to all the labels and
    // buttons.
    refresh();
}

QToolButton* CaptureControls::makeButton(const QString& style) {
    auto* button = new QToolButton;
    button->setStyleSheet(style);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::ArrowCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // the status text gives way instead
    return button;
}

QWidget* CaptureControls::identity() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    auto* icon = new QLabel;
    // The application window icon is preferred; the theme icon is used only when no window icon is
    // set.
    const QIcon appIcon = QApplication::windowIcon().isNull()
                              ? themeIcon({"applets-screenshooter", "camera-photo"}, QStyle::SP_ComputerIcon)
                              : QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(25, 25));
    auto* name = new QLabel(QStringLiteral("Ferrowind"));
    name->setFont(PanelStyle::font(PanelStyle::Text::subheadline, QFont::DemiBold));
    row->addWidget(icon);
    row->addWidget(name);
    return box;
}

QWidget* CaptureControls::statusColumn() {
    auto* box = new QWidget;
    // Kept so that statusFits and showStatus can compare the text's needs with the column's real
    // height.
    m_statusColumn = box;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_indicator = new QLabel;
    m_indicator->setFixedSize(indicatorSide, indicatorSide);
    row->addWidget(m_indicator, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_target = new ElidedLabel;
    m_target->setFont(PanelStyle::font(PanelStyle::Text::caption2));
    // The target line is drawn in the text colour at alpha 150, so it reads as secondary.
    QPalette secondary = m_target->palette();
    secondary.setColor(QPalette::WindowText, QColor(235, 240, 248, 150));
    m_target->setPalette(secondary);
    // The stretches above and below centre the status and target lines vertically.
    column->addStretch(1);
    column->addWidget(m_status);
    column->addWidget(m_target);
    column->addStretch(1);
    row->addLayout(column, 1);
    // The status takes what the other parts leave; long texts wrap onto more lines.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return box;
}

QWidget* CaptureControls::dimensions() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_size = new QLabel;
    m_size->setFont(PanelStyle::font(PanelStyle::Text::callout));
    m_part = new QLabel;
    m_part->setFont(PanelStyle::font(PanelStyle::Text::caption2));
    m_part->setStyleSheet(QStringLiteral("color: rgba(235, 240, 248, 150);"));
    column->addWidget(m_size, 0, Qt::AlignRight);
    column->addWidget(m_part, 0, Qt::AlignRight);
    // The fixed horizontal policy keeps the size readout from giving up width to the status.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return box;
}

QWidget* CaptureControls::actions() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    m_newPart = makeButton(PanelStyle::glassButtonStyle());
    connect(m_newPart, &QToolButton::clicked, &m_model, &CaptureModel::beginNextPart);
    m_continueManually = makeButton(PanelStyle::glassButtonStyle());
    connect(m_continueManually, &QToolButton::clicked, &m_model, &CaptureModel::continueManually);

    m_scrollSpeed = makeButton(PanelStyle::glassButtonStyle());
    m_scrollSpeed->setPopupMode(QToolButton::InstantPopup);
    auto* speeds = new QMenu(m_scrollSpeed);
    auto* group = new QActionGroup(speeds);
    // The check marks start from the model's pace when the shelf is built. The action group is
    // exclusive by default, so choosing one item unchecks the other.
    for (const auto& [title, pace] : {std::pair{"Normal", ScrollPace::normal}, {"Slow", ScrollPace::slow}}) {
        QAction* item = speeds->addAction(QString::fromLatin1(title));
        item->setCheckable(true);
        item->setChecked(m_model.scrollPace() == pace);
        group->addAction(item);
        // The pace is copied into the lambda. Using the model as the context object ties the
        // connection's lifetime to the model.
        connect(item, &QAction::triggered, &m_model, [this, pace = pace] { m_model.setScrollPace(pace); });
    }
    m_scrollSpeed->setMenu(speeds);

    m_autoScroll = makeButton(PanelStyle::glassButtonStyle());
    connect(m_autoScroll, &QToolButton::clicked, &m_model, &CaptureModel::toggleAutoScroll);
    m_finish = makeButton(PanelStyle::prominentButtonStyle());
    m_finish->setFont(PanelStyle::font(PanelStyle::Text::callout, QFont::DemiBold));
    // One button does two jobs: a retry of the first frame takes precedence over finishing, and
    // when neither is possible a click does nothing.
    connect(m_finish, &QToolButton::clicked, this, [this] {
        if (m_model.canRetryFirstFrame()) {
            m_model.retryFirstFrame();
        } else if (m_model.canFinish()) {
            m_model.completeCapture();
        }
    });
    m_cancel = makeButton(PanelStyle::plainButtonStyle());
    m_cancel->setIcon(actionIcon("window-close"));
    m_cancel->setToolTip(QStringLiteral("Cancel capture"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(m_cancel, &QToolButton::clicked, &m_model, &CaptureModel::cancel);

    row->addWidget(m_newPart);
    row->addWidget(m_continueManually);
    row->addWidget(m_scrollSpeed);
    row->addWidget(m_autoScroll);
    row->addSpacing(4);
    row->addWidget(m_finish);
    row->addWidget(m_cancel);
    // On the compact shelf, a leading stretch pushes the buttons to the right edge.
    if (m_layout == CaptureShelfPlacement::Layout::compact) {
        row->insertStretch(0, 1);
    }
    return box;
}

// Copies every field of an Action onto the button; with showsLabel false, the button shows its
// icon alone and keeps the title as tooltip and accessible name.
void CaptureControls::apply(QToolButton& button, const CaptureShelfContent::Action& action, bool showsLabel) {
    button.setVisible(action.shown);
    button.setEnabled(action.enabled);
    button.setIcon(actionIcon(action.icon));
    button.setText(showsLabel ? action.label : QString());
    button.setToolButtonStyle(showsLabel ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // The style sheet's padding is not part of the tool button's own size hint, so a label would be elided.
    const int labelWidth = showsLabel ? button.fontMetrics().horizontalAdvance(action.label) + 6 : 0;
    button.setMinimumWidth(labelWidth + button.iconSize().width() + buttonPadding);
    button.setToolTip(action.title);
    button.setAccessibleName(action.title);
}

void CaptureControls::refresh() {
    // The content is stored because showStatus applies newPart, autoScroll and finish from it
    // again on each fitting step.
    m_content = CaptureShelfContent::of(CaptureShelfContent::State::of(m_model), m_aperture, m_layout);
    const CaptureShelfContent& content = m_content;
    // With no scroll target the text is empty, and the target line is hidden.
    const QString target = m_model.scrollTarget() ? m_model.scrollTarget()->title : QString();
    m_target->setText(target);
    m_target->setToolTip(target);
    m_target->setVisible(!target.isEmpty());
    m_size->setText(content.size);
    m_size->setAccessibleName(QStringLiteral("Capture ") + content.size);
    m_part->setText(content.part.value_or(QString()));
    m_part->setVisible(content.part.has_value());

    // These two buttons never show a label. The three others are applied in showStatus, because
    // whether they are labelled depends on the status length.
    apply(*m_continueManually, content.continueManually, false);
    apply(*m_scrollSpeed, content.scrollSpeed, false);
    refreshIndicator(content.indicator);
    // The status comes last, because fitting it measures a layout that already holds the new
    // content.
    showStatus(m_model.status());
}

void CaptureControls::showStatus(const QString& status) {
    m_status->setText(status);
    m_status->setToolTip(status);
    // For example, a 30-character status is longer than 25, so it gets the caption font.
    m_status->setFont(status.size() > statusCaptionLength
                          ? PanelStyle::font(PanelStyle::Text::caption)
                          : PanelStyle::font(PanelStyle::Text::subheadline, QFont::Medium));
    // Clearing the minimum height that an earlier, longer status left behind lets the label shrink
    // while the new text is measured.
    m_status->setMinimumHeight(0);
    // On the one row of the wide shelf a long status takes the room of the button labels, the least needed
    // first: each button keeps its icon and its title as tooltip. The compact shelf's status has a row of its
    // own, which labels do not narrow.
    struct Labels {
        bool autoScroll, newPart, finish;
    };
    // The labels are dropped in order: autoScroll first, then newPart, then finish.
    const Labels steps[] = {
        {true, true, true}, {false, true, true}, {false, false, true}, {false, false, false}};
    // The compact shelf tries only the first step, with every label shown.
    const size_t stepCount = m_layout == CaptureShelfPlacement::Layout::wide ? std::size(steps) : 1;
    for (const Labels& labels : std::span(steps, stepCount)) {
        apply(*m_newPart, m_content.newPart, labels.newPart);
        apply(*m_autoScroll, m_content.autoScroll, labels.autoScroll);
        apply(*m_finish, m_content.finish, labels.finish);
        m_finish->setToolTip(m_content.finishTooltip);
        // Each try starts from the layout's default height, so a shelf that grew for an earlier
        // status shrinks back.
        setShelfHeight(static_cast<int>(CaptureShelfPlacement::size(m_layout).height()));
        // The first step that fits wins, so labels are dropped only as far as needed.
        if (statusFits()) {
            keepStatusLines();
            return;
        }
    }
    // Longer than its column holds even so (a failure with its cause): the shelf grows until every line
    // shows.
    const int needed = wrappedStatus().height() + targetLineHeight();
    // For example, a status that needs 90 px in a 60 px column makes the shelf 30 px taller. A
    // status that already fits adds nothing, because of std::max.
    setShelfHeight(height() + std::max(0, needed - m_statusColumn->height()));
    keepStatusLines();
}

void CaptureControls::keepStatusLines() {
    // The column's layout sizes the label by a width of its own choosing: hold it to the lines it needs at
    // the width it has.
    relayout();
    // The height is read between the two layout passes, once the label has its final width.
    m_status->setMinimumHeight(wrappedStatus().height());
    relayout();
}

void CaptureControls::relayout() {
    // The buttons' new sizes reach the shelf's layout through posted layout requests: deliver them first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Invalidating and then activating the layout forces its geometry to be worked out again at
    // once, instead of on the next event loop pass.
    layout()->invalidate();
    layout()->activate();
}

QRect CaptureControls::wrappedStatus() const {
    // The text is measured at the label's width with an unlimited height. The result is wider than
    // the label only when a single word cannot be broken.
    return m_status->fontMetrics().boundingRect(QRect(0, 0, m_status->width(), QWIDGETSIZE_MAX),
                                                Qt::TextWordWrap, m_status->text());
}

int CaptureControls::targetLineHeight() const {
    // The extra 1 px matches the column's spacing. isVisibleTo lets this work before the shelf
    // itself is shown.
    return m_target->isVisibleTo(this) ? m_target->sizeHint().height() + 1 : 0;
}

bool CaptureControls::statusFits() {
    relayout();
    const QRect wrapped = wrappedStatus();
    // A word wider than the column would be cut mid-glyph; more than three lines would not show.
    const int roomForLines = std::min(mostStatusLines * m_status->fontMetrics().lineSpacing(),
                                      m_statusColumn->height() - targetLineHeight());
    return wrapped.width() <= m_status->width() && wrapped.height() <= roomForLines;
}

void CaptureControls::setShelfHeight(int shelfHeight) {
    // An unchanged height skips the resize and the move.
    if (shelfHeight == height()) {
        return;
    }
    const QRect before = geometry();
    setFixedSize(width(), shelfHeight);
    if (m_growsUpward) {
        // Keeps the bottom edge in place. For example, with top 100 and height 60, bottom() is
        // 159, so growing to 80 puts the new top at 160 − 80 = 80.
        move(before.left(), before.bottom() + 1 - shelfHeight);
    }
}

void CaptureControls::refreshIndicator(CaptureShelfContent::Indicator indicator) {
    // The ratio is read each time, so the pixmaps stay sharp on whichever screen the shelf is on.
    const double ratio = devicePixelRatioF();
    // Recorded so that the spinner timer knows whether to keep redrawing.
    m_shownIndicator = indicator;
    switch (indicator) {
    case CaptureShelfContent::Indicator::attention:
        m_indicator->setPixmap(indicatorMark(QColor(255, 159, 10), true, ratio));
        break;
    case CaptureShelfContent::Indicator::recording:
        m_indicator->setPixmap(indicatorMark(QColor(78, 154, 255), false, ratio));
        break;
    case CaptureShelfContent::Indicator::working:
        m_indicator->setPixmap(spinnerFrame(QColor(78, 154, 255), m_spinnerStep, ratio));
        break;
    }
}

double CaptureControls::radius() const {
    // paintEvent and resizeEvent both use this radius, so the painted outline and the window mask
    // match.
    return m_layout == CaptureShelfPlacement::Layout::wide ? 30 : 22;
}

void CaptureControls::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PanelStyle::paintBackground(painter, QRectF(rect()), radius());
}

void CaptureControls::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Shaped to its rounded outline, so that corners stay clear without a compositor too.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), radius(), radius());
    // The mask is rebuilt on every resize, including the height changes made by setShelfHeight.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void CaptureControls::keyPressEvent(QKeyEvent* event) {
    // Escape cancels the whole capture through the model, and the event goes no further.
    if (event->key() == Qt::Key_Escape) {
        m_model.cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Ferrowind
