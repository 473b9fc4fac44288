/*
 * Builds the floating text panel: a plain text field above right-aligned Cancel and Done buttons,
 * which end in finished(false) and finished(true). The caller opens it with the current value,
 * reads value() as the field changes, and positions it with the static placement helper. An event
 * filter on the field maps Escape to cancel and Ctrl+Return or Ctrl+Enter to commit.
 */
#include "InlineTextEditor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace Ferrowind {

namespace {

// The panel's fixed height and the narrowest width it takes, whatever the box's width, in pixels.
constexpr int panelHeight = 65;
constexpr int narrowestPanel = 130;

} // namespace

InlineTextEditor::InlineTextEditor(QWidget* parent)
    : QFrame(parent), m_field(new QPlainTextEdit(this)),
      m_done(new QPushButton(QStringLiteral("Done"), this)) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_field->setAccessibleName(QStringLiteral("Annotation Text"));
    // Tab moves focus to the buttons instead of inserting a tab character.
    m_field->setTabChangesFocus(true);
    m_field->installEventFilter(this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_done->setDefault(true);
    m_done->setToolTip(QStringLiteral("Done (Ctrl+Enter)"));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_done);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_field, 1);
    layout->addLayout(buttons);

    connect(m_field, &QPlainTextEdit::textChanged, this, &InlineTextEditor::textChanged);
    connect(cancel, &QPushButton::clicked, this, [this] { emit finished(false); });
    connect(m_done, &QPushButton::clicked, this, [this] { emit finished(true); });
}

// The cursor goes to the end so typing continues the existing text; raise puts the panel above its
// sibling widgets before it takes focus.
void InlineTextEditor::open(const QString& value) {
    m_field->setPlainText(value);
    m_field->moveCursor(QTextCursor::End);
    show();
    raise();
    m_field->setFocus(Qt::OtherFocusReason);
}

QString InlineTextEditor::value() const {
    return m_field->toPlainText();
}

// The width is the box width, at least 130 but never wider than the canvas; the origin is then
// clamped so the panel stays on the canvas. E.g. a 100-wide box at x 500 on a 560×400 canvas gets
// width 130 and x min(500, 430) = 430. On a canvas under 65 high, y becomes 0 and the panel runs
// past the bottom.
QRect InlineTextEditor::placement(QPointF boxOrigin, double boxWidth, QSize canvasSize) {
    const int width = std::min(std::max(static_cast<int>(boxWidth), narrowestPanel), canvasSize.width());
    const int x = std::max(0, std::min(static_cast<int>(boxOrigin.x()), canvasSize.width() - width));
    const int y = std::max(0, std::min(static_cast<int>(boxOrigin.y()), canvasSize.height() - panelHeight));
    return QRect(x, y, std::max(width, 1), panelHeight);
}

// Escape and Ctrl+Return or Ctrl+Enter are consumed before the field sees them; plain Return still
// inserts a line break.
bool InlineTextEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            emit finished(false);
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && key->modifiers().testFlag(Qt::ControlModifier)) {
            emit finished(true);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace Ferrowind
