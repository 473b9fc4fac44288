/*
 * Drives a real `CapturePreview` widget over a capture built by `CaptureModelFixture`, sending
 * mouse and key events straight to its editing canvas and checking the annotations, edits and
 * state that the model and preview end up with. The fixture constructor builds the browser, model
 * and preview and finishes a capture. Each test then calls `useTool` before giving input, and
 * every input helper calls `settle` so that the model's changes are applied before they are
 * checked. Undo goes through the model. `RedactionPreviewTest` reuses the fixture with a wider
 * page in a narrow window and inspects the shown pixels.
 */
#include <support/SelectionCommands.h>

#include <app/common/CaptureMenuCommands.h>
#include <app/workspace/CapturePreview.h>
#include <app/workspace/EditorToolInspector.h>
#include <app/workspace/InlineTextEditor.h>
#include <app/workspace/ScreenshotCanvas.h>
#include <app/workspace/ScreenshotEditingCanvas.h>
#include <controller/CaptureModel.h>
#include <support/CaptureModelFixture.h>
#include <support/SyntheticPage.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// Wraps a cut along `axis` from `start` to `end` as the edit the model stores, for comparing with
// `edits()`.
ScreenshotEdit cutEdit(ScreenshotCut::Axis axis, double start, double end) {
    return {ScreenshotEdit::Cut{ScreenshotCut{axis, start, end}}};
}

/// The workspace showing a one-part capture 200 pixels wide at one point per pixel, so view points on the
/// editing canvas are source pixels.
class ScreenshotEditingCanvasTest : public CaptureModelFixture {
protected:
    // A 320-point browser in a 1000-point window. The capture below is 320 - 120 = 200 points
    // wide, so the image shows at its full size.
    ScreenshotEditingCanvasTest() : ScreenshotEditingCanvasTest(makePage(320, 900, 11), 320, 1000) {}

    /// A browser `width` points wide, captured from 40 points in.
    ScreenshotEditingCanvasTest(PixelFrame page, int width, int windowWidth) {
        addBrowser(QRect(100, 100, width, 300), std::move(page));
        makeModel();
        m_preview = std::make_unique<CapturePreview>(model(), m_commands, CapturePreview::Hooks{});
        m_preview->resize(windowWidth, 800);
        m_preview->show();
        // The capture frame starts at x 140, which is 40 points inside the browser's left edge at
        // 100, and is 120 points narrower than the browser.
        startCaptureWithFirstFrame(QRectF(140, 100, width - 120, 300));
        finish();
        QApplication::processEvents();
    }

    ScreenshotEditingCanvas& canvas() { return *m_preview->editingCanvas(); }

    // Selecting a tool can swap in the editing canvas later, so this waits until the canvas is
    // visible and has a size before any event is sent.
    void useTool(ScreenshotTool tool) {
        m_preview->selectTool(tool);
        settle();
        QApplication::processEvents();
        // The crop tool waits for the whole image, rendered off the main thread.
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas().isVisible(); }));
        ASSERT_FALSE(canvas().size().isEmpty());
    }

    // Sends the event straight to the canvas with both its local and its global position, so no
    // window focus or real pointer is needed.
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, canvas().mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(&canvas(), &event);
    }

    // A press, four moves that carry the held left button (with no button as the event's own), and
    // a release, as a real drag would deliver them.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        for (int step = 1; step <= 4; ++step) {
            send(QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::NoButton, Qt::LeftButton, modifiers);
        }
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
        settle();
    }

    void click(QPointF at) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        settle();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&canvas(), key, modifiers);
        settle();
    }

    // Emitting `aboutToShow` lets the menu fill in its actions before they are searched by their
    // visible text. The test fails if no item matches.
    void chooseFromMenu(const QString& button, const QString& item) {
        auto* tool = qobject_cast<QToolButton*>(m_preview->inspector()->control(button));
        ASSERT_TRUE(tool) << button.toStdString();
        QMenu* menu = tool->menu();
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->text() == item) {
                action->trigger();
                settle();
                return;
            }
        }
        FAIL() << "no " << item.toStdString() << " in " << button.toStdString();
    }

    // Only the edits of part 0 are returned, the single part of this capture.
    std::vector<ScreenshotEdit> edits() { return editsOfPart(model().partEdits(), 0); }

    // Collects every annotation whose variant holds `Kind`, in the model's order.
    template <typename Kind> std::vector<Kind> annotationsOf() {
        std::vector<Kind> found;
        for (const ScreenshotAnnotation& annotation : model().annotations()) {
            if (const auto* kind = std::get_if<Kind>(&annotation.kind.value)) {
                found.push_back(*kind);
            }
        }
        return found;
    }

    void undo() {
        model().undoEdit();
        settle();
    }

    SelectionCommands m_commands;
    std::unique_ptr<CapturePreview> m_preview;
};

TEST_F(ScreenshotEditingCanvasTest, ADragDrawsAnArrowThatUndoTakesAway) {
    useTool(ScreenshotTool::arrow);
    drag({20, 30}, {120, 70});
    auto arrows = annotationsOf<ScreenshotAnnotation::Arrow>();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].from, QPointF(20, 30));
    EXPECT_EQ(arrows[0].to, QPointF(120, 70));
    // A new arrow takes the default style, red at width 5, and becomes selected.
    EXPECT_EQ(arrows[0].style, ArrowStyle({AnnotationColor::red, 5, true}));
    EXPECT_TRUE(m_preview->state().selectedAnnotationID);

    // Too short to keep.
    drag({150, 150}, {154, 153});
    EXPECT_EQ(annotationsOf<ScreenshotAnnotation::Arrow>().size(), 1u);
    undo();
    EXPECT_TRUE(model().annotations().empty());
}

TEST_F(ScreenshotEditingCanvasTest, ASelectedArrowMovesNudgesAndIsDeleted) {
    useTool(ScreenshotTool::arrow);
    drag({20, 30}, {120, 30});
    useTool(ScreenshotTool::select);
    // A click 100 pixels below the line selects nothing. A click one pixel off the line at y 30
    // selects it.
    click({70, 130});
    EXPECT_FALSE(m_preview->state().selectedAnnotationID);
    click({70, 31});
    ASSERT_TRUE(m_preview->state().selectedAnnotationID);

    // Moving by (10, 20) takes the tail from (20, 30) to (30, 50) and the tip to (130, 50), where
    // the next drag grabs it.
    drag({70, 31}, {80, 51});
    EXPECT_EQ(annotationsOf<ScreenshotAnnotation::Arrow>().at(0).from, QPointF(30, 50));
    // The tip's grip reshapes it.
    drag({130, 50}, {130, 90});
    EXPECT_EQ(annotationsOf<ScreenshotAnnotation::Arrow>().at(0).to, QPointF(130, 90));
    // An arrow key nudges the selection by 1 pixel, and Shift with an arrow key by 10.
    key(Qt::Key_Right);
    EXPECT_EQ(annotationsOf<ScreenshotAnnotation::Arrow>().at(0).from, QPointF(31, 50));
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(annotationsOf<ScreenshotAnnotation::Arrow>().at(0).from, QPointF(31, 40));
    key(Qt::Key_Delete);
    EXPECT_TRUE(model().annotations().empty());
    EXPECT_FALSE(m_preview->state().selectedAnnotationID);

    // Undoing the delete brings the arrow back where it was nudged to.
    undo();
    ASSERT_EQ(annotationsOf<ScreenshotAnnotation::Arrow>().size(), 1u);
    EXPECT_EQ(annotationsOf<ScreenshotAnnotation::Arrow>().at(0).from, QPointF(31, 40));
}

TEST_F(ScreenshotEditingCanvasTest, ACropFrameIsAppliedWithEnterAndUndone) {
    useTool(ScreenshotTool::crop);
    // Apply stays disabled until a frame has been drawn.
    EXPECT_FALSE(m_preview->inspector()->confirmButton()->isEnabled());
    drag({10, 20}, {110, 170});
    ASSERT_TRUE(m_preview->state().regionDraft);
    // The drag from (10, 20) to (110, 170) gives a 100 by 150 frame.
    EXPECT_EQ(*m_preview->state().regionDraft, QRectF(10, 20, 100, 150));
    EXPECT_TRUE(m_preview->inspector()->confirmButton()->isEnabled());
    // The frame's right side is dragged in.
    drag({110, 95}, {90, 95});
    // Dragging the right edge from x 110 to 90 narrows the frame to 80 while its left edge stays
    // put.
    EXPECT_EQ(*m_preview->state().regionDraft, QRectF(10, 20, 80, 150));

    QTest::keyClick(m_preview.get(), Qt::Key_Return);
    settle();
    EXPECT_EQ(m_preview->state().tool, ScreenshotTool::view);
    ASSERT_EQ(edits().size(), 1u);
    EXPECT_EQ(edits()[0], ScreenshotEdit{ScreenshotEdit::Crop{QRectF(10, 20, 80, 150)}});
    // Once the crop is applied, the preview shows only the 80 by 150 frame.
    EXPECT_EQ(model().preview().size(), QSize(80, 150));

    // Cropping again shows the whole image and the current frame.
    useTool(ScreenshotTool::crop);
    // Reopening the crop tool waits for the uncropped 200 by 300 image and restores the saved
    // frame as the draft.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_preview->canvas()->image().size() == QSize(200, 300); }));
    EXPECT_EQ(*m_preview->state().regionDraft, QRectF(10, 20, 80, 150));
    key(Qt::Key_Escape);
    EXPECT_EQ(m_preview->state().tool, ScreenshotTool::view);
    undo();
    EXPECT_TRUE(edits().empty());
}

TEST_F(ScreenshotEditingCanvasTest, ACutBandRemovesRowsOrColumns) {
    useTool(ScreenshotTool::cut);
    drag({40, 50}, {60, 80});
    ASSERT_TRUE(m_preview->state().regionDraft);
    // In row mode the band always spans the full 200-pixel width. Only the drag's y range, 50 to
    // 80, counts.
    EXPECT_EQ(*m_preview->state().regionDraft, QRectF(0, 50, 200, 30));
    QTest::mouseClick(m_preview->inspector()->confirmButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(edits().size(), 1u);
    EXPECT_EQ(edits()[0], cutEdit(ScreenshotCut::Axis::horizontal, 50, 80));
    // The cut tool stays active after applying, ready for the next band.
    EXPECT_EQ(m_preview->state().tool, ScreenshotTool::cut);

    auto* columns = qobject_cast<QPushButton*>(m_preview->inspector()->control(QStringLiteral("Columns")));
    ASSERT_TRUE(columns);
    QTest::mouseClick(columns, Qt::LeftButton);
    EXPECT_EQ(m_preview->inspector()->confirmButton()->text(), "Remove Columns");
    // In column mode only the x range, 30 to 50, counts.
    drag({30, 10}, {50, 10});
    QTest::keyClick(m_preview.get(), Qt::Key_Enter);
    settle();
    ASSERT_EQ(edits().size(), 2u);
    EXPECT_EQ(edits()[1], cutEdit(ScreenshotCut::Axis::vertical, 30, 50));
    undo();
    undo();
    EXPECT_TRUE(edits().empty());
}

TEST_F(ScreenshotEditingCanvasTest, ClicksPlaceNumberedStepsAndTheInsertedNumberIsUsedOnce) {
    useTool(ScreenshotTool::step);
    click({50, 60});
    click({90, 160});
    auto steps = annotationsOf<ScreenshotAnnotation::Step>();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].at, QPointF(50, 60));
    EXPECT_EQ(steps[0].number, 1);
    EXPECT_EQ(steps[1].number, 2);

    m_preview->selectTool(ScreenshotTool::view);
    m_preview->selectTool(ScreenshotTool::step);
    // The option is written directly, without the inspector, to ask for the next step to be
    // numbered 1.
    const_cast<EditorToolOptions&>(m_preview->state().toolOptions).stepInsertBefore = 1;
    click({150, 250});
    steps = annotationsOf<ScreenshotAnnotation::Step>();
    ASSERT_EQ(steps.size(), 3u);
    // The inserted step takes number 1, and the step that had 1 moves to 2. The option is used
    // once and then cleared.
    EXPECT_EQ(steps[2].number, 1);
    EXPECT_EQ(steps[0].number, 2);
    EXPECT_FALSE(m_preview->state().toolOptions.stepInsertBefore);
    // A single undo removes the inserted step.
    undo();
    EXPECT_EQ(annotationsOf<ScreenshotAnnotation::Step>().size(), 2u);
}

TEST_F(ScreenshotEditingCanvasTest, TextIsTypedInPlaceAndChangedByADoubleClick) {
    useTool(ScreenshotTool::text);
    // A click at x 190 starts a box near the right edge. The box is kept inside the 200-pixel
    // image, so its right edge is at 200.
    click({190, 40});
    ASSERT_TRUE(canvas().isTyping());
    EXPECT_TRUE(m_preview->state().annotationFocused);
    QTest::keyClicks(canvas().textEditor()->field(), QStringLiteral("Hello"));
    // Ctrl+Return commits the text and ends typing.
    QTest::keyClick(canvas().textEditor()->field(), Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(canvas().isTyping());
    auto texts = annotationsOf<ScreenshotAnnotation::Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].value, "Hello");
    // Near the right edge the box ends at the image's edge.
    EXPECT_EQ(texts[0].frame.right(), 200);
    EXPECT_EQ(texts[0].frame.top(), 40);

    const QPointF inside = texts[0].frame.center();
    // A double click inside the box reopens it with its current text.
    send(QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(canvas().isTyping());
    EXPECT_EQ(canvas().textEditor()->value(), "Hello");
    QTest::keyClicks(canvas().textEditor()->field(), QStringLiteral(" there"));
    // The Done button commits just as Ctrl+Return does.
    QTest::mouseClick(canvas().textEditor()->doneButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(annotationsOf<ScreenshotAnnotation::Text>().at(0).value, "Hello there");

    // An empty new box is dropped; Escape cancels.
    click({20, 200});
    ASSERT_TRUE(canvas().isTyping());
    QTest::keyClick(canvas().textEditor()->field(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(canvas().isTyping());
    EXPECT_EQ(model().annotations().size(), 1u);
    // Undo reverts only the last text change, back to "Hello".
    undo();
    EXPECT_EQ(annotationsOf<ScreenshotAnnotation::Text>().at(0).value, "Hello");
}

TEST_F(ScreenshotEditingCanvasTest, ARedactionDragIsClippedAndSelectedFirst) {
    useTool(ScreenshotTool::arrow);
    drag({20, 100}, {180, 100});
    useTool(ScreenshotTool::mask);
    drag({50, 90}, {80, 110});
    // A one-pixel-high drag adds no redaction.
    drag({100, 100}, {100, 101}); // one pixel high: nothing
    auto redactions = annotationsOf<ScreenshotAnnotation::Redact>();
    ASSERT_EQ(redactions.size(), 1u);
    EXPECT_EQ(redactions[0].rect, QRectF(50, 90, 30, 20));
    useTool(ScreenshotTool::select);
    // The point (60, 100) lies on both the arrow and the redaction. The redaction was added last,
    // so it is the one selected.
    click({60, 100});
    ASSERT_TRUE(m_preview->state().selectedAnnotationID);
    EXPECT_EQ(*m_preview->state().selectedAnnotationID, model().annotations().back().id);
}

TEST_F(ScreenshotEditingCanvasTest, TheInspectorRestylesTheSelectedArrowAndTheDefaults) {
    useTool(ScreenshotTool::arrow);
    drag({20, 30}, {120, 70});
    chooseFromMenu(QStringLiteral("Color"), QStringLiteral("Blue"));
    chooseFromMenu(QStringLiteral("Arrow Style"), QStringLiteral("Bold"));
    // Colour and style presets change the selected arrow: blue, then bold, gives blue at width 12.
    EXPECT_EQ(annotationsOf<ScreenshotAnnotation::Arrow>().at(0).style,
              ArrowStyle({AnnotationColor::blue, 12, true}));
    chooseFromMenu(QStringLiteral("Arrow Style"), QStringLiteral("Curved"));
    EXPECT_TRUE(annotationsOf<ScreenshotAnnotation::Arrow>().at(0).bend);

    // New arrows follow the last change.
    drag({20, 200}, {120, 200});
    const auto arrows = annotationsOf<ScreenshotAnnotation::Arrow>();
    ASSERT_EQ(arrows.size(), 2u);
    // The next arrow takes the last colour, style and curve.
    EXPECT_EQ(arrows[1].style, ArrowStyle({AnnotationColor::blue, 12, true}));
    EXPECT_TRUE(arrows[1].bend);
    undo();
    undo();
    // The first undo removes the second arrow. The second removes only the curve from the first
    // arrow.
    EXPECT_FALSE(annotationsOf<ScreenshotAnnotation::Arrow>().at(0).bend);
}

TEST_F(ScreenshotEditingCanvasTest, TheCropInspectorKeepsARatioAndTypedSizes) {
    useTool(ScreenshotTool::crop);
    chooseFromMenu(QStringLiteral("Aspect Ratio"), QStringLiteral("1:1 Square"));
    ASSERT_TRUE(m_preview->state().regionDraft);
    // On the 200 by 300 image, 1:1 gives the largest square, 200 by 200, centred at y = (300 -
    // 200) / 2 = 50.
    EXPECT_EQ(*m_preview->state().regionDraft, QRectF(0, 50, 200, 200));
    auto* width =
        qobject_cast<QSpinBox*>(m_preview->inspector()->control(QStringLiteral("Crop width in pixels")));
    ASSERT_TRUE(width);
    width->setValue(0);
    emit width->editingFinished();
    // A typed width of 0 is raised to 1, and the ratio makes the height 1 as well.
    EXPECT_EQ(*m_preview->state().regionDraft, QRectF(0, 50, 1, 1));
    QTest::mouseClick(m_preview->inspector()->confirmButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(model().preview().size(), QSize(1, 1));
}

/// A white page with a red block that a redaction hides, in a window so narrow that the image is shown
/// at a fractional scale, at one and at two device pixels a point.
class RedactionPreviewTest : public ScreenshotEditingCanvasTest {
protected:
    // The block's place in captured-image pixels. The page is 1180 wide, so the capture is 1060
    // wide, in a 600-point window that forces a shrunken view.
    static constexpr QRect hidden{50, 90, 30, 20}; // in the captured image
    static constexpr int pageWidth = 1180;
    static constexpr int capturedWidth = pageWidth - 120;

    RedactionPreviewTest() : ScreenshotEditingCanvasTest(pageWithRedBlock(), pageWidth, 600) {}

    // The block is written into the page 40 columns right of its place in the capture, where the
    // capture begins. Each pixel is 4 bytes, and only the first three are set.
    static PixelFrame pageWithRedBlock() {
        PixelFrame page = makeBlankPage(pageWidth, 900);
        // The capture starts 40 columns into the page.
        for (int y = hidden.top(); y <= hidden.bottom(); ++y) {
            for (int x = hidden.left() + 40; x <= hidden.right() + 40; ++x) {
                uint8_t* pixel = &page.bytes[static_cast<size_t>((y * page.width + x) * 4)];
                pixel[0] = 255;
                pixel[1] = 0;
                pixel[2] = 0;
            }
        }
        return page;
    }
};

TEST_F(RedactionPreviewTest, TheDraftOfARedactionShowsNothingOfWhatItHides) {
    useTool(ScreenshotTool::mask);
    // The view's scale is the canvas width over the captured width. The two checks below require
    // it to fall off quarter-pixel steps both in points and in device pixels.
    const double scale = canvas().width() / double(capturedWidth);
    ASSERT_LT(scale, 0.95) << "the image must be shown scaled";
    ASSERT_NE(scale * 4, std::round(scale * 4)) << "at a scale that does not fall on whole pixels";
    // Also run at QT_SCALE_FACTOR=2, where the image is shown in device pixels twice as fine as points.
    const double ratio = canvas().devicePixelRatioF();
    ASSERT_NE(scale * ratio * 4, std::round(scale * ratio * 4)) << "nor on whole device pixels";
    // The block's corners taken to view points, so the drag covers exactly the hidden block.
    const QPointF from = QPointF(hidden.topLeft()) * scale;
    const QPointF to = QPointF(hidden.left() + hidden.width(), hidden.top() + hidden.height()) * scale;
    // Counts the shown pixels whose red exceeds the mean of green and blue by more than 2, over
    // every device pixel of the grabbed view.
    const auto redPixels = [this, ratio] {
        const QImage shown = m_preview->canvas()->imageView()->grab().toImage();
        EXPECT_EQ(shown.devicePixelRatio(), ratio) << "every device pixel is looked at";
        int count = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                count += c.red() - (c.green() + c.blue()) / 2 > 2 ? 1 : 0;
            }
        }
        return count;
    };
    ASSERT_GT(redPixels(), 0) << "the block to hide is in view";
    // Held, not released: the draft is shown over the image, which is not redacted yet.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(redPixels(), 0);
    // Releasing commits the draft as one redaction.
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    settle();
    ASSERT_EQ(annotationsOf<ScreenshotAnnotation::Redact>().size(), 1u);
}

} // namespace
