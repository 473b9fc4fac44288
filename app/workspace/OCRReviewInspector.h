#pragma once

#include "OCRReviewState.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace Ferrowind {

class CaptureModel;
class OCRLanguageControls;

/// The review column beside the canvas: the shown part's recognised lines with the doubtful ones flagged,
/// an editor that corrects the selected line, the recognition languages and the searchable PDF. It starts
/// fresh every time it is opened; everything it changes goes through the controller.
class OCRReviewInspector final : public QWidget {
    Q_OBJECT

public:
    explicit OCRReviewInspector(CaptureModel& model, QWidget* parent = nullptr);

    const OCRReviewState& state() const { return m_state; }
    QListWidget* list() const { return m_list; }
    QCheckBox* flaggedOnlyBox() const { return m_flaggedOnly; }
    QPlainTextEdit* editor() const { return m_editor; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* restoreButton() const { return m_restore; }
    QToolButton* languagesButton() const { return m_languages; }
    QToolButton* closeButton() const { return m_close; }
    QLabel* counter() const { return m_counter; }
    /// The text shown in place of the list, when there is one.
    QString placeholderText() const;
    /// Opens the language popup; it is the child returned until it closes.
    OCRLanguageControls* showLanguages();

    /// Stores the editor's text as the selected line's correction.
    void saveCorrection();
    /// Puts the recognised text back on the selected line.
    void restoreRecognizedText();

signals:
    /// The line selected (none: no line) and whether the user chose it.
    void lineSelected(std::optional<int> index, bool isUserSelection);
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildEditor();
    void report(const OCRReviewState::Report& report);
    void suggestLine();
    void previewChanged();
    void refresh();
    void refreshList();
    void refreshEditor();
    void refreshIcons();
    void fitEditorHeight();
    bool isBusy() const;

    CaptureModel& m_model;
    OCRReviewState m_state;
    QLabel* m_partLine;
    QWidget* m_counterRow;
    QLabel* m_counter;
    QCheckBox* m_flaggedOnly;
    QWidget* m_editorGroup;
    QPlainTextEdit* m_editor;
    QPushButton* m_restore;
    QPushButton* m_save;
    QStackedWidget* m_listArea;
    QListWidget* m_list;
    QLabel* m_placeholder;
    QToolButton* m_languages;
    QToolButton* m_close;
    QPushButton* m_pdf;
    QPointer<OCRLanguageControls> m_languageControls;
};

} // namespace Ferrowind
