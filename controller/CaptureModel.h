#pragma once

#include <capture/AreaCaptureMode.h>
#include <capture/AutoScrollTarget.h>
#include <capture/CaptureSession.h>
#include <capture/CapturedScreenshot.h>
#include <capture/DesktopFocus.h>
#include <capture/SavedArea.h>
#include <capture/ScreenRecordingPermission.h>
#include <capture/ScrollDirection.h>
#include <capture/ScrollEventPoster.h>
#include <controller/AutoScrollRun.h>
#include <controller/CaptureOverlay.h>
#include <controller/CapturePartThumbnailCache.h>
#include <controller/CapturePartThumbnailKey.h>
#include <controller/CapturePartThumbnailRenderer.h>
#include <controller/CapturePhase.h>
#include <controller/CaptureWindowChooser.h>
#include <controller/Clipboard.h>
#include <controller/ExportDialogs.h>
#include <controller/Scheduler.h>
#include <controller/ScrollPace.h>
#include <controller/TextRecognitionServices.h>
#include <document/PartEdits.h>
#include <document/ScreenshotDocument.h>
#include <document/ScreenshotEditHistory.h>
#include <output/CaptureRenderState.h>
#include <output/PicturesExport.h>
#include <persistence/CaptureRecoveryStore.h>
#include <persistence/Preferences.h>
#include <persistence/RestoredScreenshotEdits.h>
#include <text/CaptureTextMatch.h>
#include <text/ScreenshotText.h>
#include <text/TextRecognitionFailure.h>

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace Ferrowind {

/// The one controller of the application: the phase of the current capture, its progress and status texts,
/// Auto-scroll, and the capture shown afterwards. Views observe its properties and call its operations.
/// Everything here runs on the main thread; background steps report back with the capture identifier they
/// started under and are dropped when it is no longer current.
class CaptureModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage preview READ preview NOTIFY previewChanged)
    Q_PROPERTY(QUuid previewID READ previewID NOTIFY previewIDChanged)
    Q_PROPERTY(qint64 captureHeight READ captureHeight NOTIFY captureHeightChanged)
    Q_PROPERTY(qint64 capturePart READ capturePart NOTIFY capturePartChanged)
    Q_PROPERTY(bool isContinuingPart READ isContinuingPart NOTIFY isContinuingPartChanged)
    Q_PROPERTY(bool hasMultipleParts READ hasMultipleParts NOTIFY hasMultiplePartsChanged)
    Q_PROPERTY(int selectedPartIndex READ selectedPartIndex NOTIFY selectedPartIndexChanged)
    Q_PROPERTY(bool isAutoScrolling READ isAutoScrolling NOTIFY isAutoScrollingChanged)
    Q_PROPERTY(bool didStartAutoScroll READ didStartAutoScroll NOTIFY didStartAutoScrollChanged)
    Q_PROPERTY(bool waitingForOverlap READ waitingForOverlap NOTIFY waitingForOverlapChanged)
    Q_PROPERTY(bool reachedLimit READ reachedLimit NOTIFY reachedLimitChanged)
    Q_PROPERTY(bool captureNeedsRecovery READ captureNeedsRecovery NOTIFY captureNeedsRecoveryChanged)
    Q_PROPERTY(bool canRetryFirstFrame READ canRetryFirstFrame NOTIFY canRetryFirstFrameChanged)
    Q_PROPERTY(Ferrowind::ScrollDirection scrollDirection READ scrollDirection NOTIFY scrollDirectionChanged)
    Q_PROPERTY(Ferrowind::ScrollPace scrollPace READ scrollPace WRITE setScrollPace NOTIFY scrollPaceChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QUuid textRevision READ textRevision NOTIFY textRevisionChanged)
    Q_PROPERTY(QStringList ocrLanguages READ ocrLanguages NOTIFY ocrLanguagesChanged)
    Q_PROPERTY(std::vector<Ferrowind::ScreenshotText::Line> screenshotText READ screenshotText NOTIFY
                   screenshotTextChanged)
    Q_PROPERTY(bool isRecognizingText READ isRecognizingText NOTIFY isRecognizingTextChanged)
    Q_PROPERTY(bool recoveryEnabled READ recoveryEnabled NOTIFY recoveryEnabledChanged)
    Q_PROPERTY(bool hasRecoveryCopy READ hasRecoveryCopy NOTIFY hasRecoveryCopyChanged)
    Q_PROPERTY(int pendingRecoveryWrites READ pendingRecoveryWrites NOTIFY pendingRecoveryWritesChanged)
    Q_PROPERTY(bool includeStepNotesInPDF READ includeStepNotesInPDF WRITE setIncludeStepNotesInPDF NOTIFY
                   includeStepNotesInPDFChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(Ferrowind::CapturePhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString alert READ alert NOTIFY alertChanged)
    Q_PROPERTY(bool hasLastArea READ hasLastArea NOTIFY lastAreaChanged)
    Q_PROPERTY(
        QString shortcutWarning READ shortcutWarning WRITE setShortcutWarning NOTIFY shortcutWarningChanged)
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY derivedStateChanged)
    Q_PROPERTY(bool canAutoScroll READ canAutoScroll NOTIFY derivedStateChanged)
    Q_PROPERTY(QString finishButtonTitle READ finishButtonTitle NOTIFY derivedStateChanged)
    Q_PROPERTY(bool canExportImage READ canExportImage NOTIFY derivedStateChanged)

public:
    /// What the controller works with. The services are used on the main thread only, except that the
    /// frame sink reads the target's visibility from its own queue through a value the controller keeps.
    struct Services {
        CaptureServices capture;
        DesktopFocus& focus;
        ScrollEventPoster& scrollEvents;
        ScreenRecordingPermission& screenRecording;
        Preferences& preferences;
        /// Must outlive the controller.
        CaptureRecoveryStore& recoveryStore;
        Scheduler& scheduler;
        Clipboard& clipboard;
        ExportDialogs& dialogs;
        TextRecognitionServices text;
        CaptureOverlay& overlay;
        CaptureWindowChooser& windowChooser;
        FrameSink::Options sinkOptions = {};
        /// Where "Save to Pictures" writes: the user's Pictures folder's "Screenshots" folder.
        QString picturesFolder = PicturesExport::screenshotsFolder();
    };

    static constexpr std::chrono::milliseconds firstFrameTimeout{5000};
    static constexpr std::chrono::milliseconds overlapGracePeriod{3000};
    static constexpr std::chrono::milliseconds targetVisibilityInterval{100};
    /// How long a still image waits after the overlay and menus were hidden: without a compositor the
    /// windows beneath them need a moment to paint what they covered.
    static constexpr std::chrono::milliseconds stillCaptureDelay{150};

    /// Reads the preferences.
    explicit CaptureModel(Services services, QObject* parent = nullptr);
    /// Ends a running capture and waits for background steps still running.
    ~CaptureModel() override;

    // Published state.
    const QImage& preview() const { return m_preview; }
    QUuid previewID() const { return m_previewID; }
    qint64 captureHeight() const { return m_captureHeight; }
    qint64 capturePart() const { return m_capturePart; }
    bool isContinuingPart() const { return m_isContinuingPart; }
    bool hasMultipleParts() const { return m_hasMultipleParts; }
    int selectedPartIndex() const { return m_selectedPartIndex; }
    bool isAutoScrolling() const { return m_isAutoScrolling; }
    /// Auto-scroll has run at some time during this capture.
    bool didStartAutoScroll() const { return m_didStartAutoScroll; }
    /// The window Auto-scroll scrolls during this capture, when it found one.
    const std::optional<AutoScrollTarget>& scrollTarget() const { return m_scrollTarget; }
    bool waitingForOverlap() const { return m_waitingForOverlap; }
    bool reachedLimit() const { return m_reachedLimit; }
    bool captureNeedsRecovery() const { return m_captureNeedsRecovery; }
    bool canRetryFirstFrame() const { return m_canRetryFirstFrame; }
    ScrollDirection scrollDirection() const { return m_scrollDirection; }
    ScrollPace scrollPace() const { return m_scrollPace; }
    bool isEditing() const { return m_isEditing; }
    bool saving() const { return m_saving; }
    /// Renewed whenever the edits or the recognition languages change: work on text started under an older
    /// value is stale.
    QUuid textRevision() const { return m_textRevision; }
    const QStringList& ocrLanguages() const { return m_ocrLanguages; }
    /// The lines of the shown part as it looks (its output space), corrections applied.
    const std::vector<ScreenshotText::Line>& screenshotText() const { return m_screenshotText; }
    /// The shown part's text is being recognised.
    bool isRecognizingText() const { return m_isRecognizingText; }
    bool recoveryEnabled() const { return m_recoveryEnabled; }
    /// A recovery copy is believed to be on disk (also a damaged one, so that it can be deleted).
    bool hasRecoveryCopy() const { return m_hasRecoveryCopy; }
    /// Writes and removals of the recovery copy asked for and not yet finished; quitting waits for them.
    int pendingRecoveryWrites() const { return m_pendingRecoveryWrites; }
    bool includeStepNotesInPDF() const { return m_includeStepNotesInPDF; }
    const QString& status() const { return m_status; }
    CapturePhase phase() const { return m_phase; }
    /// The text of the alert to show; empty when there is none.
    const QString& alert() const { return m_alert; }
    /// The area captured last, which "Repeat Last Area" captures again.
    const std::optional<SavedArea>& lastArea() const { return m_lastArea; }
    bool hasLastArea() const { return m_lastArea.has_value(); }
    /// Why some capture shortcuts do not work right now; empty when they all do. Shown during a capture.
    const QString& shortcutWarning() const { return m_shortcutWarning; }
    void setShortcutWarning(const QString& value) {
        assign(m_shortcutWarning, value, &CaptureModel::shortcutWarningChanged);
    }

    // Derived state.
    bool canFinish() const;
    bool canAutoScroll() const;
    QString finishButtonTitle() const;
    bool canExportImage() const;

    /// Identifies the capture on screen: new for every capture shown, the stored one after a restore.
    QUuid recoveryID() const { return m_recoveryID; }

    /// The capture shown in the preview, if any.
    const std::optional<CapturedScreenshot>& capturedScreenshot() const { return m_capturedScreenshot; }

    /// Stores the pace as a preference too.
    void setScrollPace(ScrollPace pace);
    /// Whether a searchable PDF ends with pages of step notes; stored as a preference too.
    void setIncludeStepNotesInPDF(bool include);
    void dismissAlert();
    /// Shows an alert about something outside a capture (a shortcut another program holds).
    void raiseAlert(const QString& message) { setAlert(message); }

    // Capture targets: CaptureModelTargets.cpp.
    /// Shows the selection overlay on every display; the area chosen there is captured in `mode`.
    void beginSelection(AreaCaptureMode mode, ScrollDirection direction);
    /// A still image of the display under the pointer.
    void captureDisplay();
    /// A still image of a window the user picks from the list of windows, or in the desktop's own chooser
    /// where the desktop lists no windows.
    void captureWindow();
    /// Captures the last area again, as it was captured (still or scrolling), without a selection.
    void repeatLastArea();

    // Capture: CaptureModelCapture.cpp.
    /// Starts a scrolling capture of an area (global logical coordinates) of a display, inside one window
    /// (where the desktop lists windows), as a finished selection does. The identifier of the new capture;
    /// absent when it could not begin (another capture runs, no permission, the area is not inside one
    /// window; `alert` says why).
    std::optional<QUuid> captureScrollingArea(const QRectF& rect, uint32_t displayID,
                                              ScrollDirection direction);
    /// Abandons the capture in progress.
    void cancel();
    /// Applies a progress report of the frame sink.
    void updateStatus(const CaptureProgress& progress, const QUuid& id);
    /// The platform ended the stream, for `error`'s reason; quietly when the user declined to share.
    void streamStopped(const CaptureError& error, const QUuid& id);
    /// Starts the capture again when no first image arrived.
    void retryFirstFrame();
    /// Continues in a new part after the size limit.
    void beginNextPart();
    /// Finishes the capture and shows it; `interruption` is the reason when the platform ended it.
    void completeCapture(const std::optional<QString>& interruption = std::nullopt);

    // Auto-scroll: CaptureModelAutoScroll.cpp.
    /// Starts or pauses Auto-scroll.
    void toggleAutoScroll();
    /// Stops Auto-scroll and tells how to go on by hand.
    void continueManually();
    void stopAutoScroll();

    // Preview: CaptureModelPreview.cpp.
    void updatePreview(const QImage& image);
    /// Shows another part of the capture.
    void selectPart(int index);

    // Edits: CaptureModelEdits.cpp. They change the shown part (the part of `selectedPartIndex`); every
    // change that takes effect is one step of the capture's undo history. An edit asked for while the
    // previous one is still being installed waits for it and then works on the edits it left, in the order
    // asked; while a part loads, while saving and outside the preview edits are dropped.
    const PartEdits& partEdits() const { return m_partEdits; }
    /// The shown part as captured, before its edits; null while none is shown.
    const QImage& shownOriginal() const { return m_shownOriginal; }
    const ScreenshotEditHistory& editHistory() const { return m_editHistory; }
    /// The annotations of the shown part, in drawing order.
    std::vector<ScreenshotAnnotation> annotations() const;
    /// Adds an edit; a crop goes to `setCrop`, and a mark of older versions is stored as an annotation.
    void apply(const ScreenshotEdit& edit);
    /// Sets the crop (source pixels, expanded to whole pixels and kept inside the image) or clears it. A crop
    /// of the whole image clears it; one entirely outside the image is ignored.
    void setCrop(const std::optional<QRectF>& rect);
    /// Replaces the annotation with the same id, in its place in the drawing order.
    void replaceAnnotation(const ScreenshotAnnotation& annotation);
    /// Removes an annotation; a deleted step leaves no gap in its sequence.
    void deleteAnnotation(const QUuid& id);
    /// Adds a numbered step, shifting the later steps of its sequence; `acrossParts` numbers the sequence
    /// through every part.
    void insertStep(const ScreenshotAnnotation& step, int start, bool acrossParts);
    /// Numbers the steps of `series` (none: the default sequence) in the shown part, or in every part with
    /// `acrossParts`, from `start` on without gaps, keeping their order; one undoable edit.
    void renumberStepSequence(const std::optional<QUuid>& series, int start, bool acrossParts);
    void undoEdit();
    void redoEdit();

    // Export: CaptureModelExport.cpp.
    /// Puts the shown part on the clipboard as PNG data.
    void copy();
    /// Asks where to save the shown part, then writes it as a PNG at full or half size.
    void save(ScreenshotExport kind);
    /// Asks for a folder, then creates in it a folder of every part as a PNG, in reading order.
    void saveAllPartsAsPNGs();

    // Find, redaction of matching lines, copying text: CaptureModelFind.cpp.
    using PartMasks = std::map<int, std::vector<QRectF>>;
    using FindResult = Expected<std::vector<CaptureTextMatch>, TextRecognitionFailure>;
    using MasksResult = Expected<PartMasks, TextRecognitionFailure>;
    /// Calls `done` on the main thread with the matches of `query` in the text of every part, recognising
    /// the parts whose text is not known yet. A change of the text meanwhile fails it as cancelled.
    void findText(const QString& query, std::function<void(FindResult)> done);
    /// Calls `done` with the source-space rectangles that redact every line matching `query` (look-alike
    /// letters included), by part, and keeps them as the redaction preview `applyRedactions` checks.
    void markMatchingTextForRedaction(const QString& query, std::function<void(MasksResult)> done);
    /// Redacts the rectangles of the current redaction preview among `masks`, as one undoable edit; says to
    /// search again when the text changed since the preview was made.
    void applyRedactions(const PartMasks& masks);
    /// Copies the text of the shown part, or of every part with a blank line between parts.
    void copyAllText();
    bool isCopyingText() const { return m_isCopyingText; }
    /// The parts whose text is known and the number of parts, while the text of every part is recognised.
    std::optional<std::pair<int, int>> allPartsTextProgress() const { return m_allPartsTextProgress; }

    // Pictures: CaptureModelPictures.cpp. A save there needs no panel; its file is named by the time.
    /// Saves the shown part as a new PNG file in the Pictures folder.
    void saveToPictures();
    /// Saves every part, rendered with its edits, into a new folder in the Pictures folder.
    void saveAllPartsToPictures();

    // PDF: CaptureModelPDF.cpp. `save(ScreenshotExport::pdf)` asks where, then writes the same PDF.
    /// Writes the searchable PDF of every part into `folder`, named by the export name stamp; a file of that
    /// name is never replaced. The PDF preset's output.
    void savePDF(const QString& folder);

    // Thumbnails: CaptureModelThumbnails.cpp.
    /// What the thumbnail of part `index` shows now; none without a capture or for an index out of range.
    std::optional<CapturePartThumbnailKey> partThumbnailKey(int index) const;
    /// Calls `done` on the main thread with the thumbnail of part `index` for `key`, from the cache or drawn
    /// off the main thread; with none when the key is stale or the thumbnail cannot be drawn. Nothing is
    /// called once `context` is gone.
    void partThumbnail(int index, const CapturePartThumbnailKey& key, const QObject* context,
                       std::function<void(std::optional<QImage>)> done);
    std::size_t cachedThumbnailCount() const { return m_partThumbnails.size(); }

    // Text: CaptureModelText.cpp.
    /// Changes the recognition languages (empty: automatic detection) and stores them as a preference. The
    /// text and the corrections of every part are discarded and the shown part is recognised again. Nothing
    /// happens when the languages are the same, while an edit is being installed or while saving.
    void setOCRLanguages(const QStringList& languages);
    /// The languages text can be recognised in, as BCP 47 identifiers in the recognizer's order.
    QStringList availableOCRLanguages() const;
    /// Corrects `line`, as shown now, to `text`: shown at once, and kept in source space so that it survives
    /// crops, cuts and redactions and every later recognition of the part. Text equal to the recognised one
    /// restores the line. Nothing happens outside the preview, while an edit is being installed, text is
    /// being recognised or the capture is being saved, for a line no longer shown or for an unchanged text.
    void replaceRecognizedText(const ScreenshotText::Line& line, const QString& text);

    // Recovery: CaptureModelRecovery.cpp.
    /// Keeps a recovery copy of the capture shown (and of every later one), or stops and removes it. Stored
    /// as a preference; the caller asks the user first when switching it on.
    void setRecoveryEnabled(bool enabled);
    /// Removes the recovery copy; the capture shown is not written again, the next one is.
    void clearRecoveryCopy();
    /// At launch: shows the kept capture with its edits, history and corrections, or removes a copy left
    /// while the feature is off. A damaged copy is reported once and left for the user to delete.
    void restoreLastCaptureIfAvailable();

    /// Waits until no background step of this controller is running (their results may still be queued
    /// for the main thread).
    void waitForBackgroundSteps();

signals:
    void previewChanged();
    void previewIDChanged();
    void captureHeightChanged();
    void capturePartChanged();
    void isContinuingPartChanged();
    void hasMultiplePartsChanged();
    void selectedPartIndexChanged();
    void isAutoScrollingChanged();
    void didStartAutoScrollChanged();
    void waitingForOverlapChanged();
    void reachedLimitChanged();
    void captureNeedsRecoveryChanged();
    void canRetryFirstFrameChanged();
    void scrollDirectionChanged();
    void scrollPaceChanged();
    void isEditingChanged();
    void savingChanged();
    void ocrLanguagesChanged();
    void screenshotTextChanged();
    void isRecognizingTextChanged();
    void isCopyingTextChanged();
    void allPartsTextProgressChanged();
    void recoveryEnabledChanged();
    void hasRecoveryCopyChanged();
    void pendingRecoveryWritesChanged();
    void includeStepNotesInPDFChanged();
    void statusChanged();
    void phaseChanged();
    void alertChanged();
    void lastAreaChanged();
    void shortcutWarningChanged();
    void textRevisionChanged();
    /// A save without a panel (to Pictures, or the PDF into a given folder) wrote the file or folder `path`.
    void savedWithoutPanel(const QString& path);
    /// The edits, the shown part's document or the undo history changed.
    void editsChanged();
    /// One of `canFinish`, `canAutoScroll`, `finishButtonTitle` or `canExportImage` may have changed.
    void derivedStateChanged();

private:
    /// The area of a running scrolling capture, kept so that the capture can be started again.
    struct RollingSelection {
        QRectF rect;
        CaptureDisplay screen;
        ScrollDirection direction = ScrollDirection::down;
        std::optional<SavedArea> savedArea;
    };

    // Capture: CaptureModelCapture.cpp.
    std::optional<QUuid> begin(CapturePhase phase, const QString& status);
    bool isCurrent(const QUuid& id) const;
    void startScrollingCapture(const QUuid& id, const QRectF& rect, const CaptureDisplay& display,
                               std::optional<SavedArea> savedArea);
    void startCapture(const QUuid& id);
    void startStream(const QUuid& id);
    FrameSink::Handlers sinkHandlers(const QUuid& id);
    void watchTargetVisibility(const QUuid& id);
    void refreshTargetVisibility(const std::vector<AutoScrollTarget::Window>& windows);
    void offerFirstFrameRetry(const QUuid& id, const QString& message);
    void restoreOverlap();
    void stopForMissingOverlap();
    void applyNextPart(const QUuid& id, const Expected<CaptureProgress, CaptureError>& progress);
    /// The image of the first part that can be read; parts before it that cannot are taken out of the
    /// capture and named, with the reason, in `lostParts`. Runs off the main thread.
    struct FirstReadablePart {
        std::optional<QImage> image;
        QString lostParts;
    };
    static FirstReadablePart firstReadablePart(CapturedScreenshot& screenshot);
    void resetSession();
    void failCapture(const CaptureError& error, const QUuid& id, const QString& fallback);
    void stopSession(std::unique_ptr<CaptureSession> session);

    // Capture targets: CaptureModelTargets.cpp.
    /// Shows the selection on every display, over their pictures where the screens were pictured first.
    void showSelection(const QUuid& id, AreaCaptureMode mode, const std::vector<CaptureDisplay>& displays,
                       const std::map<uint32_t, QImage>& pictures, const QString& instruction);
    /// Continues once an area was chosen on a display; a still is cut from the display's picture where the
    /// selection was shown over one.
    void captureArea(const QRectF& rect, const CaptureDisplay& display, AreaCaptureMode mode, const QUuid& id,
                     const QImage& picture);
    /// Takes one image through `taking` in the background and shows it; a failure shows `failureMessage`
    /// unless the error has a text of its own. A given saved area becomes the last area on success.
    /// `pixelScale` is the display's, in device pixels per logical unit.
    void captureStill(const QUuid& id, std::optional<SavedArea> area, double pixelScale,
                      const QString& failureMessage, std::function<Expected<QImage, CaptureError>()> taking);
    void showWindowChoice(const QUuid& id, const std::vector<WindowInfo>& windows,
                          std::optional<WindowID> chosen);
    /// A still image of the window the user picks in the desktop's own chooser.
    void captureChosenWindow();
    /// Keeps the area as the last one and stores it as a preference.
    void rememberArea(const SavedArea& area);
    std::vector<CaptureDisplay> currentDisplays();

    // Preview: CaptureModelPreview.cpp.
    /// `pixelScale`: the device pixels per logical unit of the display it was taken on.
    void showCapture(CapturedScreenshot screenshot, const QImage& firstImage, ScrollDirection direction,
                     double pixelScale);

    // Edits: CaptureModelEdits.cpp.
    /// Starts the editing of a newly shown capture: no edits and no history.
    void startEditing(const QImage& firstImage);
    /// Shows `original` as the shown part's source image; its edits are those of `m_partEdits` for it.
    void showOriginal(const QImage& original);
    /// Records the current edits for undo and installs `edits`; nothing happens when they are the same.
    void commitEdits(const PartEdits& edits);
    /// The single path by which edits and history change: checks the state, renders the shown part in the
    /// background when it changed, then installs both at once. Refused states leave everything as it was.
    void installEdits(PartEdits edits, ScreenshotEditHistory history);
    void completeInstall(const ScreenshotEditHistory::Change& change, const std::optional<QImage>& rendered);
    /// Keeps `operation` for when the install in flight ends and says so; false when none is in flight.
    bool waitsForInstall(std::function<void()> operation);
    /// Ends the install in flight and runs the edits that waited for it, until one installs in the
    /// background.
    void finishInstall();
    /// The position in the shown part's list of the first annotation with this id.
    std::optional<std::size_t> annotationIndex(const QUuid& id) const;

    // Export: CaptureModelExport.cpp.
    /// Whether the preview is still exactly this image (not a newer rendering).
    bool stillShows(const QImage& image) const;

    // PDF: CaptureModelPDF.cpp.
    using PDFWritten = std::function<void(const Expected<void, ExportError>&)>;
    /// Writes the searchable PDF of every part to `path` in the background from a copy of the capture
    /// taken now, then calls `done` on the main thread. Nothing shown is `missingImage`, reported at once.
    void writePDF(const QString& path, bool replacing, PDFWritten done);
    /// Writes the PDF where the save panel pointed; success is announced only while `shown` is shown.
    void saveChosenPDF(const QImage& shown, const QString& path);
    QString pdfSavedStatus() const;

    // Text: CaptureModelText.cpp.
    using TextLines = std::vector<ScreenshotText::Line>;
    /// Stops the shown part's recognition, if one runs; its result will not be published.
    void cancelTextRecognition();
    /// Shows the cached text of the shown part, or starts recognising `image`, its rendering.
    void recognizeShownPart(const QImage& image);
    /// Recognises the shown part's `image` in the background through its edits and corrections.
    void startTextRecognition(int part, const QImage& image);
    void completeTextRecognition(const std::stop_source& recognition, int part,
                                 const ScreenshotText::LinesResult& result);
    /// The recognition languages kept in the preferences; a damaged list reads as automatic detection.
    static QStringList storedOCRLanguages(const Preferences& preferences);
    /// Shows a note about the text unless another status is showing or the preview is not.
    void showTextStatus(const QString& text);

    // Recovery: CaptureModelRecovery.cpp.
    using RecoveryDone = std::function<void(CaptureRecoveryStore::Outcome)>;
    /// Queues a write of the capture shown, unless the feature is off, the capture's copy was removed by the
    /// user or nothing is shown.
    void saveRecoveryCopy();
    /// Hands `operation` to the store, behind every operation asked for before; `leavesCopy` says whether a
    /// copy exists once it succeeds.
    void queueRecoveryWrite(bool leavesCopy, const std::function<void(RecoveryDone)>& operation);
    void finishRecoveryWrite(bool leavesCopy, const CaptureRecoveryStore::Outcome& outcome);
    void restoreFinished(const CaptureRecoveryStore::Restored& result);
    void restoreFailed(const QString& text);
    /// A restored capture may be shown only while the feature is on and nothing else is.
    bool canShowRestoredCapture() const;
    void showRestoredCapture(const RestoredCapture& restored, const RestoredScreenshotEdits& edits,
                             const RenderedPart& shown);

    // Auto-scroll: CaptureModelAutoScroll.cpp.
    /// Stops Auto-scroll (or refuses to start it) with the reason; the capture goes on.
    void interruptAutoScroll(const QString& status);
    /// Moves the pointer into the capture area (native pixels) unless it is there already.
    void bringPointerInside(const QRectF& aperture);
    std::vector<AutoScrollTarget::Window> currentWindows() const;
    /// Activates the target's application, then lets the loop run once it is in front.
    void restoreScrollFocus(int64_t processID);
    void awaitActivation(int checksLeft);
    void autoScrollStep();
    void waitBeforeNextStep(std::chrono::milliseconds delay);
    /// The points one wheel notch has moved the content so far in this run; 0 until it moved.
    double learnedNotchPoints(const AutoScrollRun& run) const;
    /// One step of whole notches at the normal pace: the next notches go once the frames have shown the last.
    void followNotches(AutoScrollRun& run);
    /// Stops Auto-scroll for a page that stopped growing, asking for a review.
    void stopForContent();
    /// The capture's height less the rows only the events' distance placed beyond a few views: a page
    /// that shows nothing but background for that long has probably ended.
    int64_t heightForStalling(const AutoScrollRun& run) const;
    /// Tells the frame sink how far the event just posted should move the content.
    void expectAdvance(const AutoScrollRun& run, double points);

    /// Runs `work` on the controller's pool; the function it returns is then called on the main thread.
    void inBackground(std::function<std::function<void()>()> work);

    static const QString takeScreenshotFallback;

    /// The failure's own text for a capture failure, otherwise the fallback; then the cause where known.
    static QString failureText(const CaptureError& error, const QString& fallback);

    // Setters announce changes; unchanged values are not announced.
    template <typename T> void assign(T& field, const T& value, void (CaptureModel::*changed)());
    void setCaptureHeight(int64_t value) {
        assign(m_captureHeight, value, &CaptureModel::captureHeightChanged);
    }
    void setCapturePart(int64_t value) { assign(m_capturePart, value, &CaptureModel::capturePartChanged); }
    void setIsContinuingPart(bool value) {
        assign(m_isContinuingPart, value, &CaptureModel::isContinuingPartChanged);
    }
    void setHasMultipleParts(bool value) {
        assign(m_hasMultipleParts, value, &CaptureModel::hasMultiplePartsChanged);
    }
    void setSelectedPartIndex(int value) {
        assign(m_selectedPartIndex, value, &CaptureModel::selectedPartIndexChanged);
    }
    void setIsAutoScrolling(bool value) {
        assign(m_isAutoScrolling, value, &CaptureModel::isAutoScrollingChanged);
    }
    void setDidStartAutoScroll(bool value) {
        assign(m_didStartAutoScroll, value, &CaptureModel::didStartAutoScrollChanged);
    }
    void setWaitingForOverlap(bool value) {
        assign(m_waitingForOverlap, value, &CaptureModel::waitingForOverlapChanged);
    }
    void setReachedLimit(bool value) { assign(m_reachedLimit, value, &CaptureModel::reachedLimitChanged); }
    void setCaptureNeedsRecovery(bool value) {
        assign(m_captureNeedsRecovery, value, &CaptureModel::captureNeedsRecoveryChanged);
    }
    void setCanRetryFirstFrame(bool value) {
        assign(m_canRetryFirstFrame, value, &CaptureModel::canRetryFirstFrameChanged);
    }
    void setScrollDirection(ScrollDirection value) {
        assign(m_scrollDirection, value, &CaptureModel::scrollDirectionChanged);
    }
    void setIsEditing(bool value) { assign(m_isEditing, value, &CaptureModel::isEditingChanged); }
    void setSaving(bool value) { assign(m_saving, value, &CaptureModel::savingChanged); }
    void setHasRecoveryCopy(bool value) {
        assign(m_hasRecoveryCopy, value, &CaptureModel::hasRecoveryCopyChanged);
    }
    void setPendingRecoveryWrites(int value) {
        assign(m_pendingRecoveryWrites, value, &CaptureModel::pendingRecoveryWritesChanged);
    }
    // These three tell the capture's story in the log too.
    void setStatus(const QString& value);
    void setPhase(CapturePhase value);
    void setAlert(const QString& value);
    void setPreviewID(const QUuid& value) { assign(m_previewID, value, &CaptureModel::previewIDChanged); }
    void setTextRevision(const QUuid& value) {
        assign(m_textRevision, value, &CaptureModel::textRevisionChanged);
    }
    void setScreenshotText(const TextLines& value) {
        assign(m_screenshotText, value, &CaptureModel::screenshotTextChanged);
    }
    void setIsRecognizingText(bool value) {
        assign(m_isRecognizingText, value, &CaptureModel::isRecognizingTextChanged);
    }
    void setStalledForContent(bool value) {
        assign(m_stalledForContent, value, &CaptureModel::derivedStateChanged);
    }

    Services m_services;

    // Published state.
    QImage m_preview;
    QUuid m_previewID = QUuid::createUuid();
    int64_t m_captureHeight = 0;
    int64_t m_capturePart = 1;
    bool m_isContinuingPart = false;
    bool m_hasMultipleParts = false;
    int m_selectedPartIndex = 0;
    bool m_isAutoScrolling = false;
    bool m_didStartAutoScroll = false;
    bool m_waitingForOverlap = false;
    bool m_reachedLimit = false;
    /// Auto-scroll ran when the part filled up: the next part goes on with it.
    bool m_autoScrollInNextPart = false;
    bool m_captureNeedsRecovery = false;
    bool m_canRetryFirstFrame = false;
    ScrollDirection m_scrollDirection = ScrollDirection::down;
    ScrollPace m_scrollPace = ScrollPace::normal;
    bool m_isEditing = false;
    bool m_saving = false;
    bool m_copying = false; // an image copy is being encoded; not published
    QUuid m_textRevision = QUuid::createUuid();
    QStringList m_ocrLanguages;
    TextLines m_screenshotText;
    bool m_isRecognizingText = false;
    bool m_recoveryEnabled = false;
    bool m_hasRecoveryCopy = false;
    int m_pendingRecoveryWrites = 0;
    bool m_includeStepNotesInPDF = false;
    QString m_status;
    CapturePhase m_phase = CapturePhase::idle;
    QString m_alert;
    QString m_shortcutWarning;

    // The capture in progress.
    std::unique_ptr<CaptureSession> m_capture;
    std::optional<RollingSelection> m_rollingSelection;
    ScheduledCall m_firstFrameWatchdog;
    ScheduledCall m_stillCapture;
    std::optional<SavedArea> m_lastArea;
    std::optional<QUuid> m_captureID;
    int64_t m_progressSequence = 0;
    std::optional<AutoScrollTarget> m_scrollTarget;
    /// Read by the frame sink on its queue: whether the target window was visible when last looked at.
    std::shared_ptr<std::atomic<bool>> m_targetVisible;
    ScheduledCall m_targetVisibilityWatch;
    std::unique_ptr<AutoScrollRun> m_autoScrollTask;
    std::optional<std::chrono::milliseconds> m_overlapDeadline;
    /// The overlap was lost where the view showed nothing but background.
    bool m_overlapLostInBlankView = false;
    /// Rows at the end of the capture placed by the expected distance of posted events alone.
    int64_t m_unconfirmedRows = 0;
    bool m_stalledForContent = false;
    /// A finished capture's session, kept until its last part has been handed over.
    std::unique_ptr<CaptureSession> m_finishingSession;

    // The capture shown.
    std::optional<CapturedScreenshot> m_capturedScreenshot;
    QUuid m_recoveryID = QUuid::createUuid();
    ScrollDirection m_captureDirection = ScrollDirection::down;
    /// The display scale the capture was taken at (1 when unknown): text on a scaled display is drawn with
    /// more pixels, which text recognition reads without enlarging.
    double m_captureScale = 1;
    /// The shown part's source image (null while none is shown); its edits are those of `m_partEdits`.
    QImage m_shownOriginal;
    PartEdits m_partEdits;
    ScreenshotEditHistory m_editHistory;
    /// Whether edits are being rendered for install (`isEditing` is also set while a part loads).
    bool m_installingEdits = false;
    /// Edit operations asked for during that install, oldest first.
    std::deque<std::function<void()>> m_editsWaitingForInstall;
    /// Finished text per part, in output space with corrections applied.
    std::map<int, TextLines> m_partText;
    /// The user's corrections per part, in source space; a part without corrections has no entry.
    std::map<int, TextLines> m_partCorrections;
    /// A capture whose copy must not be written: the user removed it or switched the feature off.
    std::optional<QUuid> m_suppressedRecoveryID;
    /// Stops the running recognition of the shown part; absent when none runs.
    std::optional<std::stop_source> m_textRecognition;
    /// Stops a PDF still being written when the controller goes.
    std::stop_source m_pdfWrites;

    QThreadPool m_background;

    // Find: CaptureModelFind.cpp.
    using PartsText = std::vector<TextLines>;
    using PartsTextResult = Expected<PartsText, TextRecognitionFailure>;
    /// The text of every part, for work started under `revision`: one recognition of the capture at a time,
    /// which later requests for the same revision join, so that no part is recognised twice.
    struct AllPartsRecognition {
        QUuid revision;
        std::vector<std::function<void(PartsTextResult)>> waiting;
        std::stop_source stop;
        std::set<int> running;
    };
    void recognizeAllParts(const QUuid& revision, std::function<void(PartsTextResult)> done);
    void advanceAllPartsRecognition();
    void startPartRecognition(int part);
    void finishAllPartsRecognition(const PartsTextResult& result);
    void copyRecognizedText(const QString& text);
    void setIsCopyingText(bool value) { assign(m_isCopyingText, value, &CaptureModel::isCopyingTextChanged); }
    void setAllPartsTextProgress(const std::optional<std::pair<int, int>>& value) {
        assign(m_allPartsTextProgress, value, &CaptureModel::allPartsTextProgressChanged);
    }
    std::optional<AllPartsRecognition> m_allPartsRecognition;
    std::optional<std::pair<int, int>> m_allPartsTextProgress;
    /// The rectangles the last search for redaction found, with the text revision they belong to.
    std::optional<std::pair<QUuid, PartMasks>> m_redactionPreview;
    bool m_isCopyingText = false;

    // Thumbnails: CaptureModelThumbnails.cpp. Read and written on the main thread only.
    CapturePartThumbnailCache m_partThumbnails;
    /// Last, so that it is the first to go: what it still runs posts its results to a living controller.
    CapturePartThumbnailRenderer m_partThumbnailRenderer;
};

template <typename T> void CaptureModel::assign(T& field, const T& value, void (CaptureModel::*changed)()) {
    if (field == value) {
        return;
    }
    field = value;
    emit(this->*changed)();
    if (changed != &CaptureModel::derivedStateChanged) {
        emit derivedStateChanged();
    }
}

} // namespace Ferrowind
