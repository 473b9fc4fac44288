#pragma once

#include "EditorToolOptions.h"

#include <document/ScreenshotAnnotation.h>

#include <QDialog>

#include <optional>

class QCheckBox;
class QPlainTextEdit;
class QSpinBox;

namespace Ferrowind {

class CaptureModel;

/// The step options panel: the note of the next (or the selected) step, step notes in the PDF, numbering
/// across parts, inserting before a step, a new sequence, and renumbering the sequence.
class StepInspectorOptions final : public QDialog {
    Q_OBJECT

public:
    StepInspectorOptions(CaptureModel& model, EditorToolOptions& options,
                         std::optional<ScreenshotAnnotation::Step> selectedStep, int partCount,
                         QWidget* parent = nullptr);

    /// After "Done": the new note of the selected step when it differs from its old one.
    const std::optional<QString>& changedNote() const { return m_changedNote; }

private:
    void applyOptions();
    void startNewSequence();
    void renumberSequence();

    CaptureModel& m_model;
    EditorToolOptions& m_options;
    std::optional<ScreenshotAnnotation::Step> m_selectedStep;
    std::optional<QString> m_changedNote;
    QPlainTextEdit* m_note;
    QCheckBox* m_insert;
    QSpinBox* m_start;
    QSpinBox* m_before;
};

} // namespace Ferrowind
