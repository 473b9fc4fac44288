/*
 * Manages the OCR languages and the recognized text of the shown part. Recognized lines are cached
 * per part in `m_partText`, and the user's corrections per part in `m_partCorrections`, anchored
 * through `ScreenshotEditingOCR` so they survive the part being recognised again. Changing the
 * languages clears both. `recognizeShownPart` answers from the cache or starts a background
 * recognition, whose `stop_source` is held in `m_textRecognition`. On completion a stopped run is
 * ignored; otherwise the result is cached and published, and recognition of all parts moves on.
 */
#include "CaptureModel.h"
#include "ControllerLogging.h"

#include <text/ScreenshotEditingOCR.h>

#include <algorithm>

namespace Ferrowind {

namespace {

// A stored list longer than this, or an entry longer than any language tag, is a damaged file, not a choice.
constexpr qsizetype mostStoredLanguages = 32;
constexpr qsizetype longestLanguageTag = 35;

} // namespace

QStringList CaptureModel::storedOCRLanguages(const Preferences& preferences) {
    const QStringList stored = preferences.value(PreferenceKey::ocrLanguages).toStringList();
    // An oversize list is dropped whole, so 33 stored entries give no languages. Within the limit,
    // empty or over-long entries are skipped one by one.
    if (stored.size() > mostStoredLanguages) {
        return {};
    }
    QStringList languages;
    for (const QString& language : stored) {
        if (!language.isEmpty() && language.size() <= longestLanguageTag) {
            languages.append(language);
        }
    }
    return languages;
}

void CaptureModel::setOCRLanguages(const QStringList& languages) {
    // Languages cannot change while the capture is being edited or saved.
    if (languages == m_ocrLanguages || m_isEditing || m_saving) {
        return;
    }
    assign(m_ocrLanguages, languages, &CaptureModel::ocrLanguagesChanged);
    m_services.preferences.setValue(PreferenceKey::ocrLanguages, languages);
    // Corrections were made to text read in the old languages, so they go with it.
    m_partText.clear();
    m_partCorrections.clear();
    setTextRevision(QUuid::createUuid());
    // The preview is redrawn and the recovery copy saved only when a preview exists.
    if (!m_preview.isNull()) {
        updatePreview(m_preview);
        saveRecoveryCopy();
    }
}

QStringList CaptureModel::availableOCRLanguages() const {
    return ScreenshotText::availableLanguages(m_services.text.recognizer);
}

void CaptureModel::replaceRecognizedText(const ScreenshotText::Line& line, const QString& text) {
    if (m_phase != CapturePhase::preview || m_isEditing || m_isRecognizingText || m_saving) {
        return;
    }
    // The line must be one shown now, found by equality of the whole line.
    const auto shown = std::find(m_screenshotText.begin(), m_screenshotText.end(), line);
    if (shown == m_screenshotText.end() || line.value == text) {
        return;
    }
    const ScreenshotText::Line corrected = line.replacingText(text);
    const int part = m_selectedPartIndex;
    const std::vector<ScreenshotEdit> edits = editsOfPart(m_partEdits, part);
    // Only anchoring is needed here, so no stored corrections are passed in.
    const ScreenshotEditingOCR ocr(ScreenshotDocument::layout(m_shownOriginal.size(), edits), edits, {});
    // A line that cannot be anchored (partly outside every kept region) is shown corrected until the part
    // is recognised again.
    if (const std::optional<ScreenshotText::Line> anchored = ocr.anchoring(corrected)) {
        TextLines stored = m_partCorrections[part];
        // A stored correction overlapping the new line's anchored bounds is replaced by it.
        std::erase_if(stored, [&](const ScreenshotText::Line& correction) {
            return correction.bounds.intersects(anchored->bounds);
        });
        // An anchored line without `originalValue` only removes the overlapping corrections and is
        // not stored itself.
        if (anchored->originalValue) {
            stored.push_back(*anchored);
        }
        // An empty entry is erased, so a part with no corrections has no entry.
        if (stored.empty()) {
            m_partCorrections.erase(part);
        } else {
            m_partCorrections[part] = std::move(stored);
        }
    }
    TextLines lines = m_screenshotText;
    lines[static_cast<std::size_t>(shown - m_screenshotText.begin())] = corrected;
    // The corrected lines replace the part's cached text, so showing the part again keeps the
    // correction.
    m_partText[part] = lines;
    setScreenshotText(lines);
    setTextRevision(QUuid::createUuid());
    setStatus(QStringLiteral("Recognized text corrected"));
    saveRecoveryCopy();
}

void CaptureModel::cancelTextRecognition() {
    if (m_textRecognition) {
        // The stop is seen by the background work through its token and by
        // `completeTextRecognition`, which then publishes nothing.
        m_textRecognition->request_stop();
        m_textRecognition.reset();
    }
}

void CaptureModel::recognizeShownPart(const QImage& image) {
    const int part = m_selectedPartIndex;
    // A part already read is shown from the cache, with no recognition.
    if (const auto cached = m_partText.find(part); cached != m_partText.end()) {
        setScreenshotText(cached->second);
        setIsRecognizingText(false);
        return;
    }
    setScreenshotText({});
    // With no original image there is nothing to read, and the text stays empty.
    if (m_shownOriginal.isNull()) {
        setIsRecognizingText(false);
        return;
    }
    setIsRecognizingText(true);
    startTextRecognition(part, image);
}

void CaptureModel::startTextRecognition(int part, const QImage& image) {
    const std::vector<ScreenshotEdit> edits = editsOfPart(m_partEdits, part);
    const auto corrections = m_partCorrections.find(part);
    const ScreenshotEditingOCR ocr(ScreenshotDocument::layout(m_shownOriginal.size(), edits), edits,
                                   corrections != m_partCorrections.end() ? corrections->second
                                                                          : TextLines{});
    // The same source goes to the background work, as a token, and to the completion, which checks
    // it.
    const std::stop_source recognition;
    m_textRecognition = recognition;
    // The recognizer reads the display scale from the image's device pixel ratio.
    QImage shown = image;
    // The ratio is set on a copy, leaving the caller's image unchanged.
    shown.setDevicePixelRatio(m_captureScale);
    // Everything the work needs is captured by value, except the recognizer and identifier, which
    // are used by reference.
    inBackground([this, ocr, document = ScreenshotDocument{m_shownOriginal, edits}, image = shown,
                  languages = m_ocrLanguages, recognition, part, &recognizer = m_services.text.recognizer,
                  &identifier = m_services.text.languageIdentifier]() -> std::function<void()> {
        const TextRecognitionContext context{recognizer, identifier, recognition.get_token()};
        ScreenshotText::LinesResult result = ocr.lines(document, image, languages, context);
        return [this, recognition, part, result = std::move(result)] {
            completeTextRecognition(recognition, part, result);
        };
    });
}

void CaptureModel::completeTextRecognition(const std::stop_source& recognition, int part,
                                           const ScreenshotText::LinesResult& result) {
    // A stopped recognition has been replaced by a newer one, which publishes instead.
    if (recognition.stop_requested()) {
        return;
    }
    m_textRecognition.reset();
    setIsRecognizingText(false);
    if (!result) {
        qCWarning(lcController).noquote()
            << "text recognition of part" << part + 1
            << "failed:" << QString::fromStdString(result.error().description());
        showTextStatus(QStringLiteral("Couldn’t recognize text"));
        // A failure ends the all-parts recognition with its error.
        finishAllPartsRecognition(unexpected(result.error()));
        return;
    }
    // An empty result is cached too, so a part without text is not recognised again.
    m_partText[part] = *result;
    setScreenshotText(*result);
    if (result->empty()) {
        showTextStatus(QStringLiteral("No text found"));
    }
    advanceAllPartsRecognition();
}

void CaptureModel::showTextStatus(const QString& text) {
    // Set only in the preview and when no other status is showing, so an existing message is not
    // overwritten.
    if (m_phase == CapturePhase::preview && m_status.isEmpty()) {
        setStatus(text);
    }
}

} // namespace Ferrowind
