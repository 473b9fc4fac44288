/*
 * Builds the capture workspace. It has a toolbar, an optional find row under it, and a stack that
 * switches between the editor content and an empty state. The editor content holds tool rails, a
 * part rail, a canvas with editing and text layers, a tool inspector and a review panel created on
 * demand. Almost all view state lives in m_state; a user action calls one of its methods, clears
 * drafts if the tool changed, and then calls refresh. refresh rebuilds the view from the model and
 * that state, one part after another: page, editing layer, review layout, text layer, toolbar,
 * find bar, bottom bar. Searches and editing backgrounds run asynchronously, and when they finish
 * they check that their request is still current before changing anything.
 */
#include "CapturePreview.h"
#include "CanvasHitTesting.h"
#include "CapturePartRail.h"
#include "EditorToolInspector.h"
#include "EmptyCaptureWorkspace.h"
#include "FindBar.h"
#include "OCRReviewInspector.h"
#include "OCRReviewState.h"
#include "RedactMatchesReview.h"
#include "ScreenshotCanvas.h"
#include "ScreenshotEditingCanvas.h"
#include "ScreenshotTextSelectionView.h"
#include "ToolRail.h"
#include "WorkspaceBottomBar.h"
#include "WorkspaceRenderPool.h"

#include <app/common/CaptureMenuCommands.h>
#include <app/common/ScreenshotDrag.h>
#include <app/common/SymbolIcon.h>
#include <controller/CaptureModel.h>
#include <document/Overloaded.h>
#include <document/ScreenshotDocument.h>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace Ferrowind {

namespace {

/// The background behind the canvas, the rails and the bars in a dark scheme.
const QColor darkBackground = QColor::fromRgbF(0.105f, 0.122f, 0.155f);

// A window colour with lightness below 128 (out of 255) counts as a dark scheme.
bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

// Plain lines take the palette's Mid colour, so dividers follow the scheme.
QFrame* divider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Buttons show only their icon by default, so the title also serves as the tooltip and the
// accessible name.
QToolButton* toolbarButton(const QString& title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

} // namespace

CapturePreview::CapturePreview(CaptureModel& model, CaptureMenuCommands& commands, Hooks hooks,
                               QWidget* parent)
    : QWidget(parent), m_model(model), m_commands(commands), m_hooks(std::move(hooks)),
      m_pages(new QStackedLayout), m_content(new QWidget(this)),
      m_emptyState(new EmptyCaptureWorkspace(m_hooks.unavailableReason, this)),
      m_title(new QLabel(QStringLiteral("Ferrowind"), this)), m_titleDivider(divider(Qt::Vertical, this)),
      m_captureMenu(toolbarButton(QStringLiteral("Capture"), this)), m_findBar(new FindBar(this)),
      m_findRow(new QWidget(this)), m_find(toolbarButton(QStringLiteral("Find in Screenshot"), this)),
      m_copyText(toolbarButton(QStringLiteral("Copy All Text"), this)),
      m_undo(toolbarButton(QStringLiteral("Undo Edit"), this)),
      m_redo(toolbarButton(QStringLiteral("Redo Edit"), this)),
      m_export(toolbarButton(QStringLiteral("Export"), this)),
      m_copy(toolbarButton(QStringLiteral("Copy Image"), this)),
      m_review(toolbarButton(QStringLiteral("Review Recognized Text"), this)),
      m_toolRail(new ToolRail(ToolRail::Shape::column, this)), m_canvas(new ScreenshotCanvas(this)),
      m_editingCanvas(
          new ScreenshotEditingCanvas(m_model, m_state, m_state.toolOptions, m_canvas->imageView())),
      m_inspector(new EditorToolInspector(m_model, m_state.toolOptions, this)),
      m_bottomBar(new WorkspaceBottomBar(this)) {
    // Over the image with the view tool; the editing canvas takes its place with the other tools.
    m_textLayer = new ScreenshotTextSelectionView(m_canvas->imageView());
    // buildMainArea creates m_toolDock, m_partRail, m_redactReview and the review column, so it
    // must run before the connections below that use them.
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(buildMainArea(), 1);
    contentLayout->addWidget(divider(Qt::Horizontal, m_content));
    contentLayout->addWidget(m_bottomBar);
    m_pages->addWidget(m_content);
    m_pages->addWidget(m_emptyState);

    // buildToolbar also records m_toolbarLayout and places the find bar inline, which placeFindBar
    // relies on later.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());
    layout->addWidget(m_findRow);
    layout->addWidget(divider(Qt::Horizontal, this));
    layout->addLayout(m_pages, 1);
    buildShortcuts();

    // The find bar's row below the toolbar, used in a narrow window.
    auto* findRowLayout = new QHBoxLayout(m_findRow);
    findRowLayout->setContentsMargins(14, 0, 14, 8);
    // The row stays hidden until find is open in a window too narrow for the inline bar.
    m_findRow->hide();
    m_findDelay.setSingleShot(true);
    m_findDelay.setInterval(150); // typing does not start a search per keystroke
    connect(&m_findDelay, &QTimer::timeout, this, &CapturePreview::runFind);
    // The raw query is stored on each edit. updateFindRequest trims it and starts a new search
    // only when the trimmed query or the text revision changed, so typing a trailing space does
    // not search again.
    connect(m_findBar, &FindBar::queryEdited, this, [this](const QString& query) {
        m_state.findQuery = query;
        updateFindRequest();
    });
    connect(m_findBar, &FindBar::next, this, [this] { moveFindSelection(1); });
    connect(m_findBar, &FindBar::previous, this, [this] { moveFindSelection(-1); });
    connect(m_findBar, &FindBar::closeRequested, this, &CapturePreview::closeFind);
    connect(m_findBar, &FindBar::focusChanged, this, [this](bool focused) { m_state.findFocused = focused; });
    // Matches depend on the recognized text, so a new text revision counts as a new find request.
    connect(&m_model, &CaptureModel::textRevisionChanged, this, &CapturePreview::updateFindRequest);

    // Both empty-state actions start an area selection scrolling downward; they differ only in the
    // capture mode.
    connect(m_emptyState, &EmptyCaptureWorkspace::captureArea, this,
            [this] { m_commands.beginSelection(AreaCaptureMode::still, ScrollDirection::down); });
    connect(m_emptyState, &EmptyCaptureWorkspace::captureScrolling, this,
            [this] { m_commands.beginSelection(AreaCaptureMode::scrolling, ScrollDirection::down); });
    connect(m_toolRail, &ToolRail::toolChosen, this, &CapturePreview::selectTool);
    connect(m_toolDock, &ToolRail::toolChosen, this, &CapturePreview::selectTool);
    // The image can be dragged out only when it can be exported and no edit is being applied.
    connect(m_textLayer, &ScreenshotTextSelectionView::imageDragRequested, this, [this] {
        if (m_model.canExportImage() && !m_model.isEditing()) {
            dragScreenshot(m_textLayer, m_model.preview());
        }
    });
    // A cleared selection arrives as nullopt and resets both fields. Only the toolbar is refreshed
    // here, not the whole view.
    connect(m_textLayer, &ScreenshotTextSelectionView::selectionChanged, this,
            [this](const std::optional<QString>& text) {
                m_state.selectedOCRText = text;
                m_state.hasTextSelection = text.has_value();
                refreshToolbar();
            });
    // The index is passed on as one less or one more, with no range check here.
    connect(m_bottomBar, &WorkspaceBottomBar::previousPart, this,
            [this] { m_model.selectPart(m_model.selectedPartIndex() - 1); });
    connect(m_bottomBar, &WorkspaceBottomBar::nextPart, this,
            [this] { m_model.selectPart(m_model.selectedPartIndex() + 1); });
    // The choice is passed to the canvas right away, and only the bottom bar is refreshed.
    connect(m_bottomBar, &WorkspaceBottomBar::actualSizeChosen, this, [this](bool actualSize) {
        m_state.actualSize = actualSize;
        m_canvas->setActualSize(actualSize);
        refreshBottomBar();
    });

    // The model's previewChanged only refreshes the view. A change of preview ID goes to
    // previewChanged, which also resets the per-preview state and the drafts.
    connect(&m_model, &CaptureModel::previewChanged, this, &CapturePreview::showPreview);
    connect(&m_model, &CaptureModel::previewIDChanged, this, &CapturePreview::previewChanged);
    connect(&m_model, &CaptureModel::phaseChanged, this, &CapturePreview::phaseChanged);
    // Starting an edit clears the text-selection flag; it is not set back when the edit ends.
    connect(&m_model, &CaptureModel::isEditingChanged, this, [this] {
        if (m_model.isEditing()) {
            m_state.hasTextSelection = false;
        }
    });
    connect(m_editingCanvas, &ScreenshotEditingCanvas::sharedStateChanged, this, &CapturePreview::refresh);
    connect(m_editingCanvas, &ScreenshotEditingCanvas::optionsChanged, this, &CapturePreview::refresh);
    connect(m_editingCanvas, &ScreenshotEditingCanvas::cancelTool, this, &CapturePreview::cancelRegion);
    // Edits made in the inspector go straight to the model; the view refreshes from the model's
    // editsChanged signal.
    connect(m_inspector, &EditorToolInspector::replaceAnnotation, &m_model, &CaptureModel::replaceAnnotation);
    connect(m_inspector, &EditorToolInspector::regionDraftChosen, this, [this](const QRectF& frame) {
        m_state.regionDraft = frame;
        refresh();
    });
    connect(m_inspector, &EditorToolInspector::confirmRegion, this, &CapturePreview::confirmRegion);
    connect(m_inspector, &EditorToolInspector::cancelRegion, this, &CapturePreview::cancelRegion);
    connect(m_inspector, &EditorToolInspector::optionsChanged, this, &CapturePreview::refresh);
    // The review panel opens with the redact query already in the tool options.
    connect(m_inspector, &EditorToolInspector::redactMatchingLines, this, [this] {
        m_redactReview->show();
        m_redactReview->start(m_state.toolOptions.redactQuery);
    });
    connect(m_redactReview, &RedactMatchesReview::queryChanged, this,
            [this](const QString& query) { m_state.toolOptions.redactQuery = query; });
    // Mask previews are kept for each part; refreshEditing passes on only the mask of the selected
    // part.
    connect(m_redactReview, &RedactMatchesReview::previewChanged, this,
            [this](const RedactMatchesReview::PartMasks& masks) {
                m_state.maskPreview = masks;
                refresh();
            });
    connect(m_redactReview, &RedactMatchesReview::closed, this, &CapturePreview::closeRedactReview);
    for (const auto signal : {&CaptureModel::derivedStateChanged, &CaptureModel::editsChanged,
                              &CaptureModel::textRevisionChanged}) {
        connect(&m_model, signal, this, &CapturePreview::refresh);
    }
    // Seeded from the current phase so that phaseChanged reacts only to leaving the preview phase.
    m_wasInPreview = m_model.phase() == CapturePhase::preview;
    // The palette is applied before the first refresh, so the icons and the prominent copy button
    // exist when the toolbar is first laid out.
    applyPalette();
    showPreview();
}

QWidget* CapturePreview::buildToolbar() {
    auto* toolbar = new QWidget(this);
    // The height is fixed, and resizeEvent and refreshToolbar adjust only what fits across.
    toolbar->setFixedHeight(52);
    // The toolbar never holds the window wide: it drops titles and moves the find bar out instead.
    toolbar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(10);

    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setAccessibleName(QStringLiteral("Ferrowind"));
    m_titleDivider->setFixedHeight(20);

    auto* captureMenu = new QMenu(m_captureMenu);
    // The menu is emptied and filled again each time it opens, so its entries show the state at
    // that moment. Without the hook it opens empty.
    connect(captureMenu, &QMenu::aboutToShow, this, [this, captureMenu] {
        captureMenu->clear();
        if (m_hooks.fillCaptureMenu) {
            m_hooks.fillCaptureMenu(*captureMenu);
        }
    });
    m_captureMenu->setMenu(captureMenu);
    m_captureMenu->setPopupMode(QToolButton::InstantPopup);
    m_captureMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto* exportMenu = new QMenu(m_export);
    // Rebuilt on each opening so the titles follow the current part count and export state.
    connect(exportMenu, &QMenu::aboutToShow, this, [this, exportMenu] {
        exportMenu->clear();
        fillExportMenu(*exportMenu);
    });
    m_export->setMenu(exportMenu);
    m_export->setPopupMode(QToolButton::InstantPopup);
    // Unlike the other buttons it keeps a raised face, so the accent palette from applyPalette
    // shows.
    m_copy->setAutoRaise(false);

    connect(m_undo, &QToolButton::clicked, &m_model, &CaptureModel::undoEdit);
    connect(m_redo, &QToolButton::clicked, &m_model, &CaptureModel::redoEdit);
    connect(m_copy, &QToolButton::clicked, &m_model, &CaptureModel::copy);

    m_review->setCheckable(true);
    m_review->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_review, &QToolButton::clicked, this, &CapturePreview::toggleReview);

    m_find->setToolTip(QStringLiteral("Find in Screenshot (Ctrl+F)"));
    connect(m_find, &QToolButton::clicked, this, &CapturePreview::showFind);
    connect(m_copyText, &QToolButton::clicked, &m_model, &CaptureModel::copyAllText);

    // Kept so placeFindBar can put the find bar back after the capture menu.
    m_toolbarLayout = layout;
    // This is the only place applicationMenuButton is called, and only when the hook is set.
    if (m_hooks.fillApplicationMenu) {
        layout->addWidget(applicationMenuButton(toolbar));
    }
    layout->addWidget(m_title);
    layout->addWidget(m_titleDivider);
    layout->addWidget(m_captureMenu);
    // While the find bar shows, it and the stretch after it share the spare width equally. With
    // the bar hidden, the stretch alone pushes the action buttons to the right.
    layout->addWidget(m_findBar, 1);
    layout->addStretch(1);
    for (QWidget* widget : {static_cast<QWidget*>(m_undo), static_cast<QWidget*>(m_redo),
                            static_cast<QWidget*>(m_find), static_cast<QWidget*>(m_copyText)}) {
        layout->addWidget(widget);
    }
    layout->addWidget(m_review);
    m_exportDivider = divider(Qt::Vertical, toolbar);
    m_exportDivider->setFixedHeight(20);
    layout->addWidget(m_exportDivider);
    layout->addWidget(m_export);
    layout->addWidget(m_copy);
    return toolbar;
}

QToolButton* CapturePreview::applicationMenuButton(QWidget* toolbar) {
    QToolButton* button = toolbarButton(QStringLiteral("Ferrowind Menu"), toolbar);
    button->setObjectName(QStringLiteral("applicationMenu"));
    button->setIcon(QApplication::windowIcon());
    button->setIconSize(QSize(22, 22));
    auto* menu = new QMenu(button);
    // The hook is called without a check, because the button exists only when fillApplicationMenu
    // is set.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        m_hooks.fillApplicationMenu(*menu);
    });
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

QWidget* CapturePreview::buildMainArea() {
    auto* area = new QWidget(m_content);
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A low window scrolls the tools rather than squeezing them.
    auto* tools = new QScrollArea(area);
    tools->setWidget(m_toolRail);
    tools->setWidgetResizable(true);
    tools->setFrameShape(QFrame::NoFrame);
    tools->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed to the rail's width at this moment, so the scroll area neither stretches nor clips the
    // column.
    tools->setFixedWidth(m_toolRail->width());
    tools->setBackgroundRole(QPalette::Base);
    m_toolRailArea = tools;
    layout->addWidget(tools);
    // With the review panel open, the parts take the tools' place and the tools shrink to a dock.
    m_partRail = new CapturePartRail(m_model, area);
    layout->addWidget(m_partRail);
    m_railDivider = divider(Qt::Vertical, area);
    layout->addWidget(m_railDivider);
    // The editor column: the active tool's options above the canvas.
    auto* editor = new QVBoxLayout;
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(0);
    // A second ToolRail in dock shape. refreshReview shows it only while reviewing, in place of
    // the column rail.
    m_toolDock = new ToolRail(ToolRail::Shape::dock, area);
    editor->addWidget(m_toolDock);
    m_inspector->setFixedHeight(44);
    m_inspectorDivider = divider(Qt::Horizontal, area);
    editor->addWidget(m_inspector);
    editor->addWidget(m_inspectorDivider);
    // Hidden until redactMatchingLines opens it. refresh closes it again once the tool is no
    // longer mask.
    m_redactReview = new RedactMatchesReview(m_model, area);
    m_redactReview->hide();
    editor->addWidget(m_redactReview);
    editor->addWidget(m_canvas, 1);
    layout->addLayout(editor, 1);
    // The column holds only a divider at first; refreshReview adds the review panel when review
    // first opens.
    m_reviewColumn = new QWidget(area);
    auto* reviewLayout = new QHBoxLayout(m_reviewColumn);
    reviewLayout->setContentsMargins(0, 0, 0, 0);
    reviewLayout->setSpacing(0);
    reviewLayout->addWidget(divider(Qt::Vertical, m_reviewColumn));
    layout->addWidget(m_reviewColumn);
    return area;
}

void CapturePreview::buildShortcuts() {
    // Window context lets each shortcut fire wherever focus is inside this window.
    const auto shortcut = [this](const QKeySequence& keys, std::function<void()> run) {
        auto* binding = new QShortcut(keys, this);
        binding->setContext(Qt::WindowShortcut);
        connect(binding, &QShortcut::activated, this, std::move(run));
    };
    // Undo and redo by key run only while no annotation has focus, and only when the matching
    // button is enabled, so key and button agree.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
        if (!m_state.annotationFocused && m_undo->isEnabled()) {
            m_model.undoEdit();
        }
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] {
        if (!m_state.annotationFocused && m_redo->isEnabled()) {
            m_model.redoEdit();
        }
    });
    // Saves a PNG directly, only when the Export button is enabled and the model can export.
    shortcut(QKeySequence::Save, [this] {
        if (m_export->isEnabled() && m_model.canExportImage()) {
            m_model.save(ScreenshotExport::png);
        }
    });
    // Copies the image only when the state says Ctrl+C should copy it and the Copy button is
    // enabled.
    shortcut(QKeySequence::Copy, [this] {
        if (m_state.copiesImageOnCtrlC() && m_copy->isEnabled() && m_model.canExportImage()) {
            m_model.copy();
        }
    });
    shortcut(QKeySequence::Quit, [this] { m_commands.quit(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        if (m_find->isEnabled()) {
            showFind();
        }
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] {
        if (m_copyText->isEnabled()) {
            m_model.copyAllText();
        }
    });
    // No check here: moveFindSelection passes the editing and saving flags to the state, which
    // decides whether to move.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { moveFindSelection(1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), [this] { moveFindSelection(-1); });
    // Enter applies the crop frame or removes the band; attached only while those tools are active, so a
    // text being typed keeps its line breaks.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* binding = new QShortcut(QKeySequence(key), this);
        binding->setContext(Qt::WindowShortcut);
        // The bindings start disabled; refreshEditing enables them only for the crop and cut
        // tools.
        binding->setEnabled(false);
        connect(binding, &QShortcut::activated, this, &CapturePreview::confirmRegion);
        m_regionShortcuts.push_back(binding);
    }
}

void CapturePreview::fillExportMenu(QMenu& menu) {
    // With more than one part, the titles say whether an action saves the current part or all
    // parts.
    const bool several = partCount() > 1;
    const bool canExport = m_model.canExportImage();
    // Every entry is listed even when nothing can be exported; canExport only disables it.
    const auto item = [&](const QString& title, std::function<void()> run) {
        QAction* action = menu.addAction(title, this, std::move(run));
        action->setEnabled(canExport);
        return action;
    };
    item(several ? QStringLiteral("Save Current Part as PNG…") : QStringLiteral("Save PNG…"), [this] {
        m_model.save(ScreenshotExport::png);
    })->setShortcut(QKeySequence::Save);
    item(several ? QStringLiteral("Save Current Part as Half-Size PNG…")
                 : QStringLiteral("Save Half-Size PNG…"),
         [this] { m_model.save(ScreenshotExport::halfSizePNG); });
    item(several ? QStringLiteral("Save All Parts as Searchable PDF…")
                 : QStringLiteral("Save Searchable PDF…"),
         [this] { m_model.save(ScreenshotExport::pdf); });
    // The all-parts PNG and Pictures entries appear only for captures with more than one part.
    if (several) {
        item(QStringLiteral("Save All Parts as PNGs…"), [this] { m_model.saveAllPartsAsPNGs(); });
    }
    menu.addSeparator();
    item(several ? QStringLiteral("Save Current Part to Pictures") : QStringLiteral("Save to Pictures"),
         [this] { m_model.saveToPictures(); });
    if (several) {
        item(QStringLiteral("Save All Parts to Pictures"), [this] { m_model.saveAllPartsToPictures(); });
    }
}

// Gathers the model facts that CapturePreviewState needs to decide tool changes. crop is set only
// when the selected part's edits crop the image. For an 800 by 600 source whose layout crop is (0,
// 0, 800, 600), crop stays empty.
CapturePreviewState::Capture CapturePreview::captureFacts() const {
    CapturePreviewState::Capture facts;
    facts.isEditing = m_model.isEditing();
    facts.sourceSize = m_model.shownOriginal().size();
    const auto shown = m_model.partEdits().find(m_model.selectedPartIndex());
    // An empty source size skips the layout, so crop stays unset.
    if (shown != m_model.partEdits().end() && !facts.sourceSize.isEmpty()) {
        const QRectF crop = ScreenshotDocument::layout(facts.sourceSize, shown->second).crop();
        if (crop != QRectF(QPointF(0, 0), QSizeF(facts.sourceSize))) {
            facts.crop = crop;
        }
    }
    // When no annotation has the selected id, the tool and redaction fields keep their defaults.
    if (m_state.selectedAnnotationID) {
        for (const ScreenshotAnnotation& annotation : m_model.annotations()) {
            if (annotation.id == *m_state.selectedAnnotationID) {
                facts.selectedAnnotationTool = toolOfKind(annotation);
                facts.selectedIsRedaction = facts.selectedAnnotationTool == ScreenshotTool::mask;
            }
        }
    }
    return facts;
}

int CapturePreview::partCount() const {
    const auto& screenshot = m_model.capturedScreenshot();
    // No captured screenshot counts as zero parts.
    return screenshot ? static_cast<int>(screenshot->parts.size()) : 0;
}

void CapturePreview::selectTool(ScreenshotTool tool) {
    const ScreenshotTool before = m_state.tool;
    // The state may refuse or redirect the chosen tool, so drafts are cleared only on a real
    // change, and the rail is set from m_state.tool rather than from the argument.
    m_state.selectTool(tool, captureFacts());
    if (m_state.tool != before) {
        m_editingCanvas->clearDrafts();
    }
    m_toolRail->setTool(m_state.tool);
    refresh();
}

void CapturePreview::showPreview() {
    refresh();
}

void CapturePreview::previewChanged() {
    m_state.previewChanged();
    // Drafts belong to the old preview and are dropped with it.
    m_editingCanvas->clearDrafts();
    // Once the new part's text is in place: the identity of the shown part changes first.
    QTimer::singleShot(0, this, [this] { m_canvas->reveal(revealBounds()); });
    refresh();
}

void CapturePreview::showFind() {
    // Find works with the view tool, so that tool is chosen first.
    selectTool(ScreenshotTool::view);
    m_state.showingFind = true;
    placeFindBar();
    m_findBar->focusField();
    updateFindRequest();
}

void CapturePreview::closeFind() {
    // Closing empties the bar and the query, so updateFindRequest ends up with an empty request.
    m_state.closeFind();
    m_findBar->clear();
    placeFindBar();
    updateFindRequest();
}

void CapturePreview::toggleReview() {
    // The guard matters because closeReview and the shortcut-free panel close also come here, not
    // only the enabled button.
    if (!m_review->isEnabled()) {
        return;
    }
    const ScreenshotTool before = m_state.tool;
    m_state.toggleReview(captureFacts());
    if (m_state.tool != before) {
        m_editingCanvas->clearDrafts();
    }
    // The find text is kept while find is open, and cleared otherwise.
    if (!m_state.showingFind) {
        m_findBar->clear();
    }
    placeFindBar();
    updateFindRequest();
    refresh();
}

void CapturePreview::closeReview() {
    // Closing is a toggle, so it runs only while the review is open.
    if (m_state.showingReview) {
        toggleReview();
    }
}

void CapturePreview::selectReviewLine(std::optional<int> index, bool isUserSelection) {
    const ScreenshotTool before = m_state.tool;
    // The state returns whether the canvas should scroll to the line. The refresh runs first, so
    // the canvas shows the current layers before it reveals.
    const bool reveal = m_state.selectReviewLine(index, isUserSelection, m_model.previewID(), captureFacts());
    if (m_state.tool != before) {
        m_editingCanvas->clearDrafts();
    }
    refresh();
    if (reveal) {
        m_canvas->reveal(revealBounds());
    }
}

OCRReviewInspector* CapturePreview::reviewPanel() const {
    return m_reviewPanel;
}

void CapturePreview::refreshReview() {
    const bool showing = m_state.showingReview;
    // The panel is created on first opening and destroyed on closing, so each opening starts from
    // a new panel.
    if (showing && !m_reviewPanel) {
        m_reviewPanel = new OCRReviewInspector(m_model, m_reviewColumn);
        m_reviewColumn->layout()->addWidget(m_reviewPanel);
        connect(m_reviewPanel, &OCRReviewInspector::lineSelected, this, &CapturePreview::selectReviewLine);
        connect(m_reviewPanel, &OCRReviewInspector::closeRequested, this, &CapturePreview::closeReview);
    } else if (!showing && m_reviewPanel) {
        // Its own close button may be what closes it: it goes once that click has been handled.
        m_reviewPanel->hide();
        m_reviewPanel->deleteLater();
        // The pointer is cleared at once so that a refresh before the deferred delete cannot use
        // the old panel.
        m_reviewPanel = nullptr;
    }
    const bool compact = isCompact();
    const bool several = partCount() > 1;
    m_reviewColumn->setVisible(showing);
    if (m_reviewPanel) {
        // 255 pixels wide in compact mode, 292 otherwise. The panel is disabled while an edit to
        // the output is pending.
        m_reviewPanel->setFixedWidth(compact ? 255 : 292);
        m_reviewPanel->setEnabled(!m_state.hasPendingOutputEdit());
    }
    // Reviewing swaps the column tool rail for the compact dock above the canvas.
    m_toolRailArea->setVisible(!showing);
    m_toolDock->setVisible(showing);
    // The part rail shows only while reviewing a capture with more than one part.
    m_partRail->setVisible(showing && several);
    m_partRail->setFixedWidth(compact ? 96 : 142);
    // The divider shows whenever a rail sits to its left. While reviewing a single part both rails
    // are hidden, so it is hidden too.
    m_railDivider->setVisible(!showing || several);
    m_canvas->setMinimapAllowed(!showing);
    m_toolRail->setTool(m_state.tool);
    m_toolDock->setTool(m_state.tool);
}

void CapturePreview::refreshReviewButton() {
    const int flagged = flaggedCount(m_model.screenshotText());
    const bool showing = m_state.showingReview;
    // The filled symbol marks flagged lines or an open review; only with zero flagged lines and
    // review closed is the outline shown.
    const QString symbol =
        flagged == 0 && !showing ? QStringLiteral("text.bubble") : QStringLiteral("text.bubble.fill");
    const QColor colour = palette().color(showing ? QPalette::Highlight : QPalette::ButtonText);
    // The glyph is cached by symbol name plus colour, so it is rendered again only when either
    // changes. refreshIcons clears the key to force a new glyph.
    const QString iconKey = symbol + colour.name();
    if (iconKey != m_reviewIconKey) {
        m_reviewIconKey = iconKey;
        m_review->setIcon(symbolGlyph(symbol, colour, 18));
    }
    // Shows the flagged count beside the icon, for example "3". With none flagged the text is
    // empty and the button shows only its icon.
    m_review->setText(flagged > 0 ? QString::number(flagged) : QString());
    m_review->setToolButtonStyle(flagged > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    const QString title =
        showing ? QStringLiteral("Close Text Review") : QStringLiteral("Review Recognized Text");
    m_review->setToolTip(title);
    m_review->setAccessibleName(title);
    m_review->setAccessibleDescription(
        flagged > 0 ? QStringLiteral("%1 lines suggested for review").arg(flagged) : QString());
    m_review->setChecked(showing);
    // Review can open only in the preview phase, while nothing is being edited or saved.
    m_review->setEnabled(m_model.phase() == CapturePhase::preview && !m_model.isEditing() &&
                         !m_model.saving());
}

void CapturePreview::refreshTextLayer() {
    // The text layer sits over the image only with the view tool and an exportable image; in every
    // other case it is hidden and not configured.
    const bool shows = m_state.tool == ScreenshotTool::view && m_model.canExportImage();
    m_textLayer->setVisible(shows);
    if (!shows) {
        return;
    }
    const auto& lines = m_model.screenshotText();
    m_textLayer->configure(lines, m_model.preview().size());
    // The match passed on is the one for the selected part, and the state also takes into account
    // whether text is still being recognized.
    m_textLayer->setFindMatch(
        m_state.activeFindMatch(m_model.selectedPartIndex(), m_model.isRecognizingText()));
    m_textLayer->setReviewedLine(
        m_state.activeReviewedLine(m_model.previewID(), static_cast<int>(lines.size())));
}

void CapturePreview::updateFindRequest() {
    // A closed find bar yields an empty query, and the text revision is part of the request.
    // Typing "abc " after "abc" gives an equal request and returns early.
    const FindRequest request{m_state.showingFind ? m_state.findQuery.trimmed() : QString(),
                              m_model.textRevision()};
    if (request == m_findRequest) {
        return;
    }
    m_findRequest = request;
    // Any pending delay is stopped first, so the search runs 150 ms after the last change.
    // beginFind decides whether a search is needed at all.
    m_findDelay.stop();
    if (m_state.beginFind(request.query)) {
        m_findDelay.start();
    }
    // The view refreshes even when no search starts, so the find bar's status follows the cleared
    // or changed query.
    refresh();
}

void CapturePreview::runFind() {
    const FindRequest request = m_findRequest;
    // The request is copied so the callback can compare it with the current one, and the QPointer
    // detects a workspace deleted before the result arrives.
    m_model.findText(request.query, [self = QPointer(this), request](CaptureModel::FindResult result) {
        // Results of a search the user has moved on from are dropped.
        if (!self || request != self->m_findRequest) {
            return;
        }
        if (result) {
            self->m_state.finishFind(std::move(*result));
            self->revealCurrentFindMatch();
        } else {
            // Failure tells the state whether the search was cancelled or failed for another
            // reason.
            self->m_state.failFind(result.error().isCancelled());
        }
        self->refresh();
    });
}

void CapturePreview::moveFindSelection(int delta) {
    // Moving is blocked while an edit is applied or a save runs; reveal and refresh follow only
    // when the state actually moved.
    if (m_state.moveFindSelection(delta, m_model.isEditing() || m_model.saving())) {
        revealCurrentFindMatch();
        refresh();
    }
}

void CapturePreview::revealCurrentFindMatch() {
    // An index out of range, such as -1 before any match, reveals nothing.
    if (m_state.findIndex < 0 || m_state.findIndex >= static_cast<int>(m_state.findMatches.size())) {
        return;
    }
    // Set before selectTool, whose refresh reads it, so revealBounds uses the find match instead
    // of the reviewed line.
    m_state.revealingFindMatch = true;
    selectTool(ScreenshotTool::view);
    const CaptureTextMatch& match = m_state.findMatches[static_cast<std::size_t>(m_state.findIndex)];
    if (!match.highlights.contains(m_model.selectedPartIndex())) {
        // The reveal follows once the match's part is shown.
        m_model.selectPart(match.firstPart);
        return;
    }
    // Counts reveals, so asking for the same match again is still a new request.
    ++m_state.revealRequest;
    m_canvas->reveal(revealBounds());
}

std::optional<QRectF> CapturePreview::revealBounds() const {
    const auto& lines = m_model.screenshotText();
    // Outside a find reveal, the bounds come from the reviewed line, if there is one.
    if (!m_state.revealingFindMatch) {
        const std::optional<int> reviewed =
            m_state.activeReviewedLine(m_model.previewID(), static_cast<int>(lines.size()));
        return reviewed ? std::optional(lines[static_cast<std::size_t>(*reviewed)].bounds) : std::nullopt;
    }
    const std::optional<ScreenshotTextMatch> match =
        m_state.activeFindMatch(m_model.selectedPartIndex(), m_model.isRecognizingText());
    // A match whose first line is past the current lines, for example after the text changed,
    // reveals nothing.
    if (!match || match->fragments.empty() ||
        match->fragments.front().line >= static_cast<qsizetype>(lines.size())) {
        return std::nullopt;
    }
    const ScreenshotTextMatch::Fragment& first = match->fragments.front();
    // Only the first fragment is revealed, so a match running over several lines is framed by its
    // start.
    return ScreenshotTextPlacements::matchBounds(first.start, first.length,
                                                 lines[static_cast<std::size_t>(first.line)]);
}

void CapturePreview::placeFindBar() {
    // Inline in a wide toolbar; on its own row below a narrow one.
    const bool inToolbar = width() >= findInlineWidth;
    auto* row = static_cast<QHBoxLayout*>(m_findRow->layout());
    // The bar is moved only when it sits in the other place. Inserting into a layout on another
    // widget reparents it, placed just after the capture menu with stretch 1.
    if (inToolbar && m_findBar->parentWidget() != m_toolbarLayout->parentWidget()) {
        m_toolbarLayout->insertWidget(m_toolbarLayout->indexOf(m_captureMenu) + 1, m_findBar, 1);
    } else if (!inToolbar && m_findBar->parentWidget() != m_findRow) {
        row->addWidget(m_findBar);
    }
    m_findBar->setVisible(m_state.showingFind);
    // The separate row shows only when find is open and the bar does not fit inline.
    m_findRow->setVisible(m_state.showingFind && !inToolbar);
}

void CapturePreview::closeRedactReview() {
    m_redactReview->hide();
    // Reset after hiding so the next opening starts with an empty review.
    m_redactReview->reset();
}

void CapturePreview::refreshFindBar() {
    FindBar::State bar;
    bar.placeholder =
        partCount() > 1 ? QStringLiteral("Find in All Parts") : QStringLiteral("Find in Screenshot");
    bar.status = m_state.findStatus();
    bar.searching = m_state.isFinding;
    // Next and previous work only with matches, no search running, and no edit or save in
    // progress.
    bar.canMove =
        !m_state.findMatches.empty() && !m_state.isFinding && !m_model.isEditing() && !m_model.saving();
    m_findBar->setState(bar);
}

void CapturePreview::phaseChanged() {
    const bool inPreview = m_model.phase() == CapturePhase::preview;
    // Only leaving the preview phase resets find, drafts and the tool; entering it only refreshes.
    if (m_wasInPreview && !inPreview) {
        m_state.leftPreview();
        m_editingCanvas->clearDrafts();
        m_toolRail->setTool(m_state.tool);
        m_findBar->clear();
        placeFindBar();
        updateFindRequest();
    }
    m_wasInPreview = inPreview;
    refresh();
}

void CapturePreview::refresh() {
    const bool hasImage = !m_model.preview().isNull();
    // A null preview shows the empty state; any image shows the editor content.
    m_pages->setCurrentWidget(hasImage ? m_content : static_cast<QWidget*>(m_emptyState));
    // Capture buttons are enabled only between captures: idle or preview.
    const bool between = m_model.phase() == CapturePhase::idle || m_model.phase() == CapturePhase::preview;
    m_emptyState->setCaptureEnabled(between);
    if (m_hooks.scrollingShortcutName) {
        m_emptyState->setScrollingShortcut(m_hooks.scrollingShortcutName());
    }
    // refreshEditing goes first so that the canvas image and the tool are settled before the
    // panels that depend on them.
    refreshEditing();
    // The redact review belongs to the mask tool and closes when another tool is chosen.
    if (m_state.tool != ScreenshotTool::mask && m_redactReview->isVisible()) {
        closeRedactReview();
    }
    refreshReview();
    refreshTextLayer();
    refreshToolbar();
    refreshFindBar();
    refreshBottomBar();
}

ScreenshotLayout CapturePreview::editingLayout(const CapturePreviewState::Capture& facts) const {
    // The crop tool shows the whole source with no edits, so the frame can be set over the
    // uncropped image.
    if (m_state.tool == ScreenshotTool::crop) {
        return ScreenshotLayout(QRectF(QPointF(0, 0), QSizeF(facts.sourceSize)), {});
    }
    return ScreenshotDocument::layout(facts.sourceSize,
                                      editsOfPart(m_model.partEdits(), m_model.selectedPartIndex()));
}

CapturePreviewState::EditingBackgroundRequest CapturePreview::backgroundRequest() const {
    return m_state.backgroundRequest(m_model.previewID(), m_model.textRevision(), captureFacts());
}

void CapturePreview::refreshEditing() {
    const CapturePreviewState::Capture facts = captureFacts();
    const auto request = backgroundRequest();
    // Starts a background render only when the request differs from the last one started.
    prepareEditingBackground(request);
    const QImage shown = m_state.displayImage(m_model.preview(), request, facts);
    // Comparing cache keys avoids handing the canvas the same image again.
    if (shown.cacheKey() != m_canvas->image().cacheKey()) {
        m_canvas->setImage(shown);
    }

    // Any tool other than view shows the editing layer and the inspector, as long as there is a
    // preview.
    const bool editing = m_state.tool != ScreenshotTool::view && !m_model.preview().isNull();
    const ScreenshotLayout layout = editingLayout(facts);
    ScreenshotEditingCanvas::Inputs inputs;
    inputs.tool = m_state.tool;
    inputs.layout = layout;
    // The clean background is used only when the prepared image is for exactly this request and
    // the request leaves something out.
    inputs.usesCleanBackground = m_state.editingBackground && m_state.editingBackground->request == request &&
                                 request.omitted.has_value();
    if (const auto preview = m_state.maskPreview.find(m_model.selectedPartIndex());
        preview != m_state.maskPreview.end()) {
        inputs.maskPreview = preview->second;
    }
    m_editingCanvas->setInputs(std::move(inputs));
    m_editingCanvas->setVisible(editing);
    m_inspector->setVisible(editing);
    m_inspectorDivider->setVisible(editing);
    for (QShortcut* binding : m_regionShortcuts) {
        // Enter confirms a region only for crop and cut, so Enter typed into a text annotation is
        // not taken.
        binding->setEnabled(m_state.tool == ScreenshotTool::crop || m_state.tool == ScreenshotTool::cut);
    }
    refreshInspector(facts, layout);
}

void CapturePreview::refreshInspector(const CapturePreviewState::Capture& facts,
                                      const ScreenshotLayout& layout) {
    EditorToolInspector::Context context;
    // The state chooses the inspector's tool from the facts, which can differ from the active
    // tool, for example when an annotation of another kind is selected.
    context.tool = m_state.inspectorTool(facts);
    context.regionDraft = m_state.regionDraft;
    context.cropBounds = layout.crop();
    context.outputWidth = layout.size().width();
    context.partCount = partCount();
    if (m_state.selectedAnnotationID) {
        for (const ScreenshotAnnotation& annotation : m_model.annotations()) {
            // The selected annotation is passed on only when its tool matches the inspector's
            // tool.
            if (annotation.id == *m_state.selectedAnnotationID && toolOfKind(annotation) == context.tool) {
                context.selected = annotation;
                if (const auto* text = std::get_if<ScreenshotAnnotation::Text>(&annotation.kind.value)) {
                    // The X of a text annotation is given in output coordinates, after the
                    // layout's crop and cuts.
                    context.selectedOutputX = layout.projectedPoint(text->frame.topLeft()).x();
                }
            }
        }
    }
    m_inspector->setContext(std::move(context));
}

void CapturePreview::prepareEditingBackground(const CapturePreviewState::EditingBackgroundRequest& request) {
    // A request already started is not started again even if it is still running, so each request
    // renders once.
    if (m_startedBackground == request) {
        return;
    }
    m_startedBackground = request;
    // Without a need or an original image, any old background is dropped and nothing renders.
    if (!CapturePreviewState::needsEditingBackground(request) || m_model.shownOriginal().isNull()) {
        m_state.editingBackground.reset();
        return;
    }
    // The document is captured by value, so the background render does not touch model state.
    const ScreenshotDocument document{m_model.shownOriginal(),
                                      editsOfPart(m_model.partEdits(), m_model.selectedPartIndex())};
    auto* watcher = new QFutureWatcher<std::optional<QImage>>(this);
    connect(watcher, &QFutureWatcher<std::optional<QImage>>::finished, this, [this, watcher, request] {
        // The watcher deletes itself after this handler, and a result for a request that is no
        // longer current is dropped.
        watcher->deleteLater();
        if (backgroundRequest() != request) {
            return;
        }
        const std::optional<QImage> image = watcher->result();
        if (image) {
            m_state.editingBackground = CapturePreviewState::PreparedEditingBackground{request, *image};
            refresh();
        } else if (request.crop) {
            cancelRegion();
        }
    });
    watcher->setFuture(renderInBackground([document, request]() -> std::optional<QImage> {
        // A crop request renders the source ready for cropping; any other request renders with the
        // omitted part left out.
        auto rendered = request.crop ? document.renderForCrop() : document.render(request.omitted);
        if (!rendered) {
            return std::nullopt;
        }
        return std::move(rendered).value();
    }));
}

void CapturePreview::confirmRegion() {
    const auto action = m_state.confirmRegion(captureFacts());
    // The state decides the outcome: no action, a new crop, or a cut applied through the model as
    // a single edit.
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [this](const CapturePreviewState::SetCrop& crop) { m_model.setCrop(crop.rect); },
                   [this](const CapturePreviewState::ApplyCut& cut) {
                       m_model.apply({ScreenshotEdit::Cut{cut.cut}});
                   },
               },
               action);
    // Confirming can change the tool in the state, so the rail is synced before the refresh.
    m_toolRail->setTool(m_state.tool);
    refresh();
}

void CapturePreview::cancelRegion() {
    m_state.cancelRegion(captureFacts());
    m_editingCanvas->clearDrafts();
    m_toolRail->setTool(m_state.tool);
    refresh();
}

void CapturePreview::refreshToolbar() {
    const bool compact = isCompact();
    const bool hasImage = !m_model.preview().isNull();
    const bool several = partCount() > 1;
    const bool editing = m_model.isEditing();
    const bool pending = m_state.hasPendingOutputEdit();
    // Compact mode drops the app title and its divider to save width.
    m_title->setVisible(!compact);
    m_titleDivider->setVisible(!compact);
    m_captureMenu->setEnabled(!editing);

    const QString findTitle =
        several ? QStringLiteral("Find in All Parts") : QStringLiteral("Find in Screenshot");
    m_find->setAccessibleName(findTitle);
    m_find->setToolTip(findTitle + QStringLiteral(" (Ctrl+F)"));
    m_find->setEnabled(m_model.phase() == CapturePhase::preview && !editing);
    const QString copyTextTitle =
        several ? QStringLiteral("Copy Text from All Parts") : QStringLiteral("Copy All Text");
    m_copyText->setAccessibleName(copyTextTitle);
    m_copyText->setToolTip(copyTextTitle + QStringLiteral(" (Ctrl+Shift+C)"));
    // Copying all text is refused while an output edit is pending; the other conditions are left
    // to canCopyAllText.
    m_copyText->setEnabled(!pending &&
                           canCopyAllText(m_model.canExportImage(), m_model.isCopyingText(), partCount(),
                                          m_model.isRecognizingText(), !m_model.screenshotText().empty()));

    // While reviewing, only the find button, and only until the find bar shows.
    const bool reviewing = m_state.showingReview;
    for (QWidget* widget :
         {static_cast<QWidget*>(m_undo), static_cast<QWidget*>(m_redo), static_cast<QWidget*>(m_copyText)}) {
        widget->setVisible(hasImage && !reviewing);
    }
    // While reviewing, Find stays visible until the find bar itself is showing.
    m_find->setVisible(hasImage && !(reviewing && m_state.showingFind));
    for (QWidget* widget : {static_cast<QWidget*>(m_review), m_exportDivider, static_cast<QWidget*>(m_export),
                            static_cast<QWidget*>(m_copy)}) {
        widget->setVisible(hasImage);
    }
    refreshReviewButton();
    // Undo and redo follow the model's history stacks and are off while an edit is being applied.
    m_undo->setEnabled(!m_model.editHistory().undoStack.empty() && !editing);
    m_redo->setEnabled(!m_model.editHistory().redoStack.empty() && !editing);
    m_export->setEnabled(!editing && !m_model.saving() && !pending);
    m_export->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    const QString copyTitle = several ? QStringLiteral("Copy Current Part") : QStringLiteral("Copy Image");
    m_copy->setText(copyTitle);
    m_copy->setAccessibleName(copyTitle);
    m_copy->setToolTip(several ? QStringLiteral("Copy the current part as an image.")
                               : QStringLiteral("Copy the screenshot as an image."));
    m_copy->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    m_copy->setEnabled(!editing && !pending && m_model.canExportImage());
}

void CapturePreview::refreshBottomBar() {
    WorkspaceBottomBar::State bar;
    bar.partCount = partCount();
    bar.selectedPart = m_model.selectedPartIndex();
    // Parts cannot be switched during an edit or a save, with the crop tool active, or while an
    // annotation has focus.
    bar.canNavigate = !m_model.isEditing() && !m_model.saving() && m_state.tool != ScreenshotTool::crop &&
                      !m_state.annotationFocused;
    bar.imageSize = m_model.preview().size();
    bar.actualSize = m_state.actualSize;
    const bool inPreview = m_model.phase() == CapturePhase::preview;
    // Only one activity shows, in this order: applying an edit, saving, all-parts text progress,
    // recognizing in preview, then the model's status. Progress (3, 7) reads "Recognizing text in
    // all parts (3 of 7)".
    if (m_model.isEditing()) {
        bar.activity = QStringLiteral("Applying edit");
        bar.busy = true;
    } else if (m_model.saving()) {
        bar.activity = QStringLiteral("Saving screenshot");
        bar.busy = true;
    } else if (const auto progress = m_model.allPartsTextProgress()) {
        bar.activity = QStringLiteral("Recognizing text in all parts (%1 of %2)")
                           .arg(progress->first)
                           .arg(progress->second);
        bar.busy = true;
    } else if (m_model.isRecognizingText() && inPreview) {
        bar.activity = QStringLiteral("Recognizing text");
        bar.activityHelp = QStringLiteral("Recognizing text in this screenshot");
        bar.busy = true;
    } else if (inPreview) {
        bar.activity = m_model.status();
        bar.activityHelp = m_model.status();
    }
    m_bottomBar->setState(bar);
}

void CapturePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can move the find bar and switch compact mode in the toolbar.
    placeFindBar();
    refreshToolbar();
}

void CapturePreview::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // The glyphs have the palette's colours baked in, so a palette change renders them again.
        refreshIcons();
    }
    QWidget::changeEvent(event);
}

void CapturePreview::applyPalette() {
    // Only a dark scheme is tinted; a light palette keeps its own window and base colours.
    if (isDark(palette())) {
        QPalette dark = palette();
        dark.setColor(QPalette::Window, darkBackground);
        dark.setColor(QPalette::Base, darkBackground);
        setPalette(dark);
    }
    setAutoFillBackground(true);
    // The one prominent button: in the accent colour, as a default button of the desktop.
    QPalette prominent = palette();
    prominent.setColor(QPalette::Button, palette().color(QPalette::Highlight));
    prominent.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    // Copy gets the accent colours as its button colours.
    m_copy->setPalette(prominent);
    refreshIcons();
}

void CapturePreview::refreshIcons() {
    const QColor colour = palette().color(QPalette::ButtonText);
    // Clearing the cached key makes refreshReviewButton render its glyph again in the new colour.
    m_reviewIconKey.clear();
    m_captureMenu->setIcon(symbolGlyph(QStringLiteral("viewfinder"), colour, 18));
    m_undo->setIcon(symbolGlyph(QStringLiteral("arrow.uturn.backward"), colour, 18));
    m_redo->setIcon(symbolGlyph(QStringLiteral("arrow.uturn.forward"), colour, 18));
    m_find->setIcon(symbolGlyph(QStringLiteral("magnifyingglass"), colour, 18));
    m_copyText->setIcon(symbolGlyph(QStringLiteral("text.document"), colour, 18));
    m_export->setIcon(symbolGlyph(QStringLiteral("square.and.arrow.up"), colour, 18));
    // The copy icon uses the highlighted-text colour to stand out on the accent button.
    m_copy->setIcon(
        symbolGlyph(QStringLiteral("document.on.document"), palette().color(QPalette::HighlightedText), 18));
    refreshReviewButton();
}

} // namespace Ferrowind
