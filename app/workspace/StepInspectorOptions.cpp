/*
 * A dialog editing step settings held in the caller's EditorToolOptions and in CaptureModel: a
 * note, the start number, an insert-before number and numbering across parts. The note belongs to
 * the selected step when there is one, otherwise to the next step placed. The PDF checkbox writes
 * to the model at once and the across-parts checkbox to the options at once, because m_options is
 * a reference. The numbers and the note are stored only by Done, which accepts the dialog; a
 * changed note of a selected step is left in m_changedNote. Both sequence actions store the start
 * number and then reject, so the rest of the dialog's edits are not applied.
 */
#include "StepInspectorOptions.h"

#include <controller/CaptureModel.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace Ferrowind {

StepInspectorOptions::StepInspectorOptions(CaptureModel& model, EditorToolOptions& options,
                                           std::optional<ScreenshotAnnotation::Step> selectedStep,
                                           int partCount, QWidget* parent)
    : QDialog(parent), m_model(model), m_options(options), m_selectedStep(std::move(selectedStep)),
      m_note(new QPlainTextEdit(this)), m_insert(new QCheckBox(QStringLiteral("Insert Before a Step"), this)),
      m_start(new QSpinBox(this)), m_before(new QSpinBox(this)) {
    setWindowTitle(QStringLiteral("Step Options"));
    // The dialog keeps a fixed width.
    setFixedWidth(286);
    const QString noteLabel =
        m_selectedStep ? QStringLiteral("Step Note") : QStringLiteral("Note for Next Step");
    m_note->setAccessibleName(noteLabel);
    m_note->setPlainText(m_selectedStep ? m_selectedStep->note : m_options.stepNote);
    // With 16-pixel lines the note box stays between 44 and 92 pixels tall: two to five lines plus
    // 12.
    const int line = m_note->fontMetrics().lineSpacing();
    m_note->setMinimumHeight(2 * line + 12);
    m_note->setMaximumHeight(5 * line + 12);
    // Tab moves to the next control rather than typing a tab into the note.
    m_note->setTabChangesFocus(true);

    auto* includeNotes = new QCheckBox(QStringLiteral("Include Step Notes in PDF"), this);
    includeNotes->setChecked(m_model.includeStepNotesInPDF());
    connect(includeNotes, &QCheckBox::toggled, &m_model, &CaptureModel::setIncludeStepNotesInPDF);
    auto* acrossParts = new QCheckBox(QStringLiteral("Continue Numbering Across Parts"), this);
    acrossParts->setChecked(m_options.stepAcrossParts);
    // Disabled with fewer than two parts, though it still shows the stored choice.
    acrossParts->setEnabled(partCount >= 2);
    connect(acrossParts, &QCheckBox::toggled, this, [this](bool on) { m_options.stepAcrossParts = on; });

    for (QSpinBox* box : {m_start, m_before}) {
        // Wider than the stored range, so that out-of-range entries are clamped on "Done", not refused.
        box->setRange(0, 99999);
        // Each spin box gets the same fixed width.
        box->setFixedWidth(64);
    }
    m_start->setAccessibleName(QStringLiteral("Start Number"));
    m_before->setAccessibleName(QStringLiteral("Step Number"));
    m_start->setValue(m_options.stepStart);
    m_insert->setChecked(m_options.stepInsertBefore.has_value());
    // With no insert number stored, the box shows 1.
    m_before->setValue(m_options.stepInsertBefore.value_or(1));

    auto* sequence = new QToolButton(this);
    sequence->setText(QStringLiteral("Step Sequence"));
    // The button opens its menu on any click.
    sequence->setPopupMode(QToolButton::InstantPopup);
    auto* sequenceMenu = new QMenu(sequence);
    sequenceMenu->addAction(QStringLiteral("Start New Step Sequence"), this,
                            &StepInspectorOptions::startNewSequence);
    sequenceMenu->addAction(QStringLiteral("Renumber Step Sequence"), this,
                            &StepInspectorOptions::renumberSequence);
    sequence->setMenu(sequenceMenu);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    // Enter in the dialog presses Done.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &StepInspectorOptions::applyOptions);

    auto* numbers = new QFormLayout;
    numbers->addRow(QStringLiteral("Start Number"), m_start);
    numbers->addRow(m_insert);
    numbers->addRow(QStringLiteral("Step Number"), m_before);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sequence);
    buttons->addStretch(1);
    buttons->addWidget(done);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addWidget(includeNotes);
    layout->addWidget(acrossParts);
    layout->addLayout(numbers);
    layout->addLayout(buttons);
}

void StepInspectorOptions::applyOptions() {
    // Spin box values, anything from 0 to 99999, pass through clampedStepNumber before they are
    // stored.
    m_options.stepStart = clampedStepNumber(m_start->value());
    m_options.stepInsertBefore =
        m_insert->isChecked() ? std::optional<int>(clampedStepNumber(m_before->value())) : std::nullopt;
    // Trimmed, so a note of only spaces becomes empty.
    const QString note = m_note->toPlainText().trimmed();
    if (m_selectedStep) {
        // Compared after trimming, so a note changed only in surrounding spaces does not count as
        // changed.
        if (note != m_selectedStep->note) {
            m_changedNote = note;
        }
    } else {
        // Without a selected step, the note is kept for the next step placed.
        m_options.stepNote = note;
    }
    accept();
}

void StepInspectorOptions::startNewSequence() {
    m_options.stepStart = clampedStepNumber(m_start->value());
    // A fresh identifier starts a new series.
    m_options.stepSeries = QUuid::createUuid();
    // Any pending insert-before number is dropped with the old series.
    m_options.stepInsertBefore.reset();
    reject();
}

void StepInspectorOptions::renumberSequence() {
    m_options.stepStart = clampedStepNumber(m_start->value());
    // The selected step's series, which may be none, or else the series of the next step.
    const std::optional<QUuid> series = m_selectedStep ? m_selectedStep->series : m_options.stepSeries;
    m_model.renumberStepSequence(series, m_options.stepStart, m_options.stepAcrossParts);
    // Rejecting leaves the note and insert setting unapplied; only the start number was stored.
    reject();
}

} // namespace Ferrowind
