/*
 * Shows the export save and folder dialogs as non-blocking Qt file dialogs and answers through a
 * callback. Both kinds are parented to the widget m_parent returns and start in the folder
 * m_startFolder keeps. openDialog then reports the result once and has the chosen file or folder
 * remembered as the next starting place.
 */
#include "QtExportDialogs.h"

#include <QFileDialog>

namespace Ferrowind {

namespace {

/// Answers exactly once: with the chosen path, or with nothing when the panel closes otherwise. A chosen
/// path is handed to `remember` first.
void openDialog(QFileDialog* dialog, ExportDialogs::Answer answer,
                std::function<void(const QString&)> remember) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The answer is held in a shared pointer captured by the connection, so it outlives this call
    // and can be emptied when it is used.
    auto pending = std::make_shared<ExportDialogs::Answer>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, pending, remember = std::move(remember)](int result) {
                         const QStringList chosen = dialog->selectedFiles();
                         const bool accepted = result == QDialog::Accepted && !chosen.isEmpty();
                         if (accepted) {
                             remember(chosen.front());
                         }
                         // Swapping in null means the answer fires at most once, even if finished
                         // is emitted again.
                         const ExportDialogs::Answer reply = std::exchange(*pending, nullptr);
                         if (reply) {
                             reply(accepted ? std::optional(chosen.front()) : std::nullopt);
                         }
                     });
    // open() shows the dialog window-modal and returns at once, so the answer arrives later
    // through finished.
    dialog->open();
}

} // namespace

QtExportDialogs::QtExportDialogs(std::function<QWidget*()> parent, Preferences& preferences)
    : m_parent(std::move(parent)), m_startFolder(preferences) {}

void QtExportDialogs::chooseFile(ScreenshotExport kind, const QString& defaultName, Answer answer) {
    // The parent is requested on every call, so the dialog attaches to whichever window is current
    // at that moment.
    auto* dialog = new QFileDialog(m_parent(), QStringLiteral("Save"), m_startFolder.folder());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const bool pdf = kind == ScreenshotExport::pdf;
    dialog->setNameFilter(pdf ? QStringLiteral("PDF document (*.pdf)") : QStringLiteral("PNG image (*.png)"));
    // A name typed without an extension gets .pdf or .png added by the dialog.
    dialog->setDefaultSuffix(pdf ? QStringLiteral("pdf") : QStringLiteral("png"));
    dialog->selectFile(defaultName);
    openDialog(dialog, std::move(answer), [this](const QString& file) { m_startFolder.rememberFile(file); });
}

void QtExportDialogs::chooseFolder(const QString& title, const QString& message, const QString& prompt,
                                   const QString& startIn, Answer answer) {
    // An empty title falls back to the message, and an empty start folder falls back to the
    // remembered one.
    auto* dialog = new QFileDialog(m_parent(), title.isEmpty() ? message : title,
                                   startIn.isEmpty() ? m_startFolder.folder() : startIn);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, prompt);
    openDialog(dialog, std::move(answer),
               [this](const QString& folder) { m_startFolder.rememberFolder(folder); });
}

} // namespace Ferrowind
