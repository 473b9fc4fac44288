#include "StagingFolder.h"
#include "OutputLogging.h"

#include <common/AtomicFile.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Ferrowind {

namespace {

QString newName() {
    return QStringLiteral(".Ferrowind-%1.partial")
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

bool isStagingName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.Ferrowind-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.partial$"));
    return pattern.match(name).hasMatch();
}

/// Opens the folder at `path` and takes its lock: the open folder, or -1 with errno set (EWOULDBLOCK when
/// a running program holds it).
int lockedFolder(const QByteArray& path) {
    const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return -1;
    }
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(folder);
        errno = error;
        return -1;
    }
    return folder;
}

/// Whether the locked folder is still the one named `path`: a sweep removes a folder only while it holds
/// its lock, so one that is still there once we hold the lock stays ours.
bool stillNamed(int folder, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(folder, &opened) == 0 && opened.st_nlink > 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

Expected<StagingFolder, FileError> StagingFolder::create(const QString& parent) {
    // Another program's sweep can take a folder between its creation and its lock; then a new name is tried.
    constexpr int attempts = 3;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString path = QDir(parent).filePath(newName());
        const QByteArray encoded = QFile::encodeName(path);
        if (::mkdir(encoded.constData(), 0700) != 0) {
            return unexpected(FileError::fromErrno(parent.toStdString(), errno));
        }
        const int lock = lockedFolder(encoded);
        if (lock >= 0 && stillNamed(lock, encoded)) {
            return StagingFolder(path, lock);
        }
        const int error = errno;
        if (lock >= 0) {
            ::close(lock);
        } else if (error != ENOENT && error != EWOULDBLOCK) {
            ::rmdir(encoded.constData());
            return unexpected(FileError::fromErrno(path.toStdString(), error));
        }
    }
    return unexpected(FileError{parent.toStdString(), "Its staging folders were removed while being made."});
}

int StagingFolder::removeStale(const QString& parent) {
    const QDir folder(parent);
    int removed = 0;
    const QStringList names = folder.entryList({QStringLiteral(".Ferrowind-*.partial")},
                                               QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat status {};
        if (!isStagingName(name) || ::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != ::getuid()) {
            continue;
        }
        const int lock = lockedFolder(path);
        if (lock < 0) {
            continue; // a running program writes into it
        }
        // Removed while locked, so that the program that made it cannot take it meanwhile.
        if (stillNamed(lock, path) && QDir(folder.filePath(name)).removeRecursively()) {
            ++removed;
        }
        ::close(lock);
    }
    if (removed > 0) {
        qCInfo(lcOutput) << "removed" << removed << "staging folders left in" << parent
                         << "by programs that ended while writing";
    }
    return removed;
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_lock(std::exchange(other.m_lock, -1)) {}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept {
    if (this != &other) {
        discard();
        m_path = std::exchange(other.m_path, {});
        m_lock = std::exchange(other.m_lock, -1);
    }
    return *this;
}

StagingFolder::~StagingFolder() {
    discard();
}

void StagingFolder::discard() {
    if (m_lock < 0) {
        return;
    }
    QDir(m_path).removeRecursively(); // errors are ignored: a later write's sweep removes what is left
    ::close(std::exchange(m_lock, -1));
}

Expected<void, FileError> StagingFolder::moveTo(const QString& destination) {
    if (::renameat2(AT_FDCWD, QFile::encodeName(m_path).constData(), AT_FDCWD,
                    QFile::encodeName(destination).constData(), RENAME_NOREPLACE) != 0) {
        return unexpected(FileError::fromErrno(destination.toStdString(), errno));
    }
    ::close(std::exchange(m_lock, -1));
    m_path = destination;
    return syncFolder(QFile::encodeName(QFileInfo(destination).absolutePath()).toStdString());
}

} // namespace Ferrowind
