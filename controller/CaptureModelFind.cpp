/*
 * Finds text and marks it for redaction across every part of a capture. findText,
 * markMatchingTextForRedaction and copyAllText all go through recognizeAllParts. All callers that
 * ask for the same text revision share one AllPartsRecognition and are answered together.
 * advanceAllPartsRecognition reuses text already cached in m_partText and keeps at most
 * simultaneousPartRecognitions background recognitions running. Each completion feeds back into
 * advance until every part has text. A new m_textRevision or leaving the preview phase cancels the
 * run, and its stop source tells the workers still running to quit. Masks that a search found are
 * kept with their revision, and applyRedactions applies only rectangles from that record.
 */
#include "CaptureModel.h"
#include "ControllerLogging.h"

#include <output/CaptureRenderState.h>
#include <text/ScreenshotEditingOCR.h>

namespace Ferrowind {

namespace {

/// Recognitions of other parts that run at once: one per core of a laptop, so that the text of a long
/// capture comes in about half the time while the interface keeps a core's worth of headroom.
constexpr std::size_t simultaneousPartRecognitions = 2;

TextRecognitionFailure cancelled() {
    return TextRecognitionFailure::cancelled();
}

} // namespace

// A blank query, or no capture, answers at once with an empty match list and not an error.
// Recognition failures are passed on unchanged.
void CaptureModel::findText(const QString& query, std::function<void(FindResult)> done) {
    if (query.trimmed().isEmpty() || !m_capturedScreenshot) {
        done(std::vector<CaptureTextMatch>{});
        return;
    }
    recognizeAllParts(m_textRevision, [query, done = std::move(done)](PartsTextResult text) {
        if (!text) {
            done(unexpected(text.error()));
            return;
        }
        done(CaptureTextMatch::find(query, *text, false));
    });
}

// The revision is taken before waiting for recognition, so the check after the masks are built can
// see whether the text changed meanwhile.
void CaptureModel::markMatchingTextForRedaction(const QString& query, std::function<void(MasksResult)> done) {
    if (query.trimmed().isEmpty() || !m_capturedScreenshot || m_isEditing ||
        m_phase != CapturePhase::preview) {
        done(PartMasks{});
        return;
    }
    const QUuid revision = m_textRevision;
    recognizeAllParts(revision, [this, query, revision, done = std::move(done)](PartsTextResult text) {
        if (!text) {
            done(unexpected(text.error()));
            return;
        }
        // Groups the matched line indices by part, with parts in ascending order. A line hit by
        // several fragments is listed once for each of them.
        std::map<int, std::vector<qsizetype>> matchedLines;
        for (const CaptureTextMatch& match : CaptureTextMatch::find(query, *text, true)) {
            for (const auto& [part, highlight] : match.highlights) {
                for (const ScreenshotTextMatch::Fragment& fragment : highlight.fragments) {
                    matchedLines[part].push_back(fragment.line);
                }
            }
        }
        PartMasks masks;
        for (const auto& [part, lines] : matchedLines) {
            // A part whose pixel size cannot be read ends the whole request as a capture failure.
            // missingImage is used when the error carries no failure of its own.
            const Expected<QSize, CaptureError> size =
                m_capturedScreenshot->parts[static_cast<std::size_t>(part)].pixelSize();
            if (!size) {
                qCWarning(lcController).noquote()
                    << "part" << part + 1
                    << "cannot be redacted:" << QString::fromStdString(size.error().explained(""));
                done(unexpected(TextRecognitionFailure::capture(
                    size.error().failure.value_or(CaptureFailure::missingImage()))));
                return;
            }
            const ScreenshotEditingOCR ocr(ScreenshotDocument::layout(*size, editsOfPart(m_partEdits, part)),
                                           {}, {});
            // Indexing by part is valid because advanceAllPartsRecognition builds the text in part
            // order, so entry i is the text of part i.
            masks[part] = ocr.suggestedMasks(lines, (*text)[static_cast<std::size_t>(part)]);
        }
        // Checked again before anything is stored, so a preview that changed, left the preview
        // phase or began editing gets a cancellation and no masks.
        if (m_textRevision != revision || m_phase != CapturePhase::preview || m_isEditing) {
            done(unexpected(cancelled()));
            return;
        }
        // Keeps the masks with their revision. That record is the only thing applyRedactions will
        // accept.
        m_redactionPreview = {revision, masks};
        done(masks);
    });
}

// Each offered rectangle must compare equal to one in the recorded masks of its part, and parts
// missing from the record are skipped. For example, offered {1: [r1, rX]} against a record of {1:
// [r1]} adds only r1. Every kept rectangle becomes a Redact annotation with a new id, and all of
// them are committed in one commitEdits.
void CaptureModel::applyRedactions(const PartMasks& masks) {
    if (!m_redactionPreview || m_redactionPreview->first != m_textRevision) {
        setStatus(QStringLiteral("Find matching text again before applying redactions"));
        return;
    }
    PartEdits edits = m_partEdits;
    for (const auto& [part, rectangles] : masks) {
        const auto previewed = m_redactionPreview->second.find(part);
        if (previewed == m_redactionPreview->second.end()) {
            continue;
        }
        for (const QRectF& rectangle : rectangles) {
            // Only what the search found: a stale or forged rectangle is not applied.
            if (std::find(previewed->second.begin(), previewed->second.end(), rectangle) !=
                previewed->second.end()) {
                edits[part].push_back(ScreenshotEdit{ScreenshotEdit::Annotation{
                    ScreenshotAnnotation{QUuid::createUuid(), {ScreenshotAnnotation::Redact{rectangle}}}}});
            }
        }
    }
    commitEdits(edits);
}

// A single part reuses the text already known for the shown image, and does nothing while that
// recognition is still running. With several parts, the preview id and cache key are recorded so
// the text is copied only if the same preview is still shown when recognition ends.
void CaptureModel::copyAllText() {
    if (!m_capturedScreenshot || m_preview.isNull() || m_copying || m_isCopyingText || !canExportImage()) {
        return;
    }
    if (m_capturedScreenshot->parts.size() == 1) {
        if (!m_isRecognizingText) {
            copyRecognizedText(ScreenshotTextMatch::allText(m_screenshotText));
        }
        return;
    }
    const QUuid previewID = m_previewID;
    const qint64 previewKey = m_preview.cacheKey();
    setIsCopyingText(true);
    setStatus(QStringLiteral("Recognizing text in all parts…"));
    recognizeAllParts(m_textRevision, [this, previewID, previewKey](PartsTextResult text) {
        // Cleared first so that any outcome, cancellation included, allows another copy.
        setIsCopyingText(false);
        if (!text) {
            // Cancellations stay silent. Failures are reported only if the preview they belong to
            // is still shown.
            if (!text.error().isCancelled() && m_previewID == previewID) {
                qCWarning(lcController).noquote() << "copying the text of all parts failed:"
                                                  << QString::fromStdString(text.error().description());
                setStatus(QStringLiteral("Couldn’t copy text from all parts"));
                setAlert(QString::fromStdString(text.error().description()));
            }
            return;
        }
        QStringList parts;
        // Parts with no text are left out, and the rest are joined by a blank line. For parts "A",
        // "" and "C" the result is "A\n\nC".
        for (const TextLines& lines : *text) {
            const QString partText = ScreenshotTextMatch::allText(lines);
            if (!partText.isEmpty()) {
                parts.push_back(partText);
            }
        }
        if (m_previewID == previewID && m_preview.cacheKey() == previewKey && canExportImage()) {
            copyRecognizedText(parts.join(QStringLiteral("\n\n")));
        }
    });
}

void CaptureModel::copyRecognizedText(const QString& text) {
    if (text.isEmpty()) {
        setStatus(QStringLiteral("No text found"));
    } else if (m_services.clipboard.setText(text)) {
        setStatus(QStringLiteral("Screenshot text copied"));
    } else {
        setStatus(QStringLiteral("Couldn’t copy text"));
    }
}

// A stale revision, a phase other than preview, or no capture gets a cancellation at once. A
// request for the running revision joins its waiters. A request for a different revision first
// cancels the older run's waiters, then starts a new run with this caller as its only waiter.
void CaptureModel::recognizeAllParts(const QUuid& revision, std::function<void(PartsTextResult)> done) {
    if (revision != m_textRevision || m_phase != CapturePhase::preview || !m_capturedScreenshot) {
        done(unexpected(cancelled()));
        return;
    }
    if (m_allPartsRecognition && m_allPartsRecognition->revision == revision) {
        m_allPartsRecognition->waiting.push_back(std::move(done));
        return;
    }
    if (m_allPartsRecognition) {
        finishAllPartsRecognition(unexpected(cancelled()));
    }
    m_allPartsRecognition = AllPartsRecognition{revision, {std::move(done)}, {}, {}};
    advanceAllPartsRecognition();
}

// Called at the start of a run and after each part's result. Each call fills the free slots,
// reports progress and, once every part has text, answers all waiters.
void CaptureModel::advanceAllPartsRecognition() {
    if (!m_allPartsRecognition) {
        return;
    }
    if (m_allPartsRecognition->revision != m_textRevision || m_phase != CapturePhase::preview) {
        finishAllPartsRecognition(unexpected(cancelled()));
        return;
    }
    const int parts = static_cast<int>(m_capturedScreenshot->parts.size());
    // The shown part is being recognised already: its result comes through `completeTextRecognition`.
    const bool shownPartRunning = m_textRecognition.has_value() && !m_partText.contains(m_selectedPartIndex);
    std::set<int>& running = m_allPartsRecognition->running;
    // Free slots are filled in part order. With 5 parts, none known, and part 0 shown and already
    // being recognised, this starts parts 1 and 2.
    for (int part = 0; part < parts && running.size() < simultaneousPartRecognitions; ++part) {
        if (!m_partText.contains(part) && !running.contains(part) &&
            !(shownPartRunning && part == m_selectedPartIndex)) {
            running.insert(part);
            startPartRecognition(part);
        }
    }
    // Only cached keys below the part count are counted. The progress pair reads like (3, 5).
    const int known = static_cast<int>(std::count_if(
        m_partText.begin(), m_partText.end(), [parts](const auto& entry) { return entry.first < parts; }));
    setAllPartsTextProgress(std::pair{known, parts});
    if (known < parts) {
        return;
    }
    // Built in part order, so callers can index the result by part number.
    PartsText text;
    for (int part = 0; part < parts; ++part) {
        text.push_back(m_partText.at(part));
    }
    finishAllPartsRecognition(std::move(text));
}

// The inputs are captured by value for the worker, along with the run's stop token and revision.
// The recognizer and language identifier are captured by reference, so those services must outlive
// the task.
void CaptureModel::startPartRecognition(int part) {
    const auto corrections = m_partCorrections.find(part);
    const CaptureRenderState state{*m_capturedScreenshot, m_partEdits};
    inBackground([this, state, part,
                  corrections = corrections != m_partCorrections.end() ? corrections->second : TextLines{},
                  languages = m_ocrLanguages, stop = m_allPartsRecognition->stop,
                  revision = m_allPartsRecognition->revision, &recognizer = m_services.text.recognizer,
                  &identifier = m_services.text.languageIdentifier]() -> std::function<void()> {
        // Starts as cancelled and stays so if a stop was asked before the worker began.
        ScreenshotText::LinesResult lines = unexpected(cancelled());
        if (!stop.stop_requested()) {
            const Expected<ScreenshotDocument, ExportError> document = state.document(part);
            if (document) {
                const ScreenshotEditingOCR ocr(
                    ScreenshotDocument::layout(document->original.size(), document->edits), document->edits,
                    corrections);
                lines = ocr.lines(*document, std::nullopt, languages,
                                  TextRecognitionContext{recognizer, identifier, stop.get_token()});
            } else {
                qCWarning(lcController).noquote()
                    << "the text of part" << part + 1
                    << "cannot be read:" << QString::fromStdString(document.error().message());
                lines = unexpected(TextRecognitionFailure::capture(
                    document.error().failure.value_or(CaptureFailure::missingImage())));
            }
        }
        // Runs as the task's completion. A result for a run that has ended, or whose revision has
        // changed, is ignored entirely.
        return [this, part, revision, lines = std::move(lines)] {
            // Results of a recognition that ended or changed meanwhile are dropped, not kept.
            if (!m_allPartsRecognition || m_allPartsRecognition->revision != revision) {
                return;
            }
            // Frees this part's slot, so the advance call below can start another part.
            m_allPartsRecognition->running.erase(part);
            if (!lines) {
                // One failed part ends the whole run, and every waiter receives the same error.
                finishAllPartsRecognition(unexpected(lines.error()));
                return;
            }
            // Text is cached only while its revision is current and the phase is preview.
            // Otherwise advance sees the change and cancels the run.
            if (revision == m_textRevision && m_phase == CapturePhase::preview) {
                m_partText[part] = *lines;
            }
            advanceAllPartsRecognition();
        };
    });
}

// The record is moved out and reset before any waiter runs, so a waiter that calls
// recognizeAllParts starts a new run instead of joining this one. request_stop makes workers still
// running end early, and their later completions are ignored.
void CaptureModel::finishAllPartsRecognition(const PartsTextResult& result) {
    if (!m_allPartsRecognition) {
        return;
    }
    AllPartsRecognition finished = std::move(*m_allPartsRecognition);
    m_allPartsRecognition.reset();
    finished.stop.request_stop();
    setAllPartsTextProgress(std::nullopt);
    for (const auto& done : finished.waiting) {
        done(result);
    }
}

} // namespace Ferrowind
