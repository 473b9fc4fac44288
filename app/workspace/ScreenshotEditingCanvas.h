#pragma once

#include "CanvasHitTesting.h"
#include "CapturePreviewState.h"
#include "EditingSpace.h"
#include "EditorToolOptions.h"

#include <document/ScreenshotAnnotation.h>

#include <QWidget>

#include <optional>
#include <variant>
#include <vector>

namespace Ferrowind {

class CaptureModel;
class InlineTextEditor;

/// The layer over the shown image while a tool other than View is active. It turns pointer gestures and keys
/// into annotations, crop frames and cut bands, and draws only what is live: drafts, the annotation being
/// edited (left out of the background), redactions, selection outlines and grips. Every change to the
/// capture goes through the controller; the selection, the region draft and typing focus live in the
/// workspace's state, which the canvas shares.
class ScreenshotEditingCanvas final : public QWidget {
    Q_OBJECT

public:
    /// What the workspace decides about the canvas.
    struct Inputs {
        ScreenshotTool tool = ScreenshotTool::view;
        /// For the crop tool the whole source image, else the layout of the part's edits.
        ScreenshotLayout layout{QRectF(), {}};
        /// The background leaves out the selected annotation, so the canvas draws it.
        bool usesCleanBackground = false;
        /// Redaction matches shown but not applied, in source pixels.
        std::vector<QRectF> maskPreview;
    };

    /// A gesture in progress.
    struct Drag {
        struct Draw {
            QPointF start; ///< source pixels
        };
        struct Region {
            QRectF frame;
            CanvasHandle handle;
            QPointF origin; ///< source pixels
        };
        struct Annotation {
            ScreenshotAnnotation annotation;
            CanvasHandle handle;
            QPointF origin; ///< output pixels, source pixels for a redaction
        };
        std::variant<Draw, Region, Annotation> value;
    };

    /// The text annotation being typed.
    struct TextDraft {
        QUuid id;
        QRectF frame; ///< source pixels
        TextStyle style;
        std::optional<QPointF> pointer;
    };

    ScreenshotEditingCanvas(CaptureModel& model, CapturePreviewState& state, EditorToolOptions& options,
                            QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    /// Drops the drag, drafts, hover and an open text without committing anything.
    void clearDrafts();

    bool isTyping() const { return m_textDraft.has_value(); }
    InlineTextEditor* textEditor() const { return m_textEditor; }
    /// Closes the open text, committing it when asked.
    void finishText(bool commit);
    /// Deletes the selected annotation.
    void deleteSelection();
    /// Moves the selected annotation one step (ten with Shift) along `direction`.
    void nudgeSelection(QPoint direction, bool large);

signals:
    /// The shared selection, region draft or typing focus changed.
    void sharedStateChanged();
    /// The shared tool options changed (the step tool used up an inserted number or a note).
    void optionsChanged();
    /// Asks the workspace to leave the crop or cut tool.
    void cancelTool();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// The delete command of the annotation under the pointer.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    EditingSpace space() const;
    std::optional<ScreenshotAnnotation> selectedAnnotation() const;
    void select(std::optional<QUuid> id);

    void beginDrag(QPointF viewPoint);
    void handleDrag(QPointF viewPoint);
    void finishDrag(QPointF viewPoint);
    void handleClick(QPointF viewPoint);
    void openText(QPointF viewPoint);
    void placeText(QPointF viewPoint);
    void placeStep(QPointF viewPoint);
    void beginText(const ScreenshotAnnotation& text);
    /// The frame, style and pointer of the open text as typed so far.
    ScreenshotAnnotation::Text currentTextGeometry() const;
    void placeTextEditor();

    std::optional<QUuid> currentStepSeries() const;
    int nextStepNumber() const;
    std::optional<QPointF> newTextPointer(QPointF outputPoint) const;

    void paintLiveAnnotation(QPainter& painter, const EditingSpace& space) const;
    void paintStepPreview(QPainter& painter, const EditingSpace& space) const;
    void paintRedactions(QPainter& painter, const EditingSpace& space) const;
    void paintMaskPreview(QPainter& painter, const EditingSpace& space) const;
    void paintRegion(QPainter& painter, const EditingSpace& space) const;
    void paintSelection(QPainter& painter, const EditingSpace& space) const;
    void paintHandle(QPainter& painter, QPointF center) const;

    CaptureModel& m_model;
    CapturePreviewState& m_state;
    EditorToolOptions& m_options;
    Inputs m_inputs;

    std::optional<Drag> m_drag;
    std::optional<ScreenshotAnnotation> m_draftAnnotation;
    std::optional<QPointF> m_hover;
    std::optional<TextDraft> m_textDraft;
    std::optional<QPointF> m_pressPoint;
    Qt::KeyboardModifiers m_modifiers;
    InlineTextEditor* m_textEditor;
};

} // namespace Ferrowind
