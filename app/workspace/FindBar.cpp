/*
 * Builds the find bar row: a search icon button, the query field, a busy indicator, a status label
 * and previous, next and close buttons. User actions leave as signals while the workspace pushes
 * results back through setState; the bar keeps no search state of its own. An event filter on the
 * field adds Escape to close and Shift+Return to go back, and the icons are redrawn from the
 * palette whenever it changes.
 */
#include "FindBar.h"

#include <app/common/SymbolIcon.h>

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

namespace Ferrowind {

namespace {

// Makes a flat icon button whose accessible name is the title and whose tooltip appends the keys
// in the platform's notation, e.g. "Next Match (Ctrl+G)"; with empty keys the tooltip is the title
// alone. The keys are only shown, no shortcut is registered here. Tab focus alone means a click
// does not pull focus out of the field.
QToolButton* iconButton(const QString& title, const QKeySequence& keys, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setAccessibleName(title);
    button->setToolTip(keys.isEmpty() ? title
                                      : title + QStringLiteral(" (") +
                                            keys.toString(QKeySequence::NativeText) + QStringLiteral(")"));
    button->setIconSize(QSize(14, 14));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

FindBar::FindBar(QWidget* parent)
    : QWidget(parent), m_searchIcon(iconButton(QStringLiteral("Focus Search Field"), {}, this)),
      m_field(new QLineEdit(this)), m_busy(new QProgressBar(this)), m_status(new QLabel(this)),
      m_previous(
          iconButton(QStringLiteral("Previous Match"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), this)),
      m_next(iconButton(QStringLiteral("Next Match"), QKeySequence(Qt::CTRL | Qt::Key_G), this)),
      m_close(iconButton(QStringLiteral("Close Find"), QKeySequence(Qt::Key_Escape), this)) {
    setMaximumWidth(450);
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumWidth(140);
    m_field->installEventFilter(this);
    // A range of 0…0 turns the progress bar into an indeterminate busy indicator.
    m_busy->setRange(0, 0);
    m_busy->setFixedSize(28, 5);
    m_busy->setTextVisible(false);
    m_busy->setAccessibleName(QStringLiteral("Searching capture"));
    QFont caption = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    caption.setPointSizeF(font().pointSizeF() * 0.9);
    m_status->setFont(caption);
    m_status->setForegroundRole(QPalette::PlaceholderText);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_searchIcon);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_busy);
    layout->addWidget(m_status);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_close);

    connect(m_searchIcon, &QToolButton::clicked, this, &FindBar::focusField);
    connect(m_field, &QLineEdit::textEdited, this, &FindBar::queryEdited);
    // Plain Return moves to the next match; Shift+Return is consumed by the event filter before
    // the field can report it.
    connect(m_field, &QLineEdit::returnPressed, this, &FindBar::next);
    connect(m_previous, &QToolButton::clicked, this, &FindBar::previous);
    connect(m_next, &QToolButton::clicked, this, &FindBar::next);
    connect(m_close, &QToolButton::clicked, this, &FindBar::closeRequested);
    // Icons are drawn once before any palette change arrives, and setState({}) starts the bar
    // empty: no placeholder, no busy indicator, no status and both arrows disabled.
    refreshIcons();
    setState({});
}

// The status label is hidden while searching, so it never shows beside the busy indicator, and
// also whenever its text is empty.
void FindBar::setState(const State& state) {
    m_field->setPlaceholderText(state.placeholder);
    m_busy->setVisible(state.searching);
    m_status->setText(state.status);
    m_status->setVisible(!state.searching && !state.status.isEmpty());
    m_previous->setEnabled(state.canMove);
    m_next->setEnabled(state.canMove);
}

// Selecting all lets the next keystroke replace the previous query.
void FindBar::focusField() {
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FindBar::clear() {
    m_field->clear();
}

// Focus changes of the field are reported but passed on. Escape and Shift+Return or Shift+Enter
// are consumed, so the field never sees them; other keys, plain Return included, reach the field
// as usual.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            emit focusChanged(event->type() == QEvent::FocusIn);
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                emit closeRequested();
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                key->modifiers().testFlag(Qt::ShiftModifier)) {
                emit previous();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Each glyph is drawn in a palette colour given at creation, so a palette change, such as a switch
// between light and dark, needs them drawn again.
void FindBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        refreshIcons();
    }
    QWidget::changeEvent(event);
}

// The search icon takes the muted placeholder colour; the three action buttons take the button
// text colour.
void FindBar::refreshIcons() {
    const QColor colour = palette().color(QPalette::PlaceholderText);
    const QColor buttons = palette().color(QPalette::ButtonText);
    m_searchIcon->setIcon(symbolGlyph(QStringLiteral("magnifyingglass"), colour, 14));
    m_previous->setIcon(symbolGlyph(QStringLiteral("chevron.up"), buttons, 14));
    m_next->setIcon(symbolGlyph(QStringLiteral("chevron.down"), buttons, 14));
    m_close->setIcon(symbolGlyph(QStringLiteral("xmark"), buttons, 14));
}

} // namespace Ferrowind
