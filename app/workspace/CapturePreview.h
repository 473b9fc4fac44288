#pragma once

#include "CapturePreviewState.h"

#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStackedLayout;
class QShortcut;
class QToolButton;

namespace Ferrowind {

class CaptureMenuCommands;
class CaptureModel;
class CapturePartRail;
class OCRReviewInspector;
class ScreenshotTextSelectionView;
class EditorToolInspector;
class EmptyCaptureWorkspace;
class FindBar;
class RedactMatchesReview;
class ScreenshotEditingCanvas;
class ScreenshotCanvas;
class ToolRail;
class WorkspaceBottomBar;

/// The content of the workspace window: the toolbar, the tools, the canvas with the shown part and the bar
/// under it; without a capture, the invitation to take one. It keeps only view state: every change to the
/// capture is an operation of the controller.
class CapturePreview final : public QWidget {
    Q_OBJECT

public:
    /// What the program around the workspace provides.
    struct Hooks {
        /// Why nothing can be captured; empty when capture works.
        QString unavailableReason;
        /// Fills the toolbar's capture menu as it opens.
        std::function<void(QMenu&)> fillCaptureMenu;
        /// The display name of the scrolling capture's keyboard shortcut; empty when it has none.
        std::function<QString()> scrollingShortcutName;
        /// Fills the program's own menu, the one a tray would hold, as it opens. When set (a desktop without
        /// a tray) the toolbar starts with a "Ferrowind Menu" button that opens it.
        std::function<void(QMenu&)> fillApplicationMenu;
    };

    /// Below this content width the toolbar drops the title and keeps icons only.
    static constexpr int compactWidth = 840;
    /// Below this content width the find bar goes on a row of its own: with the titles of the export and
    /// copy buttons beside it, it needs more room than the compact width leaves.
    static constexpr int findInlineWidth = 1000;

    CapturePreview(CaptureModel& model, CaptureMenuCommands& commands, Hooks hooks,
                   QWidget* parent = nullptr);

    const CapturePreviewState& state() const { return m_state; }
    bool isCompact() const { return width() < compactWidth; }

    void selectTool(ScreenshotTool tool);
    /// Shows the find bar with the keyboard in its field.
    void showFind();
    void closeFind();
    /// Opens the review panel, or closes it when it is open.
    void toggleReview();
    void closeReview();

    ScreenshotCanvas* canvas() const { return m_canvas; }
    ScreenshotEditingCanvas* editingCanvas() const { return m_editingCanvas; }
    EditorToolInspector* inspector() const { return m_inspector; }
    WorkspaceBottomBar* bottomBar() const { return m_bottomBar; }
    ToolRail* toolRail() const { return m_toolRail; }
    EmptyCaptureWorkspace* emptyState() const { return m_emptyState; }
    QToolButton* exportButton() const { return m_export; }
    QToolButton* copyButton() const { return m_copy; }
    QToolButton* undoButton() const { return m_undo; }
    QToolButton* redoButton() const { return m_redo; }
    QToolButton* findButton() const { return m_find; }
    QToolButton* copyTextButton() const { return m_copyText; }
    FindBar* findBar() const { return m_findBar; }
    RedactMatchesReview* redactReview() const { return m_redactReview; }
    QToolButton* reviewButton() const { return m_review; }
    /// The open review panel; none while it is closed.
    OCRReviewInspector* reviewPanel() const;
    CapturePartRail* partRail() const { return m_partRail; }
    ToolRail* toolDock() const { return m_toolDock; }
    ScreenshotTextSelectionView* textLayer() const { return m_textLayer; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildToolbar();
    QToolButton* applicationMenuButton(QWidget* toolbar);
    QWidget* buildMainArea();
    void buildShortcuts();
    void fillExportMenu(QMenu& menu);
    CapturePreviewState::Capture captureFacts() const;
    int partCount() const;

    void refresh();
    void refreshEditing();
    void refreshInspector(const CapturePreviewState::Capture& facts, const ScreenshotLayout& layout);
    /// The layout the editing canvas works in: the whole source image for the crop tool.
    ScreenshotLayout editingLayout(const CapturePreviewState::Capture& facts) const;
    CapturePreviewState::EditingBackgroundRequest backgroundRequest() const;
    /// Renders the background `request` asks for off the main thread; a result arriving after the request
    /// changed is dropped.
    void prepareEditingBackground(const CapturePreviewState::EditingBackgroundRequest& request);
    void confirmRegion();
    void cancelRegion();
    void refreshToolbar();
    void refreshBottomBar();
    void refreshIcons();
    void applyPalette();
    void showPreview();
    void previewChanged();
    void phaseChanged();

    // Find.
    /// What a search is for: the query and the text it searches.
    struct FindRequest {
        QString query;
        QUuid revision;
        bool operator==(const FindRequest&) const = default;
    };
    void updateFindRequest();
    void runFind();
    void moveFindSelection(int delta);
    void revealCurrentFindMatch();
    void placeFindBar();
    void refreshFindBar();
    void closeRedactReview();
    void selectReviewLine(std::optional<int> index, bool isUserSelection);
    void refreshReview();
    void refreshReviewButton();
    void refreshTextLayer();
    /// The image rectangle the canvas brings into view on a reveal request.
    std::optional<QRectF> revealBounds() const;

    CaptureModel& m_model;
    CaptureMenuCommands& m_commands;
    Hooks m_hooks;
    CapturePreviewState m_state;
    bool m_wasInPreview = false;

    QStackedLayout* m_pages;
    QWidget* m_content;
    EmptyCaptureWorkspace* m_emptyState;
    QLabel* m_title;
    QWidget* m_titleDivider;
    QToolButton* m_captureMenu;
    QWidget* m_exportDivider;
    FindBar* m_findBar;
    QWidget* m_findRow;
    QHBoxLayout* m_toolbarLayout = nullptr;
    QTimer m_findDelay;
    FindRequest m_findRequest;
    QToolButton* m_find;
    QToolButton* m_copyText;
    QToolButton* m_undo;
    QToolButton* m_redo;
    QToolButton* m_export;
    QToolButton* m_copy;
    QToolButton* m_review;
    ToolRail* m_toolRail;
    QWidget* m_toolRailArea = nullptr;
    CapturePartRail* m_partRail = nullptr;
    QWidget* m_railDivider = nullptr;
    ToolRail* m_toolDock = nullptr;
    QWidget* m_reviewColumn = nullptr;
    QPointer<OCRReviewInspector> m_reviewPanel;
    /// The review button's glyph and colour as last drawn, so that it is drawn again only when they change.
    QString m_reviewIconKey;
    ScreenshotTextSelectionView* m_textLayer = nullptr;
    ScreenshotCanvas* m_canvas;
    ScreenshotEditingCanvas* m_editingCanvas;
    EditorToolInspector* m_inspector;
    QWidget* m_inspectorDivider = nullptr;
    RedactMatchesReview* m_redactReview = nullptr;
    std::vector<QShortcut*> m_regionShortcuts;
    /// The background request last started, so that each one renders once.
    std::optional<CapturePreviewState::EditingBackgroundRequest> m_startedBackground;
    WorkspaceBottomBar* m_bottomBar;
};

} // namespace Ferrowind
