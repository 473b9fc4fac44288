/*
 * A transparent layer over the shown image that turns pointer and key events into a text selection
 * through ScreenshotTextPlacements. It paints the reviewed line, the find match and the selection
 * as translucent fills. View points are scaled to image pixels by the widget's size against
 * m_imageSize, so the whole image is taken to fill the whole widget. A selection is an anchor and
 * a focus position: selectedRange orders them, and updateSelectedText recomputes the text.
 * Presses, keys and menu actions report the text at once, while drags report it on release. A
 * press that misses the text clears the selection and records m_dragStart, and moving far enough
 * from there requests an image drag.
 */
#include "ScreenshotTextSelectionView.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace Ferrowind {

namespace {

/// How far the pointer moves from a press beside the text before the image is dragged out, in points.
constexpr double dragDistance = 4.0;

// Alpha 66 and 140 out of 255 let the image show through the marks.
const QColor reviewedColour = QColor(10, 132, 255, 66);
const QColor matchColour = QColor(255, 204, 0, 140);

bool isCopy(const QKeyEvent* key) {
    return key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier;
}

bool isSelectAll(const QKeyEvent* key) {
    return key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier;
}

} // namespace

ScreenshotTextSelectionView::ScreenshotTextSelectionView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // No focus until configure finds text, so an empty layer never takes keys from the workspace.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Screenshot text"));
}

void ScreenshotTextSelectionView::configure(const std::vector<ScreenshotText::Line>& lines, QSize imageSize) {
    // Repeating the same lines and size keeps the current selection.
    if (imageSize == m_imageSize && lines == m_lines) {
        return;
    }
    m_lines = lines;
    m_imageSize = imageSize;
    // Old positions index the old placements, so they are dropped along with them.
    m_placements = ScreenshotTextPlacements(lines);
    m_anchor.reset();
    m_focus.reset();
    m_selectedText.reset();
    // Only a layer with text takes the keyboard, so that Ctrl+C and Ctrl+A reach it.
    setFocusPolicy(m_placements.isEmpty() ? Qt::NoFocus : Qt::ClickFocus);
    QStringList texts;
    for (const auto& placement : m_placements.placements()) {
        texts.append(placement.text());
    }
    // Assistive technology gets the selectable text, one placement per line.
    setAccessibleDescription(texts.join(QLatin1Char('\n')));
    update();
}

void ScreenshotTextSelectionView::setFindMatch(const std::optional<ScreenshotTextMatch>& match) {
    if (match != m_findMatch) {
        m_findMatch = match;
        update();
    }
}

void ScreenshotTextSelectionView::setReviewedLine(const std::optional<int>& line) {
    if (line != m_reviewedLine) {
        m_reviewedLine = line;
        update();
    }
}

QPointF ScreenshotTextSelectionView::toView(QPointF image) const {
    if (m_imageSize.isEmpty()) {
        return {};
    }
    // An image 2000 pixels wide shown 1000 pixels wide maps image x 400 to view x 200; the guard
    // above avoids dividing by an empty size.
    return {image.x() * width() / m_imageSize.width(), image.y() * height() / m_imageSize.height()};
}

QPointF ScreenshotTextSelectionView::toImage(QPointF view) const {
    if (width() <= 0 || height() <= 0) {
        return {};
    }
    return {view.x() * m_imageSize.width() / width(), view.y() * m_imageSize.height() / height()};
}

std::optional<ScreenshotTextSelectionView::Position>
ScreenshotTextSelectionView::positionAt(QPointF viewPoint, bool allowOutsideText, bool selectingWord) const {
    if (width() <= 0 || height() <= 0 || m_imageSize.isEmpty()) {
        return std::nullopt;
    }
    return m_placements.position(toImage(viewPoint), allowOutsideText, selectingWord);
}

std::optional<std::pair<ScreenshotTextSelectionView::Position, ScreenshotTextSelectionView::Position>>
ScreenshotTextSelectionView::selectedRange() const {
    // A collapsed selection, as a plain click leaves, counts as none.
    if (!m_anchor || !m_focus || *m_anchor == *m_focus) {
        return std::nullopt;
    }
    // Positions order by placement, then offset, so the range starts with whichever of anchor and
    // focus comes first.
    return std::pair{std::min(*m_anchor, *m_focus), std::max(*m_anchor, *m_focus)};
}

void ScreenshotTextSelectionView::updateSelectedText(bool notify) {
    // Repaints before the comparison, so a moved highlight is drawn even when its text has not
    // changed.
    update();
    const auto range = selectedRange();
    const std::optional<QString> text =
        range ? std::optional(m_placements.text(range->first, range->second)) : std::nullopt;
    // With the text unchanged, neither the signal nor the accessibility event goes out.
    if (text == m_selectedText) {
        return;
    }
    m_selectedText = text;
    if (notify) {
        emit selectionChanged(m_selectedText);
    }
    QAccessibleTextSelectionEvent accessible(this, 0, 0);
    QAccessible::updateAccessibility(&accessible);
}

void ScreenshotTextSelectionView::selectWord(Position position) {
    const auto [start, end] = m_placements.wordRange(position);
    m_anchor = start;
    m_focus = end;
    updateSelectedText(true);
}

void ScreenshotTextSelectionView::selectAll() {
    if (const auto whole = m_placements.wholeRange()) {
        m_anchor = whole->first;
        m_focus = whole->second;
        updateSelectedText(true);
    }
}

void ScreenshotTextSelectionView::copy() {
    if (m_selectedText) {
        QGuiApplication::clipboard()->setText(*m_selectedText);
    }
}

void ScreenshotTextSelectionView::press(QMouseEvent* event, bool selectingWord) {
    // Cleared first, so only a press that misses the text can start an image drag.
    m_dragStart.reset();
    // With Alt held the text is not hit-tested, so any press clears the selection and arms the
    // image drag.
    if (!event->modifiers().testFlag(Qt::AltModifier)) {
        // Only a press on a line or within its reach selects; allowOutsideText is false.
        if (const auto position = positionAt(event->position(), false, selectingWord)) {
            setFocus(Qt::MouseFocusReason);
            if (selectingWord) {
                selectWord(*position);
                return;
            }
            // Shift extends the selection from where it started.
            if (!event->modifiers().testFlag(Qt::ShiftModifier) || !m_anchor) {
                // Without an anchor, a Shift press acts like a plain one.
                m_anchor = position;
            }
            m_focus = position;
            updateSelectedText(true);
            return;
        }
    }
    // A miss clears and reports the selection, then records where the image drag may begin.
    m_anchor.reset();
    m_focus.reset();
    updateSelectedText(true);
    m_dragStart = event->position();
}

void ScreenshotTextSelectionView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    press(event, false);
}

void ScreenshotTextSelectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    press(event, true);
}

void ScreenshotTextSelectionView::mouseMoveEvent(QMouseEvent* event) {
    // With no left button down, a move only updates the pointer shape.
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        updateCursor(event->position());
        return;
    }
    if (m_dragStart) {
        const QPointF moved = event->position() - *m_dragStart;
        // A move of (3, 3) gives 4.24, at least dragDistance, so the drag is requested; resetting
        // m_dragStart keeps it from being requested twice.
        if (std::hypot(moved.x(), moved.y()) >= dragDistance) {
            m_dragStart.reset();
            emit imageDragRequested();
        }
        return;
    }
    // Without an anchor, as after an image drag was requested, moves do nothing.
    if (!m_anchor) {
        return;
    }
    autoScroll(event->position());
    // allowOutsideText is true, so dragging between or beyond lines still extends to the nearest
    // line.
    const auto position = positionAt(event->position(), true, false);
    if (position && position != m_focus) {
        m_focus = position;
        // No report during the drag; mouseReleaseEvent reports the final text.
        updateSelectedText(false);
    }
}

void ScreenshotTextSelectionView::mouseReleaseEvent(QMouseEvent* event) {
    m_dragStart.reset();
    // Emitted on every release, even when unchanged, so listeners always get a drag's final text.
    emit selectionChanged(m_selectedText);
    QWidget::mouseReleaseEvent(event);
}

bool ScreenshotTextSelectionView::event(QEvent* event) {
    // The workspace's Ctrl+C copies the image and its Ctrl+A does nothing; with text selected here, the keys
    // belong to the text.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((isCopy(key) && m_selectedText) || (isSelectAll(key) && !m_placements.isEmpty())) {
            // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing
            // the workspace shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ScreenshotTextSelectionView::keyPressEvent(QKeyEvent* event) {
    // Same conditions as the override in event(), so the keys claimed there are handled here.
    if (isCopy(event) && m_selectedText) {
        copy();
        return;
    }
    if (isSelectAll(event) && !m_placements.isEmpty()) {
        selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScreenshotTextSelectionView::contextMenuEvent(QContextMenuEvent* event) {
    // A right click without a selection first selects the word under the pointer, as a double
    // click would.
    if (!selectedRange()) {
        if (const auto position = positionAt(event->pos(), false, true)) {
            selectWord(*position);
        }
    }
    if (!selectedRange()) {
        return;
    }
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), this, &ScreenshotTextSelectionView::copy);
    menu.exec(event->globalPos());
}

void ScreenshotTextSelectionView::fill(QPainter& painter, const QRectF& imageRect,
                                       const QColor& colour) const {
    // Both corners are scaled separately; the scaling keeps the rectangle axis-aligned.
    const QRectF rect(toView(imageRect.topLeft()), toView(imageRect.bottomRight()));
    painter.fillRect(rect, colour);
}

void ScreenshotTextSelectionView::paintEvent(QPaintEvent* event) {
    if (m_imageSize.isEmpty()) {
        return;
    }
    QPainter painter(this);
    // Fills stay within the region being repainted.
    painter.setClipRegion(event->region());
    // The reviewed line is marked by its bounds even where it cannot be selected.
    if (m_reviewedLine && *m_reviewedLine >= 0 && *m_reviewedLine < static_cast<int>(m_lines.size())) {
        // m_reviewedLine is a line index, not a placement index, so it is checked against m_lines
        // and painted from the line's own bounds.
        fill(painter, m_lines[static_cast<std::size_t>(*m_reviewedLine)].bounds, reviewedColour);
    }
    // Painted after the reviewed line and before the selection, so the selection lies on top.
    if (m_findMatch) {
        for (const QRectF& rect : m_placements.matchRects(*m_findMatch)) {
            fill(painter, rect, matchColour);
        }
    }
    if (const auto range = selectedRange()) {
        QColor selection = palette().color(QPalette::Highlight);
        // The palette's highlight at about half opacity, so the image shows beneath it.
        selection.setAlphaF(0.48f);
        for (const QRectF& rect : m_placements.rangeRects(range->first, range->second)) {
            fill(painter, rect, selection);
        }
    }
}

void ScreenshotTextSelectionView::updateCursor(QPointF viewPoint) {
    // Uses the same reach as a press, so the I-beam shows only where a press would select.
    const bool overText = positionAt(viewPoint, false, false).has_value();
    if (overText) {
        setCursor(Qt::IBeamCursor);
    } else {
        unsetCursor();
    }
}

void ScreenshotTextSelectionView::autoScroll(QPointF viewPoint) {
    // The nearest QScrollArea among the ancestors is scrolled; without one nothing happens.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(ancestor)) {
            // mapTo needs area->widget() to be an ancestor of this view, as it is when the view
            // lies inside the scrolled content.
            const QPoint inContent = mapTo(area->widget(), viewPoint.toPoint());
            // A 16-pixel margin around the pointer's point is brought into view.
            area->ensureVisible(inContent.x(), inContent.y(), 16, 16);
            return;
        }
    }
}

} // namespace Ferrowind
