#include "WriterLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Ferrowind {

namespace {

bool sameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// Opens the entry at `path` as what it should be: the open entry, or -1 with errno set. Non-blocking, so
/// that a FIFO put under the name cannot hold a sweep up; a file is opened for writing because some network
/// file systems lock only those.
int openedEntry(const std::filesystem::path& path, TemporaryKind kind) {
    const int access = kind == TemporaryKind::folder ? O_RDONLY | O_DIRECTORY : O_RDWR;
    return ::open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

/// Opens the entry at `path` and takes its lock: the open entry, or -1 with errno set (EWOULDBLOCK when a
/// running program holds it).
int lockedEntry(const std::filesystem::path& path, TemporaryKind kind) {
    const int entry = openedEntry(path, kind);
    if (entry < 0) {
        return -1;
    }
    if (::flock(entry, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(entry);
        errno = error;
        return -1;
    }
    return entry;
}

/// Whether the locked entry is still the one named `path` (ENOENT in errno when not).
bool stillNamed(int entry, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    if (::fstat(entry, &opened) != 0 || opened.st_nlink == 0 || ::lstat(path.c_str(), &named) != 0 ||
        !sameEntry(opened, named)) {
        errno = ENOENT;
        return false;
    }
    return true;
}

bool isKind(const struct stat& status, TemporaryKind kind) {
    return kind == TemporaryKind::folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
}

/// Removes the entry at `path` if it is a temporary of `kind` of this user's that nobody holds.
bool removedIfStale(const std::filesystem::path& path, TemporaryKind kind) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !isKind(named, kind) || named.st_uid != ::getuid()) {
        return false;
    }
    const int entry = lockedEntry(path, kind);
    if (entry < 0) {
        return false; // EWOULDBLOCK: a running program writes it
    }
    // Removed while locked, so that the program that made it cannot take it meanwhile.
    std::error_code error;
    const bool removed = stillNamed(entry, path) && std::filesystem::remove_all(path, error) > 0 && !error;
    ::close(entry);
    return removed;
}

} // namespace

Expected<WriterLock, FileError> WriterLock::take(const std::filesystem::path& path, TemporaryKind kind,
                                                 bool* gone) {
    const int entry = openedEntry(path, kind);
    if (entry < 0) {
        const int error = errno;
        if (gone != nullptr) {
            *gone = error == ENOENT;
        }
        return unexpected(FileError::fromErrno(path.string(), error));
    }
    // Any failure but EWOULDBLOCK means that the file system keeps no locks (ENOLCK on some network mounts):
    // no sweep can take one there either, so the entry is written unmarked.
    const bool heldByASweep = ::flock(entry, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!heldByASweep && stillNamed(entry, path)) {
        return WriterLock(entry);
    }
    ::close(entry);
    if (gone != nullptr) {
        *gone = true;
    }
    return unexpected(FileError{path.string(), "It was removed by a program clearing what others left."});
}

WriterLock::WriterLock(WriterLock&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}

WriterLock& WriterLock::operator=(WriterLock&& other) noexcept {
    if (this != &other) {
        release();
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

WriterLock::~WriterLock() {
    release();
}

bool WriterLock::marks(int descriptor) const {
    struct stat locked {};
    struct stat other {};
    return m_descriptor >= 0 && ::fstat(m_descriptor, &locked) == 0 && ::fstat(descriptor, &other) == 0 &&
           sameEntry(locked, other);
}

void WriterLock::release() {
    if (m_descriptor >= 0) {
        ::close(std::exchange(m_descriptor, -1));
    }
}

int removeStaleTemporaries(const std::filesystem::path& folder, TemporaryKind kind,
                           bool (*isTemporaryName)(std::string_view name)) {
    // Listed first and removed afterwards: a folder changed while it is read may list entries twice or not.
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error)) {
        if (isTemporaryName(entries->path().filename().native())) {
            candidates.push_back(entries->path());
        }
    }
    int removed = 0;
    for (const std::filesystem::path& path : candidates) {
        if (removedIfStale(path, kind)) {
            ++removed;
        }
    }
    return removed;
}

} // namespace Ferrowind
