/*
 * Creates, fills and cleans up the private folders that hold finished capture parts as PNG files.
 * create makes the folder and takes a non-blocking exclusive flock on its owner file, then keeps
 * that descriptor until the destructor removes the folder. store, storeData and copy each write a
 * new UUID-named file and return a part holding a shared reference to the directory, so the folder
 * lives as long as any of its parts. removeStale sweeps a parent folder and removes matching
 * folders whose lock can be taken, or that have no owner file and have been unchanged long enough.
 */
#include "CapturePartDirectory.h"

#include "CaptureLogging.h"

#include <common/AtomicFile.h>
#include <common/FileError.h>

#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ferrowind {

namespace {

const QString folderPrefix = QStringLiteral("Ferrowind-");
const char ownerFileName[] = ".owner";

QString upperCaseUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The entry list filters only by prefix; this full match also demands the upper-case UUID form
// that create writes, so other folders that merely start with the prefix are never touched.
bool isPartFolderName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^Ferrowind-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return pattern.match(name).hasMatch();
}

QByteArray ownerFilePath(const QString& folder) {
    return QFile::encodeName(folder) + '/' + ownerFileName;
}

/// Opens the folder's owner file and takes its lock; the open file, or -1 with errno set.
int lockedOwnerFile(const QString& folder, int flags) {
    // O_NOFOLLOW makes the open fail when the owner path is a symbolic link, and O_CLOEXEC keeps
    // the descriptor from being inherited across exec.
    const int file = ::open(ownerFilePath(folder).constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) {
        return -1;
    }
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        // close may overwrite errno, so the flock error is saved and restored; removedIfStale
        // relies on it to tell a held lock from a missing file.
        const int error = errno;
        ::close(file);
        errno = error;
        return -1;
    }
    return file;
}

/// Removes the folder at `path` when it is a real folder of this user's that no running program owns.
bool removedIfStale(const QString& path, std::chrono::seconds unlockedAge) {
    struct stat status {};
    // lstat, not stat: a symbolic link to a folder is not S_ISDIR here, so the sweep never follows
    // one, and folders owned by other users are left alone.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::getuid()) {
        return false;
    }
    const int owner = lockedOwnerFile(path, O_RDONLY);
    if (owner >= 0) {
        // Held until the folder is gone, so that no other program's sweep works on it at the same time.
        QDir(path).removeRecursively();
        ::close(owner);
        return true;
    }
    // ENOENT means there is no owner file at all, for example in a folder caught between its mkdir
    // and its lock.
    if (errno != ENOENT) {
        return false; // EWOULDBLOCK: a running program owns it
    }
    // Example: with the default ten minutes, a lockless folder last modified three minutes ago is
    // kept, while one modified twelve minutes ago is removed.
    const auto unchangedFor =
        std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(status.st_mtime);
    if (unchangedFor < unlockedAge) {
        return false;
    }
    QDir(path).removeRecursively();
    return true;
}

} // namespace

Expected<std::shared_ptr<CapturePartDirectory>, CaptureError>
CapturePartDirectory::create(const QString& parent) {
    const QString path = QDir(parent).filePath(QStringLiteral("Ferrowind-") + upperCaseUuid());
    // mkdir, not mkpath: a missing parent is an error, not something to create.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
        return unexpected(
            CaptureError::platform(FileError::fromErrno(path.toStdString(), errno).description()));
    }
    // O_CREAT | O_EXCL requires a fresh owner file; if creating or locking it fails, the new
    // folder is removed so that the failed attempt leaves nothing behind.
    const int ownerLock = lockedOwnerFile(path, O_RDWR | O_CREAT | O_EXCL);
    if (ownerLock < 0) {
        // The error is built before the removal, so errno still comes from the open or flock call.
        const FileError error = FileError::fromErrno(ownerFilePath(path).toStdString(), errno);
        QDir(path).removeRecursively();
        return unexpected(CaptureError::platform(error.description()));
    }
    // make_shared cannot reach the private constructor, hence the plain new; ownership by a
    // shared_ptr is what lets store, storeData and copy call shared_from_this.
    return std::shared_ptr<CapturePartDirectory>(new CapturePartDirectory(path, ownerLock));
}

CapturePartDirectory::~CapturePartDirectory() {
    // The folder is removed before the lock is released, so another program's sweep cannot take
    // the lock while files remain.
    QDir(m_path).removeRecursively(); // errors are ignored: nothing can be done about them here
    ::close(m_ownerLock);
}

int CapturePartDirectory::removeStale(const QString& parent, std::chrono::seconds unlockedAge) {
    int removed = 0;
    const QDir folder(parent);
    const QStringList names =
        folder.entryList({folderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (isPartFolderName(name) && removedIfStale(folder.filePath(name), unlockedAge)) {
            ++removed;
        }
    }
    if (removed > 0) {
        qCInfo(lcCapture) << "removed" << removed << "part folders left in" << parent
                          << "by programs that ended in the middle of a capture";
    }
    return removed;
}

QString CapturePartDirectory::newFilePath() const {
    // A new UUID for each file, so repeated stores into the same folder never overwrite one
    // another.
    return QDir(m_path).filePath(upperCaseUuid() + QStringLiteral(".png"));
}

Expected<CapturedPart, CaptureError> CapturePartDirectory::store(const QImage& image) const {
    const QString path = newFilePath();
    const auto written = CapturedPart::writePNG(image, path);
    if (!written) {
        return unexpected(written.error());
    }
    // The returned part holds a shared reference, so the folder and this file stay on disk while
    // the part exists.
    return CapturedPart{CapturedPart::File{shared_from_this(), path}};
}

Expected<CapturedPart, CaptureError> CapturePartDirectory::storeData(std::span<const std::byte> png) const {
    const QString path = newFilePath();
    const auto written = writeFileAtomically(QFile::encodeName(path).toStdString(), png);
    if (!written) {
        return unexpected(CaptureError::platform(written.error().description()));
    }
    return CapturedPart{CapturedPart::File{shared_from_this(), path}};
}

Expected<CapturedPart, CaptureError> CapturePartDirectory::copy(const QString& sourcePath) const {
    const QString path = newFilePath();
    QFile source(sourcePath);
    // QFile::copy does not overwrite an existing file; on failure, the error reports the source
    // path with Qt's reason.
    if (!source.copy(path)) {
        return unexpected(CaptureError::platform(
            FileError{sourcePath.toStdString(), source.errorString().toStdString()}.description()));
    }
    return CapturedPart{CapturedPart::File{shared_from_this(), path}};
}

} // namespace Ferrowind
