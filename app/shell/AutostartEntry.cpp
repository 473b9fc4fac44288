/*
 * Reads and writes Ferrowind's login autostart desktop entry in a given folder, treating the file
 * itself as the setting. Enabled means the file exists and holds no switch-off line. Switching on
 * writes a fixed entry, and switching off deletes it.
 */
#include "AutostartEntry.h"

#include <common/AtomicFile.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

namespace Ferrowind {

namespace {

constexpr std::string_view entry = "[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=Ferrowind\n"
                                   "Comment=Take still and scrolling screenshots from the tray\n"
                                   "Exec=ferrowind\n"
                                   "Icon=io.github.ferrowind.Ferrowind\n"
                                   "Terminal=false\n"
                                   "X-GNOME-Autostart-enabled=true\n";

/// An entry larger than this is not one anybody wrote for us; it is read no further.
constexpr qint64 largestEntry = 64 * 1024;

} // namespace

AutostartEntry::AutostartEntry(QString folder) : m_folder(std::move(folder)) {}

QString AutostartEntry::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart"));
}

QString AutostartEntry::path() const {
    return QDir(m_folder).filePath(QStringLiteral("io.github.ferrowind.Ferrowind.desktop"));
}

bool AutostartEntry::isEnabled() const {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) {
        // An entry that is missing or cannot be opened counts as off.
        return false;
    }
    // Only the first 64 KiB is read; lines are trimmed, so " Hidden=true " also counts, while
    // "Hidden = true" does not.
    for (const QByteArray& line : file.read(largestEntry).split('\n')) {
        const QByteArray setting = line.trimmed();
        if (setting == "Hidden=true" || setting == "X-GNOME-Autostart-enabled=false") {
            return false;
        }
    }
    return true;
}

Expected<void, FileError> AutostartEntry::setEnabled(bool enabled) const {
    const std::string file = QFile::encodeName(path()).toStdString();
    if (!enabled) {
        // Removing an entry that is already gone succeeds, so switching off twice is not an error.
        if (std::remove(file.c_str()) != 0 && errno != ENOENT) {
            return unexpected(FileError::fromErrno(file, errno));
        }
        return {};
    }
    // The autostart folder is created first when it is missing, and a failure is reported against
    // the folder's path.
    if (!QDir().mkpath(m_folder)) {
        return unexpected(FileError{QFile::encodeName(m_folder).toStdString(), "Cannot create the folder"});
    }
    return writeFileAtomically(file, std::as_bytes(std::span(entry.data(), entry.size())));
}

} // namespace Ferrowind
