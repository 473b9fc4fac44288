/*
 * Widget tests of the capture preview workspace, run against a CaptureModelFixture that simulates
 * a desktop with a browser page and captures it in parts. Tests drive real widgets through QTest
 * clicks and keys. They then call settle() or waitUntil() so work done off the main thread, such
 * as edits, thumbnails, recognition and searches, can finish before the widgets and the model are
 * checked. CapturePartRailTest reuses the same fixture with a standalone part rail over the same
 * model. ScreenshotCanvasTest drives the canvas and its minimap alone, with no fixture.
 */
#include <support/SelectionCommands.h>

#include <app/common/CaptureMenuCommands.h>
#include <app/workspace/CanvasGeometry.h>
#include <app/workspace/CapturePartCard.h>
#include <app/workspace/CapturePartRail.h>
#include <app/workspace/CapturePreview.h>
#include <app/workspace/EmptyCaptureWorkspace.h>
#include <app/workspace/FindBar.h>
#include <app/workspace/OCRLanguageControls.h>
#include <app/workspace/OCRReviewInspector.h>
#include <app/workspace/RedactMatchesReview.h>
#include <app/workspace/ScreenshotCanvas.h>
#include <app/workspace/ScreenshotMinimap.h>
#include <app/workspace/ScreenshotTextSelectionView.h>
#include <app/workspace/ToolRail.h>
#include <app/workspace/WorkspaceBottomBar.h>
#include <support/CaptureModelFixture.h>
#include <support/SyntheticPage.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// The browser window on the simulated desktop; the page loaded into it is 320 pixels wide.
const QRect browserBounds(100, 100, 320, 300);
// The captured area lies inside the browser: x 140..340 within 100..420, and the same top and
// bottom, 100..400.
const QRectF captureArea(140, 100, 200, 300);

/// The workspace over a controller of a simulated desktop whose page is captured in parts of 600 rows.
class CapturePreviewTest : public CaptureModelFixture {
protected:
    // m_commands is declared before m_preview, so it is destroyed after it and the preview's
    // reference to it stays valid during teardown. The preview is shown at 1000×700 so that
    // isVisible checks and layout by width behave as in a window.
    CapturePreviewTest() {
        addBrowser(browserBounds, makePage(320, 1500, 7));
        makeModel(600);
        CapturePreview::Hooks hooks;
        hooks.scrollingShortcutName = [] { return QStringLiteral("Super–Shift–9"); };
        // The shortcut hook gives a fixed name so no real system binding is needed.
        m_preview = std::make_unique<CapturePreview>(model(), m_commands, std::move(hooks));
        m_preview->resize(1000, 700);
        m_preview->show();
    }

    // Starts a capture with one frame, adds extraParts more parts, runs the clock for six seconds
    // and finishes. It then asserts the model reached preview with extraParts + 1 parts and
    // flushes events so the widgets catch up.
    void captureParts(int extraParts) {
        startCaptureWithFirstFrame(captureArea);
        fillParts(extraParts);
        // toggleAutoScroll flips the setting, so it is called only when auto-scroll is off; an
        // unconditional call would turn it off again.
        if (!model().isAutoScrolling()) { // a new part goes on with Auto-scroll
            model().toggleAutoScroll();
        }
        advance(std::chrono::seconds(6));
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview);
        ASSERT_EQ(model().capturedScreenshot()->parts.size(), static_cast<size_t>(extraParts + 1));
        QApplication::processEvents();
    }

    /// Lets thumbnails and other results reach the main thread until `done` holds.
    static bool waitUntil(const std::function<bool()>& done) {
        // Polls up to 500 rounds of 10 ms, about five seconds, and qWait processes events each
        // round. done is checked once more after the loop so the caller can assert on the final
        // result.
        for (int round = 0; round < 500 && !done(); ++round) {
            QTest::qWait(10);
        }
        return done();
    }

    SelectionCommands m_commands;
    std::unique_ptr<CapturePreview> m_preview;
};

// Each button records its mode in m_commands in click order, so the vector checks both which mode
// was chosen and the order.
TEST_F(CapturePreviewTest, WithoutACaptureItInvitesToTakeOne) {
    ASSERT_TRUE(m_preview->emptyState()->isVisible());
    EXPECT_FALSE(m_preview->canvas()->isVisible());
    EXPECT_FALSE(m_preview->copyButton()->isVisible());
    QTest::mouseClick(m_preview->emptyState()->scrollingButton(), Qt::LeftButton);
    QTest::mouseClick(m_preview->emptyState()->captureAreaButton(), Qt::LeftButton);
    EXPECT_EQ(m_commands.selections, (std::vector{AreaCaptureMode::scrolling, AreaCaptureMode::still}));
}

// The size label shows the preview image's own pixel size. The previous button is off on the first
// part and next is off on the last; moving to part 2 enables previous.
TEST_F(CapturePreviewTest, ACaptureShowsItsFirstPartWithItsSizeAndTheWayToTheOthers) {
    captureParts(2);
    ASSERT_TRUE(m_preview->canvas()->isVisible());
    EXPECT_EQ(m_preview->canvas()->image(), model().preview());
    WorkspaceBottomBar& bar = *m_preview->bottomBar();
    EXPECT_EQ(bar.partLabel()->text(), "Part 1 of 3");
    EXPECT_EQ(bar.sizeLabel()->text(),
              QStringLiteral("%1 × %2 px").arg(model().preview().width()).arg(model().preview().height()));
    EXPECT_FALSE(bar.previousPartButton()->isEnabled());
    ASSERT_TRUE(bar.nextPartButton()->isEnabled());
    EXPECT_EQ(m_preview->copyButton()->text(), "Copy Current Part");

    QTest::mouseClick(bar.nextPartButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(model().selectedPartIndex(), 1);
    EXPECT_EQ(bar.partLabel()->text(), "Part 2 of 3");
    EXPECT_TRUE(bar.previousPartButton()->isEnabled());
}

// The cut is applied directly on the model; settle() lets it finish before the buttons are read.
// Ctrl+Z undoes and Ctrl+Shift+Z redoes, both sent to the preview itself.
TEST_F(CapturePreviewTest, UndoAndRedoKeysReachTheHistory) {
    captureParts(0);
    model().apply({ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, 10, 20}}});
    settle();
    ASSERT_TRUE(m_preview->undoButton()->isEnabled());
    EXPECT_FALSE(m_preview->redoButton()->isEnabled());

    QTest::keyClick(m_preview.get(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(model().partEdits().empty());
    EXPECT_TRUE(m_preview->redoButton()->isEnabled());

    QTest::keyClick(m_preview.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_FALSE(model().partEdits().empty());
}

// Zoom buttons set actualSize in the state, and the canvas follows it.
TEST_F(CapturePreviewTest, TheZoomChoiceReachesTheCanvas) {
    captureParts(0);
    QTest::mouseClick(m_preview->bottomBar()->actualSizeButton(), Qt::LeftButton);
    EXPECT_TRUE(m_preview->state().actualSize);
    EXPECT_TRUE(m_preview->canvas()->actualSize());
    QTest::mouseClick(m_preview->bottomBar()->fitWidthButton(), Qt::LeftButton);
    EXPECT_FALSE(m_preview->canvas()->actualSize());
}

// compactWidth is the first width that shows text beside icons; one pixel less shows icons only.
TEST_F(CapturePreviewTest, ANarrowWindowKeepsIconsOnly) {
    captureParts(0);
    m_preview->resize(CapturePreview::compactWidth - 1, 500);
    QApplication::processEvents();
    EXPECT_EQ(m_preview->copyButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    m_preview->resize(CapturePreview::compactWidth, 500);
    QApplication::processEvents();
    EXPECT_EQ(m_preview->copyButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    // The find bar sits in a wide toolbar and on a row of its own below a narrower one; it never holds the
    // window wide.
    m_preview->resize(CapturePreview::findInlineWidth, 500);
    QApplication::processEvents();
    m_preview->showFind();
    const QWidget* toolbar = m_preview->copyButton()->parentWidget();
    EXPECT_TRUE(toolbar->isAncestorOf(m_preview->findBar()));
    m_preview->resize(CapturePreview::findInlineWidth - 1, 500);
    QApplication::processEvents();
    EXPECT_FALSE(toolbar->isAncestorOf(m_preview->findBar()));
    EXPECT_TRUE(m_preview->findBar()->isVisible());
    m_preview->resize(640, 500);
    QApplication::processEvents();
    EXPECT_EQ(m_preview->width(), 640);
}

// Choosing crop disables copy and export while the frame is still open; returning to view enables
// them again.
TEST_F(CapturePreviewTest, AnEditingToolHoldsBackExportUntilItIsDone) {
    captureParts(0);
    ASSERT_TRUE(m_preview->copyButton()->isEnabled());
    QTest::mouseClick(m_preview->toolRail()->button(ScreenshotTool::crop), Qt::LeftButton);
    EXPECT_EQ(m_preview->state().tool, ScreenshotTool::crop);
    EXPECT_FALSE(m_preview->copyButton()->isEnabled());
    EXPECT_FALSE(m_preview->exportButton()->isEnabled());
    QTest::mouseClick(m_preview->toolRail()->button(ScreenshotTool::view), Qt::LeftButton);
    EXPECT_TRUE(m_preview->copyButton()->isEnabled());
}

// The recognizer gives every part the same line, so three parts produce three matches, one per
// part.
TEST_F(CapturePreviewTest, FindShowsTheCountAndMovesBetweenPartsWithTheKeyboard) {
    m_recognizer.read({{QStringLiteral("Secret token"), 1.0f, QRectF(10, 10, 120, 20), {}}});
    captureParts(2);
    settle();
    ASSERT_TRUE(m_preview->findButton()->isEnabled());
    QTest::keyClick(m_preview.get(), Qt::Key_F, Qt::ControlModifier);
    FindBar& bar = *m_preview->findBar();
    ASSERT_TRUE(bar.isVisible());
    ASSERT_TRUE(bar.field()->hasFocus());
    EXPECT_EQ(bar.field()->placeholderText(), "Find in All Parts");

    QTest::keyClicks(bar.field(), QStringLiteral("token"));
    // The search runs off the main thread, so the status is polled, and the last text is printed
    // on failure.
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return bar.statusLabel()->text() == "1 of 3";
    })) << bar.statusLabel()->text().toStdString();

    // Enter goes to the next match, which is in the next part.
    QTest::keyClick(bar.field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(bar.statusLabel()->text(), "2 of 3");
    EXPECT_EQ(model().selectedPartIndex(), 1);
    // Shift+Return goes back to the previous match, in part 1.
    QTest::keyClick(bar.field(), Qt::Key_Return, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(model().selectedPartIndex(), 0);

    // Escape closes the bar and clears the query as well as hiding it.
    QTest::keyClick(bar.field(), Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_FALSE(m_preview->state().showingFind);
    EXPECT_TRUE(m_preview->state().findQuery.isEmpty());
}

// Each of the two parts reads "Line of text", and Ctrl+Shift+C joins the parts with a blank line
// between them. The copy finishes off the main thread, so the fake clipboard is polled.
TEST_F(CapturePreviewTest, CopyTextCopiesEveryPartsText) {
    m_recognizer.read({{QStringLiteral("Line of text"), 1.0f, QRectF(10, 10, 120, 20), {}}});
    captureParts(1);
    settle();
    ASSERT_TRUE(m_preview->copyTextButton()->isEnabled());
    EXPECT_EQ(m_preview->copyTextButton()->accessibleName(), "Copy Text from All Parts");
    QTest::keyClick(m_preview.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return !m_clipboard.texts.empty();
    }));
    EXPECT_EQ(m_clipboard.texts.back(), "Line of text\n\nLine of text");
}

// The menu is filled when it is about to show, so the signal is emitted by hand; the empty title
// is the separator.
TEST_F(CapturePreviewTest, TheExportMenuNamesWhatEachItemSaves) {
    captureParts(1);
    QMenu& menu = *m_preview->exportButton()->menu();
    emit menu.aboutToShow();
    QStringList titles;
    for (const QAction* action : menu.actions()) {
        titles.push_back(action->text());
    }
    EXPECT_EQ(titles, (QStringList{"Save Current Part as PNG…", "Save Current Part as Half-Size PNG…",
                                   "Save All Parts as Searchable PDF…", "Save All Parts as PNGs…", "",
                                   "Save Current Part to Pictures", "Save All Parts to Pictures"}));
    // The last item saves all parts to Pictures. Saving starts at once, and the status appears
    // only after settle().
    menu.actions().back()->trigger();
    EXPECT_TRUE(model().saving()) << "every part goes to Pictures";
    settle();
    EXPECT_EQ(model().status(), "All parts saved to Pictures");
}

// The redact review is reached through the mask tool's button, which is found by its object name.
TEST_F(CapturePreviewTest, RedactingMatchingLinesPreviewsThemAndRedactsEveryPart) {
    m_recognizer.read({{QStringLiteral("Secret token"), 1.0f, QRectF(10, 10, 120, 20), {}}});
    captureParts(2);
    settle();
    m_preview->selectTool(ScreenshotTool::mask);
    auto* matching = m_preview->findChild<QPushButton*>(QStringLiteral("redactMatchingLines"));
    ASSERT_NE(matching, nullptr);
    ASSERT_TRUE(matching->isEnabled());
    QTest::mouseClick(matching, Qt::LeftButton);
    RedactMatchesReview& review = *m_preview->redactReview();
    ASSERT_TRUE(review.isVisible());

    // Typing "TOKEN" still matches "Secret token", so the matching ignores case. Results come back
    // off the main thread, one list row per part.
    QTest::keyClicks(review.field(), QStringLiteral("TOKEN"));
    QTest::keyClick(review.field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return review.resultList()->count() == 3;
    }));
    EXPECT_EQ(review.resultList()->item(0)->text(), "Part 1 · 1 area");
    EXPECT_EQ(m_preview->state().maskPreview.size(), 3u) << "the canvas previews every part's rectangles";
    EXPECT_FALSE(m_preview->exportButton()->isEnabled()) << "nothing half-redacted is exported";

    // Redacting applies exactly one edit to each of the three parts, hides the review and drops
    // the mask preview.
    QTest::mouseClick(review.redactButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(review.isVisible());
    EXPECT_TRUE(m_preview->state().maskPreview.empty());
    for (int part = 0; part < 3; ++part) {
        EXPECT_EQ(editsOfPart(model().partEdits(), part).size(), 1u) << "part " << part + 1;
    }
}

// The scope guard puts the desktop font back even if an ASSERT ends the test early, so later tests
// keep their layout.
TEST_F(CapturePreviewTest, TheReviewPanelShowsEveryTextWholeWithALargeDesktopFont) {
    const QFont desktopFont = QApplication::font();
    QFont large = desktopFont;
    large.setPixelSize(18);
    QApplication::setFont(large);
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(desktopFont); });
    m_recognizer.read({{QStringLiteral("Fuzzy wordz"), 0.4f, QRectF(10, 60, 120, 20), {}}});
    captureParts(1);
    settle();
    QTest::mouseClick(m_preview->reviewButton(), Qt::LeftButton);
    ASSERT_NE(m_preview->reviewPanel(), nullptr);

    // At each height, every visible label must fit its text: a wrapping label must be at least as
    // tall as its width needs, and any other label at least as wide as its minimum size hint.
    for (const int height : {700, 500}) {
        SCOPED_TRACE(height);
        m_preview->resize(1000, height);
        QApplication::processEvents();
        for (const QLabel* label : m_preview->reviewPanel()->findChildren<QLabel*>()) {
            if (!label->isVisible()) {
                continue;
            }
            SCOPED_TRACE(label->text().toStdString());
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            } else {
                EXPECT_GE(label->width(), label->minimumSizeHint().width());
            }
        }
    }
}

// Only the 0.4 line counts as doubtful, so the button shows 1. Opening the panel swaps the tool
// rail for the part rail, shows the find bar and hides undo.
TEST_F(CapturePreviewTest, TheReviewPanelFlagsDoubtfulLinesAndTakesCorrectionsFromTheKeyboard) {
    m_recognizer.read({{QStringLiteral("Clear line"), 0.95f, QRectF(10, 10, 120, 20), {}},
                       {QStringLiteral("Fuzzy wordz"), 0.4f, QRectF(10, 60, 120, 20), {}}});
    captureParts(1);
    settle();
    QToolButton& button = *m_preview->reviewButton();
    ASSERT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), "1");
    EXPECT_EQ(button.accessibleDescription(), "1 lines suggested for review");
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_NE(m_preview->reviewPanel(), nullptr);
    QApplication::processEvents();
    OCRReviewInspector& panel = *m_preview->reviewPanel();
    EXPECT_TRUE(m_preview->partRail()->isVisible());
    EXPECT_TRUE(m_preview->toolDock()->isVisible());
    EXPECT_FALSE(m_preview->toolRail()->isVisible());
    EXPECT_TRUE(m_preview->findBar()->isVisible()) << "the find field opens with the panel";
    EXPECT_FALSE(m_preview->undoButton()->isVisible());
    EXPECT_EQ(button.accessibleName(), "Close Text Review");

    // The doubtful line is suggested and marked on the canvas.
    EXPECT_EQ(panel.counter()->text(), "1 line flagged for review");
    // Line index 1 is "Fuzzy wordz", the flagged one, and the panel selects it on opening.
    EXPECT_EQ(panel.state().selection, 1);
    ASSERT_TRUE(m_preview->state().reviewedLine);
    EXPECT_EQ(m_preview->state().reviewedLine->index, 1);
    EXPECT_EQ(panel.editor()->toPlainText(), "Fuzzy wordz");
    EXPECT_FALSE(panel.saveButton()->isEnabled()) << "nothing changed yet";

    panel.editor()->setFocus();
    panel.editor()->selectAll();
    QTest::keyClicks(panel.editor(), QStringLiteral("Fuzzy words"));
    ASSERT_TRUE(panel.saveButton()->isEnabled());
    // Ctrl+Return saves the correction into the model's text, which clears the flag, empties the
    // button's count and shows the restore button.
    QTest::keyClick(panel.editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(model().screenshotText()[1].value, "Fuzzy words");
    EXPECT_EQ(model().status(), "Recognized text corrected");
    EXPECT_EQ(panel.counter()->text(), "No lines flagged for review");
    EXPECT_EQ(button.text(), "");
    EXPECT_TRUE(panel.restoreButton()->isVisible());

    // The list answers the arrow keys; the chosen line is marked.
    panel.list()->setFocus();
    QTest::keyClick(panel.list(), Qt::Key_Up);
    EXPECT_EQ(panel.state().selection, 0);
    EXPECT_EQ(m_preview->state().reviewedLine->index, 0);

    // The other part: its own text, and the mark goes.
    QTest::mouseClick(m_preview->bottomBar()->nextPartButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(panel.counter()->text(), "1 line flagged for review");
    EXPECT_EQ(panel.state().selection, 1);

    // Clicking the button again destroys the panel; reviewPanel() then returns null and the
    // earlier layout returns.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(m_preview->reviewPanel(), nullptr);
    EXPECT_TRUE(m_preview->toolRail()->isVisible());
    EXPECT_FALSE(m_preview->partRail()->isVisible());
    EXPECT_FALSE(m_preview->findBar()->isVisible());

    // The panel's own close button closes it too.
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_NE(m_preview->reviewPanel(), nullptr);
    QTest::mouseClick(m_preview->reviewPanel()->closeButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(m_preview->reviewPanel(), nullptr);
    EXPECT_FALSE(m_preview->state().showingReview);
}

// Choosing a primary language shows the additional picker without that language in it; Space on
// the apply button sets the model's languages to just that one.
TEST_F(CapturePreviewTest, TheLanguagePopupAppliesAChosenLanguageWithTheKeyboard) {
    captureParts(0);
    settle();
    m_preview->toggleReview();
    ASSERT_NE(m_preview->reviewPanel(), nullptr);
    OCRLanguageControls* controls = m_preview->reviewPanel()->showLanguages();
    ASSERT_NE(controls, nullptr);
    EXPECT_FALSE(controls->applyButton()->isEnabled()) << "nothing chosen yet";
    EXPECT_FALSE(controls->additionalPicker()->isVisible());
    QComboBox& primary = *controls->primaryPicker();
    EXPECT_EQ(primary.itemText(0), "Automatic");
    primary.setCurrentIndex(primary.findData(QStringLiteral("sv-SE")));
    EXPECT_TRUE(controls->additionalPicker()->isVisible());
    EXPECT_EQ(controls->additionalPicker()->findData(QStringLiteral("sv-SE")), -1)
        << "the primary language is not offered again";
    ASSERT_TRUE(controls->applyButton()->isEnabled());
    QTest::keyClick(controls->applyButton(), Qt::Key_Space);
    EXPECT_EQ(model().ocrLanguages(), QStringList{QStringLiteral("sv-SE")});
    settle();
}

// The text layer is shown only with the view tool. Switching to arrow hides it and drops the text
// selection made through it.
TEST_F(CapturePreviewTest, TheTextLayerSelectsWithTheViewToolOnly) {
    m_recognizer.read({{QStringLiteral("Selectable words"), 0.95f, QRectF(10, 10, 120, 20), {}}});
    captureParts(0);
    settle();
    ScreenshotTextSelectionView& layer = *m_preview->textLayer();
    ASSERT_TRUE(layer.isVisible());
    layer.selectAll();
    EXPECT_TRUE(m_preview->state().hasTextSelection);
    EXPECT_EQ(m_preview->state().selectedOCRText, "Selectable words");
    m_preview->selectTool(ScreenshotTool::arrow);
    EXPECT_FALSE(layer.isVisible());
    EXPECT_FALSE(m_preview->state().hasTextSelection);
}

/// The rail on its own, beside the same controller.
class CapturePartRailTest : public CapturePreviewTest {
protected:
    // SetUp runs after the fixture constructor, so the preview already exists; the rail is a
    // second view over the same model.
    void SetUp() override {
        captureParts(2);
        m_rail = std::make_unique<CapturePartRail>(model());
        m_rail->resize(142, 600);
        m_rail->show();
        QApplication::processEvents();
    }

    std::unique_ptr<CapturePartRail> m_rail;
};

// Thumbnails are drawn off the main thread, so the cards are polled; the cache then holds one
// thumbnail per part. Clicking the third card selects part index 2, and the checked mark moves
// from the first card to it.
TEST_F(CapturePartRailTest, CardsShowThumbnailsAndAClickShowsThatPart) {
    ASSERT_EQ(m_rail->cards().size(), 3u);
    EXPECT_TRUE(m_rail->cards()[0]->isChecked());
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(m_rail->cards().begin(), m_rail->cards().end(),
                           [](const CapturePartCard* card) { return card->showsCurrentThumbnail(); });
    }));
    EXPECT_EQ(model().cachedThumbnailCount(), 3u);

    QTest::mouseClick(m_rail->cards()[2], Qt::LeftButton);
    settle();
    EXPECT_EQ(model().selectedPartIndex(), 2);
    QApplication::processEvents();
    EXPECT_TRUE(m_rail->cards()[2]->isChecked());
    EXPECT_FALSE(m_rail->cards()[0]->isChecked());
}

// The cut goes to the selected part, index 0, so only card 0 has to be redrawn. Card 1 is already
// current without waiting, and the cache still holds three, so the thumbnail was replaced and not
// added.
TEST_F(CapturePartRailTest, AnEditReplacesOnlyThatPartsThumbnail) {
    ASSERT_TRUE(waitUntil([&] { return m_rail->cards()[0]->showsCurrentThumbnail(); }));
    model().apply({ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, 0, 100}}});
    settle();
    // The card's thumbnail is current only once it is drawn for the new edits.
    EXPECT_TRUE(waitUntil([&] { return m_rail->cards()[0]->showsCurrentThumbnail(); }));
    EXPECT_TRUE(m_rail->cards()[1]->showsCurrentThumbnail());
    EXPECT_EQ(model().cachedThumbnailCount(), 3u);
}

// While apply runs, isEditing is true and the cards are disabled; after settle() they accept
// clicks again.
TEST_F(CapturePartRailTest, CardsCannotBeClickedWhileAnEditIsApplied) {
    model().apply({ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, 0, 100}}});
    ASSERT_TRUE(model().isEditing());
    EXPECT_FALSE(m_rail->cards()[1]->isEnabled());
    settle();
    EXPECT_TRUE(m_rail->cards()[1]->isEnabled());
}

// A 4000-pixel-tall image in a 700×400 canvas shows the minimap. visibleMapRect is measured in
// fractions of the map, as the 0.97 bottom check shows. The click lands 7 pixels above the map's
// bottom edge.
TEST(ScreenshotCanvasTest, TheMinimapAndItsKeysMoveTheViewOfATallImage) {
    QImage tall(400, 4000, QImage::Format_RGB32);
    tall.fill(Qt::darkCyan);
    ScreenshotCanvas canvas;
    canvas.resize(700, 400);
    canvas.setImage(tall);
    canvas.show();
    QApplication::processEvents();
    ASSERT_TRUE(canvas.minimapShown());
    EXPECT_EQ(canvas.scrollOffset(), QPoint(0, 0));

    // A click at the bottom of the map brings the end of the image into view.
    ScreenshotMinimap& map = *canvas.minimap();
    QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(map.width() / 2, map.height() - 7));
    EXPECT_GT(canvas.visibleMapRect().bottom(), 0.97);

    // An arrow key moves back up three quarters of a screenful.
    const QRectF before = canvas.visibleMapRect();
    // The map takes focus so the key reaches it; Up moves the view centre up by three quarters of
    // the visible height.
    map.setFocus();
    QTest::keyClick(&map, Qt::Key_Up);
    EXPECT_NEAR(canvas.visibleMapRect().center().y(), before.center().y() - 0.75 * before.height(), 0.01);

    // A drag that starts on the marker moves it by the drag, without a jump to the pointer.
    const QRectF marker = CanvasGeometry::viewportMarker(canvas.visibleMapRect(), map.mapSize());
    // The press lands near the top of the marker. With no movement after the press, the centre
    // must stay where it was.
    const QPoint grip = (marker.topLeft() + QPointF(6 + marker.width() / 2, 6 + 2)).toPoint();
    const double centre = canvas.visibleMapRect().center().y();
    QTest::mousePress(&map, Qt::LeftButton, {}, grip);
    EXPECT_NEAR(canvas.visibleMapRect().center().y(), centre, 0.01);
    QTest::mouseRelease(&map, Qt::LeftButton, {}, grip);

    // Switching to actual size zooms in and keeps the same centre within 0.02.
    canvas.setActualSize(true);
    EXPECT_NEAR(canvas.visibleMapRect().center().y(), centre, 0.02) << "zoom keeps the place in view";
}

// At 469 pixels wide the minimap stays hidden even for the same tall image.
TEST(ScreenshotCanvasTest, ANarrowViewNeverShowsTheMinimap) {
    QImage tall(400, 4000, QImage::Format_RGB32);
    tall.fill(Qt::darkCyan);
    ScreenshotCanvas canvas;
    canvas.resize(469, 400);
    canvas.setImage(tall);
    canvas.show();
    QApplication::processEvents();
    EXPECT_FALSE(canvas.minimapShown());
}

} // namespace
