/*
 * Builds the review column and keeps it in step with the capture model. Model and widget signals
 * go to the selection rules in OCRReviewState, whose reports go out as lineSelected, and then the
 * widgets are redrawn from model and state. refreshList rebuilds the rows and ends in refresh,
 * which sets the placeholder, counter, buttons and the list's current row, and calls refreshEditor
 * for the editor's text and buttons. List and editor signals are blocked while the code writes to
 * them, so only the user's own actions reach selectRow and the draft. Corrections go to the model
 * through replaceRecognizedText; the panel itself holds only the filter, the selection and the
 * draft.
 */
#include "OCRReviewInspector.h"
#include "OCRLanguageControls.h"

#include <app/common/SymbolIcon.h>
#include <controller/CaptureModel.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Ferrowind {

namespace {

// Each list row stores its line's index into the model's text under this role, so a row maps back
// to its line even when the filter hides the lines before it.
constexpr int lineIndexRole = Qt::UserRole;
/// The editor grows with its text up to this many lines.
constexpr int mostEditorLines = 4;

// A borderless tool button with a 16 by 16 icon and no text, so the title serves as both tooltip
// and accessible name.
QToolButton* smallButton(const QString& title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    return button;
}

// A wrapping caption in the palette's placeholder colour, used for the part line, the counter and
// the message shown in place of the list.
QLabel* secondaryLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The initialisers follow the members' declaration order, which matters because m_counter,
// m_flaggedOnly, m_editor, the editor buttons, m_list and m_placeholder take earlier members as
// their parents; every child has a parent inside this widget, so Qt deletes it with the panel.
OCRReviewInspector::OCRReviewInspector(CaptureModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_partLine(secondaryLabel(QString(), this)),
      m_counterRow(new QWidget(this)), m_counter(secondaryLabel(QString(), m_counterRow)),
      m_flaggedOnly(new QCheckBox(QStringLiteral("Flagged Lines Only"), m_counterRow)),
      m_editorGroup(new QWidget(this)), m_editor(new QPlainTextEdit(m_editorGroup)),
      m_restore(new QPushButton(QStringLiteral("Restore Recognized Text"), m_editorGroup)),
      m_save(new QPushButton(QStringLiteral("Save Correction"), m_editorGroup)),
      m_listArea(new QStackedWidget(this)), m_list(new QListWidget(m_listArea)),
      m_placeholder(secondaryLabel(QString(), m_listArea)),
      m_languages(smallButton(QStringLiteral("Text Recognition Languages"), this)),
      m_close(smallButton(QStringLiteral("Close Text Review"), this)), m_pdf(new QPushButton(this)) {
    setMinimumWidth(250);
    setAccessibleName(QStringLiteral("Review Recognized Text"));

    auto* title = new QLabel(QStringLiteral("Review Recognized Text"), this);
    QFont headline = title->font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    // The column keeps its width: with a large desktop font the title takes a second line, never cut.
    title->setWordWrap(true);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    header->addWidget(title, 1);
    header->addWidget(m_languages);
    header->addWidget(m_close);

    QFont caption = m_counter->font();
    // Captions are drawn at 90% of the label font, so a 10-point font gives 9 points.
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    m_counter->setFont(caption);
    m_flaggedOnly->setFont(caption);
    m_partLine->setFont(caption);
    // One above the other: beside the box the count wrapped in the narrow column, and a short window cut it.
    auto* counterLayout = new QVBoxLayout(m_counterRow);
    counterLayout->setContentsMargins(0, 0, 0, 0);
    counterLayout->setSpacing(4);
    counterLayout->addWidget(m_counter);
    counterLayout->addWidget(m_flaggedOnly);

    // Rows wrap, and refreshList also elides each row's text to about two lines, so a long line
    // cannot make one row fill the column.
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setIconSize(QSize(16, 16));
    m_list->setAccessibleName(QStringLiteral("Recognized Lines"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    // The list sits at index 0 and the placeholder at index 1; refresh picks which one is shown.
    m_listArea->addWidget(m_list);
    m_listArea->addWidget(m_placeholder);

    m_pdf->setIcon(symbolIcon(QStringLiteral("doc.richtext")));
    m_pdf->setMinimumHeight(32);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_partLine);
    layout->addWidget(m_counterRow);
    layout->addWidget(buildEditor());
    layout->addWidget(m_listArea, 1);
    layout->addWidget(m_pdf);

    connect(m_close, &QToolButton::clicked, this, &OCRReviewInspector::closeRequested);
    connect(m_languages, &QToolButton::clicked, this, &OCRReviewInspector::showLanguages);
    // Export goes through the model; refresh enables this button only while the model can export
    // and is not saving.
    connect(m_pdf, &QPushButton::clicked, this, [this] { m_model.save(ScreenshotExport::pdf); });
    // The rows are rebuilt for the new filter before suggestLine runs, so when refresh marks the
    // current row, that row already exists.
    connect(m_flaggedOnly, &QCheckBox::toggled, this, [this](bool only) {
        m_state.onlyFlagged = only;
        refreshList();
        suggestLine();
    });
    // Only the user's own choices arrive here, because refresh and refreshList block the list's
    // signals. A cleared list gives a null item, which selects no line, and the draft becomes the
    // chosen line's text before the editor is redrawn.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        const std::optional<int> index =
            item ? std::optional(item->data(lineIndexRole).toInt()) : std::nullopt;
        report(m_state.selectRow(index, m_model.screenshotText()));
        refreshEditor();
    });
    // New text first rebuilds the rows, then keeps the selection if it is still listed or moves it
    // to a flagged line.
    connect(&m_model, &CaptureModel::screenshotTextChanged, this, [this] {
        refreshList();
        suggestLine();
    });
    // When recognition starts or stops, the suggestion runs before the final redraw, so the
    // placeholder and the selection are both up to date.
    connect(&m_model, &CaptureModel::isRecognizingTextChanged, this, [this] {
        suggestLine();
        refresh();
    });
    connect(&m_model, &CaptureModel::previewIDChanged, this, &OCRReviewInspector::previewChanged);
    // Any other change in the model's state only redraws; nothing is rebuilt and no selection is
    // reported.
    connect(&m_model, &CaptureModel::derivedStateChanged, this, &OCRReviewInspector::refresh);

    refreshIcons();
    // refreshList fills the rows and ends in refresh, so the panel is fully drawn before any line
    // is selected.
    refreshList();
    // Once the workspace listens: the first suggestion reveals its line.
    QMetaObject::invokeMethod(this, &OCRReviewInspector::suggestLine, Qt::QueuedConnection);
}

// Puts the editor above its two buttons inside m_editorGroup, which refreshEditor hides while no
// line is selected.
QWidget* OCRReviewInspector::buildEditor() {
    m_editorGroup->setToolTip(
        QStringLiteral("Corrections apply to copied text, search and searchable PDFs."));
    m_editor->setPlaceholderText(QStringLiteral("Correct this line"));
    m_editor->setAccessibleName(QStringLiteral("Correct this line"));
    // Tab moves focus to the next control instead of putting a tab character into the line.
    m_editor->setTabChangesFocus(true);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_save->setDefault(true);
    m_save->setToolTip(QStringLiteral("Save Correction (Ctrl+Enter)"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(m_restore);
    buttons->addWidget(m_save);
    auto* layout = new QVBoxLayout(m_editorGroup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_editor);
    layout->addLayout(buttons);

    // Each keystroke copies the text into the draft, and saveCorrection stores the draft, not the
    // editor's text. Because editor and draft now match, refreshEditor only updates the buttons
    // here.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_state.draft = m_editor->toPlainText();
        fitEditorHeight();
        refreshEditor();
    });
    connect(m_save, &QPushButton::clicked, this, &OCRReviewInspector::saveCorrection);
    connect(m_restore, &QPushButton::clicked, this, &OCRReviewInspector::restoreRecognizedText);
    // Ctrl+Return and the keypad's Ctrl+Enter both save while focus is anywhere in the editor
    // group. They respect the Save button's enabled state, so an unchanged draft or a busy model
    // stores nothing.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* save = new QShortcut(QKeySequence(Qt::CTRL | key), m_editorGroup);
        save->setContext(Qt::WidgetWithChildrenShortcut);
        connect(save, &QShortcut::activated, this, [this] {
            if (m_save->isEnabled()) {
                saveCorrection();
            }
        });
    }
    // Sized once for the empty editor, so the group has its one-line height before any text
    // arrives.
    fitEditorHeight();
    return m_editorGroup;
}

// While the model is editing or saving, corrections and language changes are held off and the
// editor is disabled.
bool OCRReviewInspector::isBusy() const {
    return m_model.isEditing() || m_model.saving();
}

// Every selection change the state makes reaches listeners through here as lineSelected.
void OCRReviewInspector::report(const OCRReviewState::Report& report) {
    emit lineSelected(report.index, report.isUserSelection);
}

// The state announces a change only when the selection is no longer listed and had to move or go;
// the panel is redrawn either way.
void OCRReviewInspector::suggestLine() {
    if (const auto suggestion = m_state.selectSuggestedLineIfNeeded(m_model.screenshotText())) {
        report(*suggestion);
    }
    refresh();
}

// The rows are rebuilt before the reports go out, so listeners see a list that already shows the
// new text. The first report always clears the selection, and a second one, if any, picks the
// first flagged line.
void OCRReviewInspector::previewChanged() {
    const std::vector<OCRReviewState::Report> reports = m_state.previewChanged(m_model.screenshotText());
    refreshList();
    for (const OCRReviewState::Report& each : reports) {
        report(each);
    }
}

// Does nothing without a selected line or while the model is busy. The line is copied before the
// model changes, because the pointer refers into the model's own text.
void OCRReviewInspector::saveCorrection() {
    const ScreenshotText::Line* selected = m_state.selectedLine(m_model.screenshotText());
    if (!selected || isBusy()) {
        return;
    }
    const ScreenshotText::Line line = *selected;
    const QString text = m_state.draft;
    // The editor shows the text as stored; a correction that takes the line off the list moves the
    // selection on, with that line's text in the editor.
    m_state.draft = OCRReviewState::storedText(line, text);
    m_model.replaceRecognizedText(line, text);
    refresh();
}

// Only a corrected line, one with an originalValue, can be restored. The recognised text then
// takes the same path as a typed correction, including its busy check.
void OCRReviewInspector::restoreRecognizedText() {
    const ScreenshotText::Line* selected = m_state.selectedLine(m_model.screenshotText());
    if (!selected || !selected->originalValue) {
        return;
    }
    m_state.draft = *selected->originalValue;
    saveCorrection();
}

// Returns null while the button is disabled, which refresh does while the model is busy. The popup
// deletes itself when closed, and the QPointer in m_languageControls then reads null.
OCRLanguageControls* OCRReviewInspector::showLanguages() {
    if (!m_languages->isEnabled()) {
        return nullptr;
    }
    auto* controls = new OCRLanguageControls(m_model, this);
    controls->setAttribute(Qt::WA_DeleteOnClose);
    // Just before new languages apply, the selection is dropped and announced, and the panel is
    // redrawn.
    connect(controls, &OCRLanguageControls::aboutToApply, this, [this] {
        report(m_state.clearSelection());
        refresh();
    });
    m_languageControls = controls;
    // Aligns the popup's right edge with the button's and places it under the button. A 24-wide
    // button and a 300-wide popup give a top-left at x = 24 - 300 = -276 relative to the button,
    // at the button's height.
    controls->move(
        m_languages->mapToGlobal(QPoint(m_languages->width() - controls->width(), m_languages->height())));
    controls->show();
    controls->primaryPicker()->setFocus(Qt::PopupFocusReason);
    return controls;
}

// Empty while the list is shown, even though the label keeps its last text.
QString OCRReviewInspector::placeholderText() const {
    return m_listArea->currentWidget() == m_placeholder ? m_placeholder->text() : QString();
}

// Redraws everything derived from the model and the state, then marks the selected row as current
// without reporting it as the user's choice.
void OCRReviewInspector::refresh() {
    const auto& lines = m_model.screenshotText();
    const bool recognizing = m_model.isRecognizingText();
    // With more than one part, the line reads "Part n of m", where n is the model's zero-based
    // part index plus one; with no capture or only one part, the line is hidden.
    const int parts =
        m_model.capturedScreenshot() ? static_cast<int>(m_model.capturedScreenshot()->parts.size()) : 0;
    m_partLine->setVisible(parts > 1);
    m_partLine->setText(QStringLiteral("Part %1 of %2").arg(m_model.selectedPartIndex() + 1).arg(parts));
    // The count and the filter box are hidden while recognition runs or when there are no lines.
    m_counterRow->setVisible(!recognizing && !lines.empty());
    m_counter->setText(flaggedCountText(flaggedCount(lines)));
    m_languages->setEnabled(!isBusy());

    // A running recognition takes priority over everything else. An empty list when the model has
    // lines means the flagged filter hides them all, so the message points the user to the
    // checkbox.
    if (recognizing) {
        m_placeholder->setText(QStringLiteral("Recognizing text…"));
        m_listArea->setCurrentWidget(m_placeholder);
    } else if (m_list->count() == 0) {
        m_placeholder->setText(
            lines.empty() ? QStringLiteral("No recognized text")
                          : QStringLiteral("Turn off Flagged Lines Only to see all recognized text."));
        m_listArea->setCurrentWidget(m_placeholder);
    } else {
        m_listArea->setCurrentWidget(m_list);
    }

    m_pdf->setText(parts > 1 ? QStringLiteral("Save All Parts as Searchable PDF…")
                             : QStringLiteral("Save Searchable PDF…"));
    m_pdf->setEnabled(m_model.canExportImage() && !m_model.saving());
    refreshEditor();

    // The list follows the selection, without that counting as the user's choice.
    const QSignalBlocker blocker(m_list);
    // Looks at every row for the one whose stored index equals the selection. No row matches when
    // nothing is selected or the filter hides the line, and the list then has no current row.
    QListWidgetItem* current = nullptr;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_state.selection && m_list->item(row)->data(lineIndexRole).toInt() == *m_state.selection) {
            current = m_list->item(row);
        }
    }
    // The list changes its current row and scrolls only when the row differs, so repeated redraws
    // leave the user's scroll position alone.
    if (current != m_list->currentItem()) {
        m_list->setCurrentItem(current);
        if (current) {
            m_list->scrollToItem(current);
        }
    }
}

// The draft is written into the editor only when the two differ, with signals blocked so the write
// does not come back as typing and reset the draft.
void OCRReviewInspector::refreshEditor() {
    const ScreenshotText::Line* line = m_state.selectedLine(m_model.screenshotText());
    m_editorGroup->setVisible(line != nullptr);
    if (m_editor->toPlainText() != m_state.draft) {
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(m_state.draft);
        fitEditorHeight();
    }
    const bool busy = isBusy();
    m_editor->setEnabled(!busy);
    // Restore appears only for a corrected line. Save is enabled only when the draft differs from
    // the line's current value, so saving the same text again is not possible.
    m_restore->setVisible(line && line->originalValue);
    m_restore->setEnabled(!busy);
    m_save->setEnabled(line && m_state.draft != line->value && !busy);
}

// Rebuilds every row from the state's visible rows, with signals blocked so that clearing the list
// and adding items do not count as user choices, then calls refresh to mark the current row.
void OCRReviewInspector::refreshList() {
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    const auto& lines = m_model.screenshotText();
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QIcon flagged = symbolGlyph(QStringLiteral("exclamationmark.circle"), QColor(230, 126, 34), 16);
    const QIcon corrected = symbolGlyph(QStringLiteral("checkmark.circle"), secondary, 16);
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    // The text width is the viewport width less 40, but never below 80, and a row elides at twice
    // that less 24. A 240-wide viewport gives 200, so text elides at 376.
    const int textWidth = std::max(80, m_list->viewport()->width() - 40);
    for (const int index : m_state.visibleRows(lines)) {
        const ScreenshotText::Line& line = lines[static_cast<std::size_t>(index)];
        auto* item = new QListWidgetItem(m_list);
        item->setData(lineIndexRole, index);
        QStringList description;
        // An empty value is shown as an omitted line in the secondary colour and adds no text to
        // the accessible description.
        if (line.value.isEmpty()) {
            item->setText(QStringLiteral("Omitted line"));
            item->setForeground(secondary);
        } else {
            // At most two lines of the row's width.
            item->setText(m_list->fontMetrics().elidedText(line.value, Qt::ElideRight, 2 * textWidth - 24));
            description.append(line.value);
        }
        // A flagged line shows the warning glyph even when it has been corrected; only unflagged
        // corrected lines get the check. All other rows get a transparent icon, so every row's
        // text starts at the same place.
        if (ScreenshotText::isFlaggedForReview(line)) {
            item->setIcon(flagged);
            description.append(QStringLiteral("Low text recognition confidence"));
        } else if (line.originalValue) {
            item->setIcon(corrected);
            description.append(QStringLiteral("Corrected"));
        } else {
            item->setIcon(QIcon(blank));
        }
        // Screen readers hear the full value rather than the elided text, followed by the line's
        // status, for example "Total, Corrected".
        item->setData(Qt::AccessibleTextRole, description.join(QStringLiteral(", ")));
    }
    refresh();
}

// The height fits one to four lines plus the frame and document margin on both sides, plus 2; past
// four lines the scroll bar takes over. With a line spacing of 17, a frame of 1 and a margin of 4,
// three lines give 51 + 10 + 2 = 63.
void OCRReviewInspector::fitEditorHeight() {
    const int lines = std::clamp(m_editor->document()->lineCount(), 1, mostEditorLines);
    const int frame = 2 * (m_editor->frameWidth() + static_cast<int>(m_editor->document()->documentMargin()));
    m_editor->setFixedHeight(lines * m_editor->fontMetrics().lineSpacing() + frame + 2);
}

// The glyphs are drawn in the palette's button-text colour, so they have to be rebuilt whenever
// the palette changes.
void OCRReviewInspector::refreshIcons() {
    const QColor colour = palette().color(QPalette::ButtonText);
    m_languages->setIcon(symbolGlyph(QStringLiteral("character.bubble"), colour, 16));
    m_close->setIcon(symbolGlyph(QStringLiteral("xmark"), colour, 16));
}

// On a palette change the header glyphs are redrawn and the rows rebuilt, because their icons and
// the omitted-line colour came from the old palette.
void OCRReviewInspector::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        refreshIcons();
        refreshList();
    }
    QWidget::changeEvent(event);
}

} // namespace Ferrowind
