#include "QtExportDialogs.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace Ferrowind {

namespace {

/// Answers exactly once: with the chosen path, or with nothing when the panel closes otherwise.
void openDialog(QFileDialog* dialog, ExportDialogs::Answer answer) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto pending = std::make_shared<ExportDialogs::Answer>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, pending](int result) {
        const QStringList chosen = dialog->selectedFiles();
        const ExportDialogs::Answer reply = std::exchange(*pending, nullptr);
        if (reply) {
            reply(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.front())
                                                                   : std::nullopt);
        }
    });
    dialog->open();
}

QString startFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

} // namespace

QtExportDialogs::QtExportDialogs(std::function<QWidget*()> parent) : m_parent(std::move(parent)) {}

void QtExportDialogs::chooseFile(ScreenshotExport kind, const QString& defaultName, Answer answer) {
    auto* dialog = new QFileDialog(m_parent(), QStringLiteral("Save"), startFolder());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const bool pdf = kind == ScreenshotExport::pdf;
    dialog->setNameFilter(pdf ? QStringLiteral("PDF document (*.pdf)") : QStringLiteral("PNG image (*.png)"));
    dialog->setDefaultSuffix(pdf ? QStringLiteral("pdf") : QStringLiteral("png"));
    dialog->selectFile(defaultName);
    openDialog(dialog, std::move(answer));
}

void QtExportDialogs::chooseFolder(const QString& title, const QString& message, const QString& prompt,
                                   Answer answer) {
    auto* dialog = new QFileDialog(m_parent(), title.isEmpty() ? message : title, startFolder());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, prompt);
    openDialog(dialog, std::move(answer));
}

} // namespace Ferrowind
