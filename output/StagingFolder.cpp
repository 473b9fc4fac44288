/*
 * Manages hidden staging folders. `create` makes a uniquely named 0700 folder and takes its
 * `WriterLock`. `moveTo` widens its permissions to the umask's and renames it into place without
 * replacing anything. The destructor deletes the folder if it never moved. `removeStale` sweeps
 * folders whose names match the staging pattern and whose lock can be taken, so `newName` and
 * `isStagingName` must agree on the name format.
 */
#include "StagingFolder.h"
#include "OutputLogging.h"

#include <common/AtomicFile.h>
#include <common/FileCreationMask.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Ferrowind {

namespace {

QString newName() {
    // The UUID is uppercased to match the [0-9A-F] classes in `isStagingName`.
    return QStringLiteral(".Ferrowind-%1.partial")
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

bool isStagingName(std::string_view name) {
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.Ferrowind-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.partial$"));
    // The name is decoded with the file-name encoding that `fileSystemPath` uses to encode it.
    return pattern.match(QFile::decodeName(QByteArray(name.data(), qsizetype(name.size())))).hasMatch();
}

std::filesystem::path fileSystemPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

Expected<StagingFolder, FileError> StagingFolder::create(const QString& parent) {
    // Another program's sweep can take a folder between its creation and its lock; then a new name is tried.
    constexpr int attempts = 3;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString path = QDir(parent).filePath(newName());
        const std::filesystem::path encoded = fileSystemPath(path);
        // A failed mkdir, including a name clash, is returned at once and reported against
        // `parent`. Only a lost lock leads to another attempt.
        if (::mkdir(encoded.c_str(), 0700) != 0) {
            return unexpected(FileError::fromErrno(parent.toStdString(), errno));
        }
        bool gone = false;
        auto lock = WriterLock::take(encoded, TemporaryKind::folder, &gone);
        if (lock) {
            return StagingFolder(path, std::move(*lock));
        }
        // If the folder still exists but its lock could not be taken, the empty folder is removed
        // before the lock's error is returned.
        if (!gone) {
            ::rmdir(encoded.c_str());
            return unexpected(lock.error());
        }
    }
    // Reached only after every attempt's folder vanished before its lock was taken.
    return unexpected(FileError{parent.toStdString(), "Its staging folders were removed while being made."});
}

int StagingFolder::removeStale(const QString& parent) {
    // `isStagingName` limits the sweep to names of the staging pattern; other entries in `parent`
    // are left alone.
    const int removed = removeStaleTemporaries(fileSystemPath(parent), TemporaryKind::folder, isStagingName);
    if (removed > 0) {
        qCInfo(lcOutput) << "removed" << removed << "staging folders left in" << parent
                         << "by programs that ended while writing";
    }
    return removed;
}

StagingFolder::~StagingFolder() {
    // The lock is released by `moveTo`, so a folder already in place is not deleted here.
    if (m_lock.isHeld()) {
        QDir(m_path).removeRecursively(); // errors are ignored: a later write's sweep removes what is left
    }
}

Expected<void, FileError> StagingFolder::moveTo(const QString& destination) {
    const QByteArray source = QFile::encodeName(m_path);
    // Made 0700 so that nobody reads it half written; in place it is a folder like any other the user makes.
    if (::chmod(source.constData(), 0777 & ~fileCreationMask()) != 0) {
        return unexpected(FileError::fromErrno(m_path.toStdString(), errno));
    }
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, QFile::encodeName(destination).constData(),
                    RENAME_NOREPLACE) != 0) {
        return unexpected(FileError::fromErrno(destination.toStdString(), errno));
    }
    // The lock is released only after a successful rename; after any earlier failure, the
    // destructor still deletes the folder.
    m_lock.release();
    m_path = destination;
    // Syncs the destination's parent folder so that the rename reaches the disk. A failure here is
    // returned although the folder has already moved.
    return syncFolder(fileSystemPath(QFileInfo(destination).absolutePath()));
}

} // namespace Ferrowind
