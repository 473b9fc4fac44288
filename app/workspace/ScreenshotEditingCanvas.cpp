/*
 * Turns mouse, key and menu input over the shown screenshot into edits on CaptureModel, and paints
 * drafts, redaction covers, previews and the selection on top. A left press only records the
 * point. Moving past dragDistance starts a drag whose kind beginDrag picks from the tool and what
 * lies under the press: drawing, adjusting the crop region, or changing an annotation. Release
 * either finishes the drag or counts as a click. Drafts live in m_drag, m_draftAnnotation and
 * m_textDraft until they go to the model through apply, replaceAnnotation or insertStep.
 * Selection, focus and the region draft sit in the shared CapturePreviewState, announced by
 * sharedStateChanged.
 */
#include "ScreenshotEditingCanvas.h"
#include "CanvasDrafts.h"
#include "InlineTextEditor.h"

#include <controller/CaptureModel.h>
#include <document/Overloaded.h>
#include <document/PixelGeometry.h>
#include <document/ScreenshotStepSequence.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

/// How far the pointer must travel, in points, before a press becomes a drag.
constexpr double dragDistance = 2;
// Orange used for mask previews and cut regions, filled at a low alpha.
const QColor previewOrange(255, 149, 0);

// Crop and cut edit m_state.regionDraft rather than annotations; selection painting and nudging
// are off for them.
bool isRegionTool(ScreenshotTool tool) {
    return tool == ScreenshotTool::crop || tool == ScreenshotTool::cut;
}

// A cosmetic pen keeps its one-pixel width whatever scale the painter has.
QPen dashedAccentPen(const QColor& accent) {
    QPen pen(accent, 1);
    pen.setDashPattern({4, 3});
    pen.setCosmetic(true);
    return pen;
}

/// A view rectangle grown outwards to whole device pixels, so that a cover leaves no partly covered pixel
/// at its edge.
QRectF deviceAligned(const QRectF& rect, double ratio) {
    // With ratio 2, a left edge of 10.3 becomes floor(20.6) / 2 = 10 and a right edge of 20.2
    // becomes ceil(40.4) / 2 = 20.5.
    return QRectF(QPointF(std::floor(rect.left() * ratio) / ratio, std::floor(rect.top() * ratio) / ratio),
                  QPointF(std::ceil(rect.right() * ratio) / ratio, std::ceil(rect.bottom() * ratio) / ratio));
}

QString trimmedText(const QString& value) {
    return value.trimmed();
}

} // namespace

ScreenshotEditingCanvas::ScreenshotEditingCanvas(CaptureModel& model, CapturePreviewState& state,
                                                 EditorToolOptions& options, QWidget* parent)
    : QWidget(parent), m_model(model), m_state(state), m_options(options),
      m_textEditor(new InlineTextEditor(this)) {
    // Strong focus lets keys reach the canvas; mouse tracking delivers moves with no button down
    // for the step preview.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_textEditor->hide();
    // The editor's frame height is fitted to its text, so it is moved as the text changes.
    connect(m_textEditor, &InlineTextEditor::textChanged, this, [this] {
        placeTextEditor();
        update();
    });
    connect(m_textEditor, &InlineTextEditor::finished, this, &ScreenshotEditingCanvas::finishText);
}

void ScreenshotEditingCanvas::setInputs(Inputs inputs) {
    // Only a tool change refreshes the accessible texts and drops the hover point used by the step
    // preview.
    if (inputs.tool != m_inputs.tool) {
        setAccessibleName(screenshotToolTitle(inputs.tool) + QStringLiteral(" Canvas"));
        setAccessibleDescription(screenshotToolHint(inputs.tool));
        setToolTip(screenshotToolHint(inputs.tool));
        m_hover.reset();
    }
    m_inputs = std::move(inputs);
    // The layout may have changed, so an open text editor is moved.
    placeTextEditor();
    update();
}

void ScreenshotEditingCanvas::clearDrafts() {
    m_drag.reset();
    m_draftAnnotation.reset();
    m_hover.reset();
    m_pressPoint.reset();
    // Shared state changes only when a text edit was open: the editor hides and annotationFocused
    // clears.
    if (m_textDraft) {
        m_textDraft.reset();
        m_textEditor->hide();
        m_state.annotationFocused = false;
        emit sharedStateChanged();
    }
    update();
}

EditingSpace ScreenshotEditingCanvas::space() const {
    // Rebuilt from the current layout and size on each use, so mappings follow resizes.
    return EditingSpace(m_inputs.layout, QSizeF(size()));
}

std::optional<ScreenshotAnnotation> ScreenshotEditingCanvas::selectedAnnotation() const {
    // Looked up by ID in the model's current list, so a deleted annotation yields nothing.
    if (!m_state.selectedAnnotationID) {
        return std::nullopt;
    }
    for (const ScreenshotAnnotation& annotation : m_model.annotations()) {
        if (annotation.id == *m_state.selectedAnnotationID) {
            return annotation;
        }
    }
    return std::nullopt;
}

void ScreenshotEditingCanvas::select(std::optional<QUuid> id) {
    // sharedStateChanged is emitted only for a real change.
    if (m_state.selectedAnnotationID == id) {
        return;
    }
    m_state.selectedAnnotationID = id;
    emit sharedStateChanged();
}

// Gestures.

void ScreenshotEditingCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press only records the point and modifiers; move and release decide between a drag and a
    // click.
    m_modifiers = event->modifiers();
    m_pressPoint = event->position();
}

void ScreenshotEditingCanvas::mouseMoveEvent(QMouseEvent* event) {
    m_modifiers = event->modifiers();
    if (!(event->buttons() & Qt::LeftButton) || !m_pressPoint) {
        // Without a held left button only the step tool tracks the pointer, for its preview.
        if (m_inputs.tool == ScreenshotTool::step) {
            m_hover = event->position();
            update();
        }
        return;
    }
    // Before a drag starts, moves under 2 points are ignored as jitter; once it has started, every
    // move counts.
    if (!m_drag && QLineF(*m_pressPoint, event->position()).length() < dragDistance) {
        return;
    }
    handleDrag(event->position());
}

void ScreenshotEditingCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressPoint) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_modifiers = event->modifiers();
    const bool dragged = m_drag.has_value();
    // A release past the threshold finishes a drag even with no move events before it, since
    // finishDrag begins one through handleDrag.
    if (dragged || QLineF(*m_pressPoint, event->position()).length() >= dragDistance) {
        finishDrag(event->position());
    } else {
        handleClick(event->position());
    }
    m_pressPoint.reset();
}

void ScreenshotEditingCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Double-click opens text editing on a text annotation under the pointer.
        openText(event->position());
    }
}

void ScreenshotEditingCanvas::leaveEvent(QEvent* event) {
    m_hover.reset();
    update();
    QWidget::leaveEvent(event);
}

void ScreenshotEditingCanvas::beginDrag(QPointF p) {
    const EditingSpace space = this->space();
    const QPointF s = space.sourcePoint(p);
    const ScreenshotTool tool = m_inputs.tool;
    // Cut always draws a new region, replacing any draft.
    if (tool == ScreenshotTool::cut) {
        m_drag = Drag{Drag::Draw{s}};
        return;
    }
    if (tool == ScreenshotTool::crop) {
        // With crop, pressing a handle of the existing draft adjusts it; pressing anywhere else
        // draws a new region.
        const auto handle = m_state.regionDraft ? cropHandle(p, *m_state.regionDraft, space) : std::nullopt;
        m_drag = handle ? Drag{Drag::Region{*m_state.regionDraft, *handle, s}} : Drag{Drag::Draw{s}};
        return;
    }
    // Redactions measure movement in source pixels and other annotations in output pixels,
    // matching what handleDrag uses later.
    const auto originFor = [&](const ScreenshotAnnotation& annotation) {
        return std::holds_alternative<ScreenshotAnnotation::Redact>(annotation.kind.value)
                   ? s
                   : space.outputPoint(p);
    };
    // The selected annotation's handles win over hitting another annotation under them.
    if (const auto selected = selectedAnnotation(); selected && participates(*selected, tool)) {
        if (const auto handle = nearestHandle(p, *selected, space)) {
            m_drag = Drag{Drag::Annotation{*selected, *handle, originFor(*selected)}};
            return;
        }
    }
    if (const auto hit = hitAnnotation(m_model.annotations(), tool, p, space)) {
        select(hit->id);
        m_drag = Drag{Drag::Annotation{*hit, CanvasHandle::move, originFor(*hit)}};
        return;
    }
    // Arrow and mask draw on empty space and clear the selection; with other tools m_drag stays
    // empty, so the gesture does nothing.
    if (tool == ScreenshotTool::arrow || tool == ScreenshotTool::mask) {
        select(std::nullopt);
        m_drag = Drag{Drag::Draw{s}};
    }
}

void ScreenshotEditingCanvas::handleDrag(QPointF p) {
    // An open text edit blocks every drag.
    if (m_textDraft || !m_pressPoint) {
        return;
    }
    if (!m_drag) {
        // The drag begins at the press point, so a drawn shape starts where the button went down.
        setFocus(Qt::MouseFocusReason);
        beginDrag(*m_pressPoint);
        if (!m_drag) {
            return;
        }
    }
    const EditingSpace space = this->space();
    const QPointF s = space.sourcePoint(p);
    const bool shift = m_modifiers.testFlag(Qt::ShiftModifier);
    std::visit(Overloaded{
                   [&](const Drag::Draw& draw) {
                       if (isRegionTool(m_inputs.tool)) {
                           m_state.regionDraft =
                               draftRegion(m_inputs.tool, draw.start, s, m_options, m_inputs.layout.crop());
                           emit sharedStateChanged();
                       } else {
                           m_draftAnnotation =
                               newAnnotation(m_inputs.tool, draw.start, s, shift, m_options, space);
                       }
                   },
                   [&](const Drag::Region& region) {
                       const bool movement = region.handle == CanvasHandle::move;
                       QRectF frame = adjustedFrame(region.frame, region.handle, s - region.origin, 4);
                       // The moved or resized frame is fitted to the crop ratio and then clamped
                       // to the layout's crop.
                       frame = cropRatioFrame(frame, region.handle, movement, m_options.cropRatio,
                                              m_inputs.layout.crop());
                       m_state.regionDraft = clampedFrame(frame, m_inputs.layout.crop());
                       emit sharedStateChanged();
                   },
                   [&](const Drag::Annotation& drag) {
                       const bool redaction =
                           std::holds_alternative<ScreenshotAnnotation::Redact>(drag.annotation.kind.value);
                       // A redaction follows the pointer in source pixels; the rest in output pixels, so
                       // they move smoothly across joints.
                       const QPointF current = redaction ? space.sourcePoint(p) : space.outputPoint(p);
                       // The offset is always taken from the original annotation and the drag
                       // origin, so each move recomputes the draft rather than adding to it.
                       m_draftAnnotation = adjustedAnnotation(drag.annotation, drag.handle,
                                                              current - drag.origin, shift, space);
                   },
               },
               m_drag->value);
    update();
}

void ScreenshotEditingCanvas::finishDrag(QPointF p) {
    // Applies the final pointer position before committing.
    handleDrag(p);
    if (!m_drag) {
        return;
    }
    const EditingSpace space = this->space();
    if (m_draftAnnotation) {
        if (const auto* drag = std::get_if<Drag::Annotation>(&m_drag->value)) {
            // A drag that leaves the annotation unchanged sends no replacement to the model.
            if (*m_draftAnnotation != drag->annotation) {
                m_model.replaceAnnotation(*m_draftAnnotation);
            }
            select(m_draftAnnotation->id);
        } else if (std::holds_alternative<Drag::Draw>(m_drag->value) &&
                   isBigEnough(*m_draftAnnotation, space)) {
            m_model.apply({ScreenshotEdit::Annotation{*m_draftAnnotation}});
            select(m_draftAnnotation->id);
        }
    }
    m_drag.reset();
    m_draftAnnotation.reset();
    update();
}

void ScreenshotEditingCanvas::handleClick(QPointF p) {
    if (m_drag || m_textDraft) {
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const EditingSpace space = this->space();
    // A click on an annotation only selects it; a click elsewhere clears the selection and lets
    // the text or step tool place its item.
    if (const auto hit = hitAnnotation(m_model.annotations(), m_inputs.tool, p, space)) {
        select(hit->id);
        update();
        return;
    }
    select(std::nullopt);
    if (m_inputs.tool == ScreenshotTool::text) {
        placeText(p);
    } else if (m_inputs.tool == ScreenshotTool::step) {
        placeStep(p);
    }
    update();
}

std::optional<QPointF> ScreenshotEditingCanvas::newTextPointer(QPointF q) const {
    // A pointer is added only when the option is on or the preset is a callout.
    if (!m_options.textHasPointer && m_options.textStyle.preset != TextPreset::callout) {
        return std::nullopt;
    }
    // The pointer's end sits 26 output pixels left of and 35 below the click, then is mapped to
    // source.
    return space().sourceKeepingOvershoot(QPointF(q.x() - 26, q.y() + 35));
}

void ScreenshotEditingCanvas::placeText(QPointF p) {
    const EditingSpace space = this->space();
    const QPointF q = space.outputPoint(p);
    const double outputWidth = m_inputs.layout.size().width();
    // The width is at least 48 and at most the output width; x shifts left to fit: with output
    // width 800, width 300 and a click at 700, x becomes 500.
    const double width = std::min(outputWidth, std::max(m_options.textWidth, 48.0));
    const QPointF origin = m_inputs.layout.sourcePoint(QPointF(std::min(outputWidth - width, q.x()), q.y()));
    const double height = m_options.textStyle.fittedHeight(QString(), width);
    ScreenshotAnnotation::Text text{QRectF(origin, QSizeF(width, height)), QString(), m_options.textStyle,
                                    newTextPointer(q)};
    // A fresh ID that is not in the model; finishText adds the annotation only if it is committed
    // with text.
    beginText(ScreenshotAnnotation{QUuid::createUuid(), {text}});
}

std::optional<QUuid> ScreenshotEditingCanvas::currentStepSeries() const {
    // An explicit series wins; otherwise numbering across parts uses the model's recovery ID, and
    // otherwise there is none.
    if (m_options.stepSeries) {
        return m_options.stepSeries;
    }
    if (m_options.stepAcrossParts) {
        return m_model.recoveryID();
    }
    return std::nullopt;
}

int ScreenshotEditingCanvas::nextStepNumber() const {
    // A chosen insertion number overrides the computed next number.
    if (m_options.stepInsertBefore) {
        return *m_options.stepInsertBefore;
    }
    const ScreenshotStepSequence sequence{m_model.selectedPartIndex(), currentStepSeries(),
                                          m_options.stepAcrossParts};
    return sequence.nextNumber(m_model.partEdits(), m_options.stepStart);
}

void ScreenshotEditingCanvas::placeStep(QPointF p) {
    ScreenshotAnnotation::Step step{space().sourcePoint(p), nextStepNumber(), currentStepSeries(),
                                    m_options.stepNote, m_options.stepStyle};
    const ScreenshotAnnotation annotation{QUuid::createUuid(), {step}};
    m_model.insertStep(annotation, m_options.stepStart, m_options.stepAcrossParts);
    select(annotation.id);
    // The insertion number and note apply to one step only and are cleared after it is placed.
    m_options.stepInsertBefore.reset();
    m_options.stepNote.clear();
    emit optionsChanged();
}

void ScreenshotEditingCanvas::openText(QPointF p) {
    const ScreenshotTool tool = m_inputs.tool;
    // Only the text and select tools open text editing on a double-click.
    if (m_textDraft || (tool != ScreenshotTool::text && tool != ScreenshotTool::select)) {
        return;
    }
    const auto hit = hitAnnotation(m_model.annotations(), tool, p, space());
    if (hit && std::holds_alternative<ScreenshotAnnotation::Text>(hit->kind.value)) {
        beginText(*hit);
    }
}

void ScreenshotEditingCanvas::beginText(const ScreenshotAnnotation& annotation) {
    const auto* text = std::get_if<ScreenshotAnnotation::Text>(&annotation.kind.value);
    if (!text) {
        return;
    }
    // Drag drafts are dropped so that none continues under the editor.
    m_drag.reset();
    m_draftAnnotation.reset();
    m_textDraft = TextDraft{annotation.id, text->frame, text->style, text->pointer};
    m_state.selectedAnnotationID = annotation.id;
    m_state.annotationFocused = true;
    m_textEditor->open(text->value);
    placeTextEditor();
    emit sharedStateChanged();
    update();
}

ScreenshotAnnotation::Text ScreenshotEditingCanvas::currentTextGeometry() const {
    const ScreenshotLayout& layout = m_inputs.layout;
    const double outputWidth = layout.size().width();
    const QString value = trimmedText(m_textEditor->value());
    // Whether the draft's ID is already in the model tells an edit from a new text.
    const bool existing = [&] {
        const auto annotations = m_model.annotations();
        return std::any_of(annotations.begin(), annotations.end(),
                           [&](const ScreenshotAnnotation& a) { return a.id == m_textDraft->id; });
    }();
    ScreenshotAnnotation::Text text;
    if (existing) {
        // Existing text keeps its width, trimmed to the output's right edge: projected x 700,
        // output width 800 and width 300 give 100, never below 1.
        const QRectF frame = standardized(m_textDraft->frame);
        const double projectedX = layout.projectedPoint(frame.topLeft()).x();
        text.frame =
            QRectF(frame.topLeft(),
                   QSizeF(std::min(frame.width(), std::max(outputWidth - projectedX, 1.0)), frame.height()));
        text.style = m_textDraft->style;
        text.pointer = m_textDraft->pointer;
    } else {
        // New text follows the current options and fits its x like placeText does.
        const double width = std::min(outputWidth, std::max(m_options.textWidth, 48.0));
        const QPointF projected = layout.projectedPoint(m_textDraft->frame.topLeft());
        const QPointF fitted(std::clamp(projected.x(), 0.0, std::max(outputWidth - width, 0.0)),
                             projected.y());
        text.frame = QRectF(layout.sourcePoint(fitted), QSizeF(width, 0));
        text.style = m_options.textStyle;
        text.pointer = m_textDraft->pointer ? m_textDraft->pointer : newTextPointer(fitted);
    }
    text.value = value;
    // The height is always refitted to the trimmed text and the final width.
    text.frame.setHeight(text.style.fittedHeight(value, text.frame.width()));
    return text;
}

void ScreenshotEditingCanvas::finishText(bool commit) {
    if (!m_textDraft) {
        return;
    }
    const ScreenshotAnnotation::Text text = currentTextGeometry();
    const auto annotations = m_model.annotations();
    const bool existing = std::any_of(annotations.begin(), annotations.end(),
                                      [&](const ScreenshotAnnotation& a) { return a.id == m_textDraft->id; });
    const ScreenshotAnnotation annotation{m_textDraft->id, {text}};
    // Committing empty text changes nothing in the model: an existing annotation keeps its old
    // text, and a new one also loses the selection.
    if (commit && !text.value.isEmpty()) {
        if (existing) {
            m_model.replaceAnnotation(annotation);
        } else {
            m_model.apply({ScreenshotEdit::Annotation{annotation}});
        }
    } else if (!existing) {
        m_state.selectedAnnotationID.reset();
    }
    m_textDraft.reset();
    m_textEditor->hide();
    m_state.annotationFocused = false;
    // Focus returns to the canvas so that keys reach it again.
    setFocus(Qt::OtherFocusReason);
    emit sharedStateChanged();
    update();
}

void ScreenshotEditingCanvas::placeTextEditor() {
    if (!m_textDraft) {
        return;
    }
    const EditingSpace space = this->space();
    const ScreenshotAnnotation::Text text = currentTextGeometry();
    const QPointF origin = space.viewPoint(m_inputs.layout.projectedPoint(text.frame.topLeft()));
    // The frame's width in view points, found by mapping a rectangle one unit high.
    const double width = space.viewRect(QRectF(QPointF(0, 0), QSizeF(text.frame.width(), 1))).width();
    m_textEditor->setGeometry(InlineTextEditor::placement(origin, width, size()));
}

// Keys.

void ScreenshotEditingCanvas::deleteSelection() {
    // Nothing is deleted while text is being edited or while the model is editing.
    if (!m_state.selectedAnnotationID || m_textDraft || m_model.isEditing()) {
        return;
    }
    m_model.deleteAnnotation(*m_state.selectedAnnotationID);
    select(std::nullopt);
    update();
}

void ScreenshotEditingCanvas::nudgeSelection(QPoint direction, bool large) {
    if (m_textDraft || isRegionTool(m_inputs.tool)) {
        return;
    }
    const auto selected = selectedAnnotation();
    if (!selected) {
        return;
    }
    // The step is 1, or 10 with Shift, in the units adjustedAnnotation takes for a move.
    const QPointF delta = QPointF(direction) * (large ? 10 : 1);
    const ScreenshotAnnotation moved =
        adjustedAnnotation(*selected, CanvasHandle::move, delta, false, space());
    if (moved != *selected) {
        m_model.replaceAnnotation(moved);
    }
}

void ScreenshotEditingCanvas::contextMenuEvent(QContextMenuEvent* event) {
    // No menu during a drag or a text edit, and none except over an annotation.
    if (m_drag || m_textDraft) {
        return;
    }
    const auto hit = hitAnnotation(m_model.annotations(), m_inputs.tool, QPointF(event->pos()), space());
    if (!hit) {
        return;
    }
    select(hit->id);
    update();
    QMenu menu(this);
    QAction* remove =
        menu.addAction(QStringLiteral("Delete"), this, &ScreenshotEditingCanvas::deleteSelection);
    remove->setShortcut(QKeySequence::Delete);
    remove->setEnabled(!m_model.isEditing());
    menu.exec(event->globalPos());
}

void ScreenshotEditingCanvas::keyPressEvent(QKeyEvent* event) {
    const bool large = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Without a selection, or while editing text, the key goes to the base class.
        if (m_state.selectedAnnotationID && !m_textDraft) {
            deleteSelection();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (m_textDraft) {
            // Escape cancels text editing, leaves a region tool, or otherwise drops drafts, hover
            // and selection.
            finishText(false);
        } else if (isRegionTool(m_inputs.tool)) {
            emit cancelTool();
        } else {
            m_drag.reset();
            m_draftAnnotation.reset();
            m_hover.reset();
            select(std::nullopt);
            update();
        }
        return;
    case Qt::Key_Left:
        nudgeSelection(QPoint(-1, 0), large);
        return;
    case Qt::Key_Right:
        nudgeSelection(QPoint(1, 0), large);
        return;
    case Qt::Key_Up:
        nudgeSelection(QPoint(0, -1), large);
        return;
    case Qt::Key_Down:
        nudgeSelection(QPoint(0, 1), large);
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ScreenshotEditingCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTextEditor();
}

// Drawing.

void ScreenshotEditingCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const EditingSpace space = this->space();
    // Later calls paint over earlier ones, so the region, selection and handles end up on top.
    paintLiveAnnotation(painter, space);
    paintStepPreview(painter, space);
    paintRedactions(painter, space);
    paintMaskPreview(painter, space);
    paintRegion(painter, space);
    paintSelection(painter, space);
}

namespace {

/// Runs `draw` with the painter scaled from output pixels to view points.
template <typename Draw> void inOutputPixels(QPainter& painter, const EditingSpace& space, Draw draw) {
    const QPointF scale = space.outputPerView();
    // A scale of zero or less cannot be inverted, so nothing is drawn.
    if (scale.x() <= 0 || scale.y() <= 0) {
        return;
    }
    painter.save();
    painter.scale(1 / scale.x(), 1 / scale.y());
    draw();
    painter.restore();
}

} // namespace

void ScreenshotEditingCanvas::paintLiveAnnotation(QPainter& painter, const EditingSpace& space) const {
    std::optional<ScreenshotAnnotation> live = m_draftAnnotation;
    // On a clean background the selected annotation is drawn here as well; redactions are skipped
    // because paintRedactions covers them.
    if (!live && m_inputs.usesCleanBackground && !m_textDraft) {
        live = selectedAnnotation();
    }
    if (!live || std::holds_alternative<ScreenshotAnnotation::Redact>(live->kind.value)) {
        return;
    }
    if (const auto projected = live->projected(space.layout())) {
        inOutputPixels(painter, space, [&] { projected->draw(painter); });
    }
}

void ScreenshotEditingCanvas::paintStepPreview(QPainter& painter, const EditingSpace& space) const {
    if (m_inputs.tool != ScreenshotTool::step || m_drag || m_textDraft || !m_hover) {
        return;
    }
    // The hover preview shows the number the next step would get, at 70% opacity.
    const ScreenshotAnnotation::Step step{space.outputPoint(*m_hover), nextStepNumber(), currentStepSeries(),
                                          QString(), m_options.stepStyle};
    painter.save();
    painter.setOpacity(0.7);
    inOutputPixels(painter, space, [&] { ScreenshotAnnotation{QUuid(), {step}}.draw(painter); });
    painter.restore();
}

void ScreenshotEditingCanvas::paintRedactions(QPainter& painter, const EditingSpace& space) const {
    const double ratio = devicePixelRatioF();
    std::vector<ScreenshotAnnotation> redactions;
    for (const ScreenshotAnnotation& annotation : m_model.annotations()) {
        // An annotation being dragged is drawn from its draft, not at its old place.
        const bool replaced = m_draftAnnotation && m_draftAnnotation->id == annotation.id;
        if (!replaced && std::holds_alternative<ScreenshotAnnotation::Redact>(annotation.kind.value)) {
            redactions.push_back(annotation);
        }
    }
    painter.save();
    // Antialiasing is off so covers have hard edges with no half-covered pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const ScreenshotAnnotation& annotation : redactions) {
        const auto& redact = std::get<ScreenshotAnnotation::Redact>(annotation.kind.value);
        for (const QRectF& piece : space.viewPieces(expandedToWholePixels(redact.rect))) {
            painter.fillRect(deviceAligned(piece, ratio), Qt::black);
        }
    }
    if (m_draftAnnotation) {
        if (const auto* redact = std::get_if<ScreenshotAnnotation::Redact>(&m_draftAnnotation->kind.value)) {
            // The image under a draft is not redacted yet, and its smooth scaling mixes every device pixel
            // with its neighbours up to one image pixel away: the cover reaches that far, so nothing hidden
            // shows at its rim at any zoom.
            const QPointF reach = space.viewPoint(QPointF(1, 1));
            for (const QRectF& piece : space.viewPieces(expandedToWholePixels(redact->rect))) {
                const QRectF grown = piece.adjusted(-reach.x(), -reach.y(), reach.x(), reach.y());
                painter.fillRect(deviceAligned(grown, ratio), Qt::black);
            }
        }
    }
    painter.restore();
}

void ScreenshotEditingCanvas::paintMaskPreview(QPainter& painter, const EditingSpace& space) const {
    if (m_inputs.maskPreview.empty()) {
        return;
    }
    QColor fill = previewOrange;
    fill.setAlphaF(0.26f);
    painter.save();
    painter.setPen(QPen(previewOrange, 1.5));
    painter.setBrush(fill);
    for (const QRectF& rect : m_inputs.maskPreview) {
        for (const QRectF& piece : space.viewPieces(rect)) {
            painter.drawRect(piece);
        }
    }
    painter.restore();
}

void ScreenshotEditingCanvas::paintRegion(QPainter& painter, const EditingSpace& space) const {
    if (!m_state.regionDraft || !isRegionTool(m_inputs.tool)) {
        return;
    }
    const QColor accent = palette().color(QPalette::Highlight);
    const std::vector<QRectF> pieces = space.viewPieces(*m_state.regionDraft);
    painter.save();
    if (m_inputs.tool == ScreenshotTool::crop) {
        QPainterPath outside;
        // With odd-even filling, each region piece cuts a hole in the view-sized rectangle, so
        // only the area outside the crop is darkened.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(rect());
        for (const QRectF& piece : pieces) {
            outside.addRect(piece);
        }
        painter.fillPath(outside, QColor(0, 0, 0, 107));
    } else {
        QColor fill = previewOrange;
        fill.setAlphaF(0.25f);
        for (const QRectF& piece : pieces) {
            painter.fillRect(piece, fill);
        }
    }
    painter.setPen(dashedAccentPen(accent));
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& piece : pieces) {
        painter.drawRect(piece);
    }
    painter.restore();
    if (m_inputs.tool == ScreenshotTool::crop) {
        for (const auto& [handle, position] : cropHandles(*m_state.regionDraft, space)) {
            paintHandle(painter, position);
        }
    }
}

void ScreenshotEditingCanvas::paintSelection(QPainter& painter, const EditingSpace& space) const {
    // No selection is painted during a text edit or with a region tool.
    if (m_textDraft || isRegionTool(m_inputs.tool)) {
        return;
    }
    const std::optional<ScreenshotAnnotation> shown =
        m_draftAnnotation ? m_draftAnnotation : selectedAnnotation();
    if (!shown) {
        return;
    }
    const QColor accent = palette().color(QPalette::Highlight);
    painter.save();
    painter.setPen(dashedAccentPen(accent));
    painter.setBrush(Qt::NoBrush);
    // Arrows get handles only, with no bounding box.
    if (const auto* redact = std::get_if<ScreenshotAnnotation::Redact>(&shown->kind.value)) {
        for (const QRectF& piece : space.viewPieces(redact->rect)) {
            painter.drawRect(piece);
        }
    } else if (!std::holds_alternative<ScreenshotAnnotation::Arrow>(shown->kind.value)) {
        if (const auto projected = shown->projected(space.layout())) {
            painter.drawRect(space.viewRect(annotationBounds(*projected)));
        }
    }
    painter.restore();
    for (const auto& [handle, position] : annotationHandles(*shown, space)) {
        paintHandle(painter, position);
    }
}

void ScreenshotEditingCanvas::paintHandle(QPainter& painter, QPointF center) const {
    painter.save();
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    painter.setBrush(Qt::white);
    // A 7×7 rounded square centred on the handle position.
    painter.drawRoundedRect(QRectF(center - QPointF(3.5, 3.5), QSizeF(7, 7)), 1.5, 1.5);
    painter.restore();
}

} // namespace Ferrowind
