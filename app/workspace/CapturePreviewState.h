#pragma once

#include "EditorToolOptions.h"
#include "ScreenshotTool.h"

#include <document/ScreenshotCut.h>
#include <text/CaptureTextMatch.h>

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace Ferrowind {

/// The workspace's own state, which never changes the capture: the active tool, what is drawn but not yet
/// applied, what is selected, which panels are open. The rules here decide what a user's action does to it
/// and which controller operation follows.
struct CapturePreviewState {
    /// What the workspace knows of the capture when a rule needs it.
    struct Capture {
        bool isEditing = false;
        /// The source image's size.
        QSize sourceSize;
        /// The part's crop when it keeps less than the whole source image.
        std::optional<QRectF> crop;
        /// The tool of the selected annotation's kind, when one is selected.
        std::optional<ScreenshotTool> selectedAnnotationTool;
        /// Whether the selected annotation is a redaction.
        bool selectedIsRedaction = false;
    };

    /// The controller operation a confirmed region asks for.
    struct SetCrop {
        std::optional<QRectF> rect; ///< none removes the crop
        bool operator==(const SetCrop&) const = default;
    };
    struct ApplyCut {
        ScreenshotCut cut;
        bool operator==(const ApplyCut&) const = default;
    };
    using RegionAction = std::variant<std::monostate, SetCrop, ApplyCut>;

    /// What the image under the editing canvas must show: the whole source for the crop tool, and the part
    /// without the annotation being edited, which the canvas draws itself.
    struct EditingBackgroundRequest {
        QUuid previewID;
        /// The controller's text revision, renewed by every edit.
        QUuid revision;
        bool crop = false;
        std::optional<QUuid> omitted;
        bool operator==(const EditingBackgroundRequest&) const = default;
    };
    struct PreparedEditingBackground {
        EditingBackgroundRequest request;
        QImage image;
    };

    ScreenshotTool tool = ScreenshotTool::view;
    bool actualSize = false;
    /// The tools' settings, kept while the workspace is shown.
    EditorToolOptions toolOptions;
    std::optional<QUuid> selectedAnnotationID;
    /// The crop frame or cut band being drawn, in source pixels.
    std::optional<QRectF> regionDraft;
    /// Redactions shown but not applied, by part index.
    std::map<int, std::vector<QRectF>> maskPreview;
    std::optional<QString> selectedOCRText;
    bool hasTextSelection = false;
    bool showingFind = false;
    bool showingReview = false;
    bool findFocused = false;
    bool annotationFocused = false;
    /// The line selected in the review panel, valid only while the same part is shown.
    struct ReviewedLine {
        QUuid previewID;
        int index = 0;
        bool operator==(const ReviewedLine&) const = default;
    };
    std::optional<ReviewedLine> reviewedLine;
    /// Counts requests to bring the reveal area into view.
    int revealRequest = 0;
    /// The image shown under the editing canvas instead of the committed one, when it is current.
    std::optional<PreparedEditingBackground> editingBackground;

    // Find.
    QString findQuery;
    std::vector<CaptureTextMatch> findMatches;
    int findIndex = 0;
    bool isFinding = false;
    bool findFailed = false;
    /// The area to reveal is the current match.
    bool revealingFindMatch = false;

    /// Something is drawn or typed but not applied: exporting now would leave it out.
    bool hasPendingOutputEdit() const;
    /// Whether Ctrl+C copies the image rather than being left to selected text, the find field or a text
    /// being typed.
    bool copiesImageOnCtrlC() const;

    /// The tool whose options the inspector shows: the selected annotation's with the select tool.
    ScreenshotTool inspectorTool(const Capture& capture) const;
    /// The background the editing canvas needs now.
    EditingBackgroundRequest backgroundRequest(const QUuid& previewID, const QUuid& revision,
                                               const Capture& capture) const;
    /// Whether a background needs rendering for `request` at all: for cropping, or to leave an annotation
    /// out.
    static bool needsEditingBackground(const EditingBackgroundRequest& request);
    /// The image the canvas shows: the prepared background when it answers `request`; with the crop tool
    /// nothing while only a cropped image is at hand (the canvas waits for the uncropped one); else
    /// `committed`.
    QImage displayImage(const QImage& committed, const EditingBackgroundRequest& request,
                        const Capture& capture) const;

    /// Switches to `tool`; nothing while an edit is being applied or when it is already active.
    void selectTool(ScreenshotTool tool, const Capture& capture);
    /// The operation the drawn region asks for, clearing the draft (a crop also returns to viewing).
    RegionAction confirmRegion(const Capture& capture);
    /// Drops the drawn region; a crop or cut tool returns to viewing.
    void cancelRegion(const Capture& capture);
    void closeFind();

    /// Starts over for a search of `query` (trimmed): no matches yet; false when there is nothing to search.
    bool beginFind(const QString& query);
    void finishFind(std::vector<CaptureTextMatch> matches);
    /// A search that failed; a cancelled one is not reported as a failure.
    void failFind(bool cancelled);
    /// Moves to the next (1) or previous (-1) match, wrapping around; false when it cannot move now.
    bool moveFindSelection(int delta, bool busy);
    /// "2 of 5", "No Matches" or "Search Unavailable"; empty while searching or without a query.
    QString findStatus() const;
    /// The current match's pieces in `part`; none unless the find bar shows a settled result.
    std::optional<ScreenshotTextMatch> activeFindMatch(int part, bool recognizingText) const;

    // Review.
    /// Opens the review panel with the find field beside it, or closes it.
    void toggleReview(const Capture& capture);
    /// Closes the review panel, and the find bar with it unless it holds a query.
    void closeReview();
    /// Marks the review panel's line (none: no line). Returns whether the canvas must reveal it: a line the
    /// user chose always is, a suggested one not while a find match is being shown.
    bool selectReviewLine(std::optional<int> index, bool isUserSelection, const QUuid& previewID,
                          const Capture& capture);
    /// The line the text layer marks: while the panel is open and the line belongs to the shown text.
    std::optional<int> activeReviewedLine(const QUuid& previewID, int lineCount) const;

    // Reactions to the controller.
    /// Another part or capture is shown.
    void previewChanged();
    /// The capture left the preview: everything drawn, selected or open is dropped.
    void leftPreview();
};

/// Whether the text of all parts can be copied now.
bool canCopyAllText(bool canExportImage, bool isCopyingText, int partCount, bool isRecognizingText,
                    bool hasText);

/// The text a selection puts into the redaction search: its lines trimmed and joined with single spaces.
QString redactionQuery(const QString& selectedText);

} // namespace Ferrowind
