#include "QtExportDialogs.h"

#include <persistence/Preferences.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace Ferrowind {

namespace {

const QString lastFolderKey = QString::fromLatin1(PreferenceKey::lastExportFolder);

/// The folder a chosen path stands for: a chosen folder itself, the folder holding a chosen file.
QString folderOf(const QString& chosen, QFileDialog::FileMode mode) {
    return mode == QFileDialog::Directory ? QFileInfo(chosen).absoluteFilePath()
                                          : QFileInfo(chosen).absolutePath();
}

} // namespace

QtExportDialogs::QtExportDialogs(Preferences& preferences, std::function<QWidget*()> parent)
    : m_preferences(preferences), m_parent(std::move(parent)) {}

QString QtExportDialogs::startFolder() const {
    const QString last = m_preferences.value(lastFolderKey).toString();
    // A folder that was removed or renamed since would leave the panel somewhere the user never was.
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        return last;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void QtExportDialogs::open(QFileDialog* dialog, Answer answer) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto pending = std::make_shared<Answer>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [this, dialog, pending](int result) {
        const QStringList chosen = dialog->selectedFiles();
        const bool accepted = result == QDialog::Accepted && !chosen.isEmpty();
        if (accepted) {
            m_preferences.setValue(lastFolderKey, folderOf(chosen.front(), dialog->fileMode()));
        }
        const Answer reply = std::exchange(*pending, nullptr);
        if (reply) {
            reply(accepted ? std::optional(chosen.front()) : std::nullopt);
        }
    });
    dialog->open();
}

void QtExportDialogs::chooseFile(ScreenshotExport kind, const QString& defaultName, Answer answer) {
    auto* dialog = new QFileDialog(m_parent(), QStringLiteral("Save"), startFolder());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const bool pdf = kind == ScreenshotExport::pdf;
    dialog->setNameFilter(pdf ? QStringLiteral("PDF document (*.pdf)") : QStringLiteral("PNG image (*.png)"));
    dialog->setDefaultSuffix(pdf ? QStringLiteral("pdf") : QStringLiteral("png"));
    dialog->selectFile(defaultName);
    open(dialog, std::move(answer));
}

void QtExportDialogs::chooseFolder(const QString& title, const QString& message, const QString& prompt,
                                   Answer answer) {
    auto* dialog = new QFileDialog(m_parent(), title.isEmpty() ? message : title, startFolder());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, prompt);
    open(dialog, std::move(answer));
}

} // namespace Ferrowind
