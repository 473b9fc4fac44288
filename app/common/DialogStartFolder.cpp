/*
 * Picks the folder where save and folder dialogs open, and keeps the user's last choice in
 * Preferences under one key. folder() returns what rememberFile or rememberFolder last stored
 * while that path is still a directory; otherwise it returns a Pictures folder, which it creates
 * when needed.
 */
#include "DialogStartFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace Ferrowind {

namespace {

Q_LOGGING_CATEGORY(lcDialogs, "ferrowind.dialogs")

} // namespace

DialogStartFolder::DialogStartFolder(Preferences& preferences, QString pictures)
    : m_preferences(preferences), m_pictures(std::move(pictures)) {}

QString DialogStartFolder::folder() const {
    const QString last = m_preferences.value(QLatin1String(PreferenceKey::lastDialogFolder)).toString();
    // A remembered folder that has since been deleted or renamed is skipped instead of being
    // handed to the dialog.
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        return last;
    }
    return picturesFolder();
}

void DialogStartFolder::rememberFile(const QString& file) {
    rememberFolder(QFileInfo(file).absolutePath());
}

void DialogStartFolder::rememberFolder(const QString& folder) {
    // An empty path leaves the stored folder unchanged.
    if (!folder.isEmpty()) {
        m_preferences.setValue(QLatin1String(PreferenceKey::lastDialogFolder), QDir::cleanPath(folder));
    }
}

QString DialogStartFolder::picturesFolder() const {
    const QString pictures = m_pictures.isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                 : m_pictures;
    if (pictures.isEmpty()) {
        return QDir::homePath();
    }
    if (!QDir().mkpath(pictures)) {
        qCWarning(lcDialogs) << "cannot make the Pictures folder" << pictures
                             << "; dialogs open in the home folder";
        return QDir::homePath();
    }
    return pictures;
}

} // namespace Ferrowind
