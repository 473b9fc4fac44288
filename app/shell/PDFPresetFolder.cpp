/*
 * Keeps the Save Searchable PDF preset's folder in the preferences and asks the user for one
 * through the export dialogs. `destination` rereads and rechecks the stored path on every call.
 * `choose` opens at most one folder panel at a time, guarded by `m_choosing`, which the panel's
 * reply clears before anything else.
 */
#include "PDFPresetFolder.h"
#include "AppLogging.h"

#include <controller/ExportDialogs.h>
#include <persistence/Preferences.h>

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace Ferrowind {

std::optional<QString> PDFPresetFolder::destination() const {
    const QVariant stored =
        m_preferences.value(QString::fromLatin1(PreferenceKey::capturePresetPDFDestination));
    // A stored value of another type, or none, reads as an empty path and so as no folder.
    const QString path = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo folder(path);
    if (!folder.isAbsolute() || !folder.isDir() ||
        ::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0) {
        qCInfo(lcApp) << "the PDF preset folder is no longer a folder that can be written";
        return std::nullopt;
    }
    return folder.absoluteFilePath();
}

void PDFPresetFolder::choose(std::function<void(const QString&)> onSelect) {
    if (m_choosing) {
        return;
    }
    m_choosing = true;
    m_dialogs.chooseFolder(
        QStringLiteral("Choose PDF Preset Folder"),
        QStringLiteral("The Save Searchable PDF preset saves new captures to this folder."),
        QStringLiteral("Choose"), destination().value_or(QString()),
        [this, onSelect = std::move(onSelect)](std::optional<QString> folder) {
            // Cleared first, so a cancel still frees the guard for the next request.
            m_choosing = false;
            if (!folder) {
                return;
            }
            m_preferences.setValue(QString::fromLatin1(PreferenceKey::capturePresetPDFDestination), *folder);
            onSelect(*folder);
        });
}

} // namespace Ferrowind
