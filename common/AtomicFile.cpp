#include "AtomicFile.h"

#include <common/FileCreationMask.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Ferrowind {

namespace {

// Hidden, so that a file manager showing the folder never offers the unfinished file; short, so that a
// final name as long as the file system allows still leaves room for it.
constexpr std::string_view temporaryPrefix = ".Ferrowind-";
constexpr std::string_view temporarySuffix = ".partial";
constexpr size_t temporaryRandomLength = 6; // what mkstemp fills in

bool isTemporaryName(std::string_view name) {
    if (name.size() != temporaryPrefix.size() + temporaryRandomLength + temporarySuffix.size() ||
        !name.starts_with(temporaryPrefix) || !name.ends_with(temporarySuffix)) {
        return false;
    }
    const std::string_view random = name.substr(temporaryPrefix.size(), temporaryRandomLength);
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

/// Makes a new temporary file in `folder`: its descriptor and path, or -1 with errno set.
std::pair<int, std::filesystem::path> newTemporaryFile(const std::filesystem::path& folder) {
    std::string name = (folder / temporaryPrefix).string();
    name.append(temporaryRandomLength, 'X');
    name.append(temporarySuffix);
    const int descriptor = ::mkostemps(name.data(), static_cast<int>(temporarySuffix.size()), O_CLOEXEC);
    return {descriptor, std::filesystem::path(name)};
}

} // namespace

Expected<AtomicFile, FileError> AtomicFile::create(const std::filesystem::path& path) {
    if (path.filename().empty()) {
        return unexpected(FileError{path.string(), "The path names no file."});
    }
    // What a program killed in the middle of writing here left behind goes first.
    const std::filesystem::path folder = folderOf(path);
    removeStaleTemporaries(folder, TemporaryKind::file, isTemporaryName);
    // Another program's sweep can take the file between its creation and its lock; then a new name is tried.
    constexpr int attempts = 3;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        auto [descriptor, temporaryPath] = newTemporaryFile(folder);
        if (descriptor < 0) {
            return unexpected(FileError::fromErrno(path.string(), errno));
        }
        bool gone = false;
        auto lock = WriterLock::take(temporaryPath, TemporaryKind::file, &gone);
        if (lock && lock->marks(descriptor)) {
            // mkstemp makes the file 0600; a saved file gets the usual permissions under the user's umask.
            ::fchmod(descriptor, 0666 & ~fileCreationMask());
            return AtomicFile(path, std::move(temporaryPath), descriptor, std::move(*lock));
        }
        ::close(descriptor);
        if (!lock && !gone) {
            ::unlink(temporaryPath.c_str());
            return unexpected(lock.error());
        }
    }
    return unexpected(FileError{path.string(), "Its temporary files were removed while being made."});
}

AtomicFile::AtomicFile(std::filesystem::path path, std::filesystem::path temporaryPath, int descriptor,
                       WriterLock lock)
    : m_path(std::move(path)), m_temporaryPath(std::move(temporaryPath)), m_descriptor(descriptor),
      m_lock(std::move(lock)) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_temporaryPath(std::move(other.m_temporaryPath)),
      m_descriptor(std::exchange(other.m_descriptor, -1)), m_lock(std::move(other.m_lock)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        discard();
        m_path = std::move(other.m_path);
        m_temporaryPath = std::move(other.m_temporaryPath);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_lock = std::move(other.m_lock);
    }
    return *this;
}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::discard() {
    if (m_descriptor < 0) {
        return;
    }
    ::close(m_descriptor);
    ::unlink(m_temporaryPath.c_str());
    m_lock.release();
    m_descriptor = -1;
}

Expected<void, FileError> AtomicFile::write(std::span<const std::byte> data) {
    if (m_descriptor < 0) {
        return unexpected(FileError{m_path.string(), "The file was already closed."});
    }
    const std::byte* next = data.data();
    size_t remaining = data.size();
    while (remaining > 0) {
        const ssize_t written = ::write(m_descriptor, next, remaining);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            discard();
            return unexpected(FileError::fromErrno(m_path.string(), error));
        }
        next += written;
        remaining -= static_cast<size_t>(written);
    }
    return {};
}

Expected<void, FileError> AtomicFile::write(std::string_view data) {
    return write(std::as_bytes(std::span(data.data(), data.size())));
}

Expected<void, FileError> AtomicFile::commit(Existing existing) {
    if (m_descriptor < 0) {
        return unexpected(FileError{m_path.string(), "The file was already closed."});
    }
    // A full disk may surface only here, when delayed allocation meets the disk: check both.
    if (::fsync(m_descriptor) != 0) {
        const int error = errno;
        discard();
        return unexpected(FileError::fromErrno(m_path.string(), error));
    }
    // Locked until renamed, so that no sweep takes the finished file from under its temporary name.
    WriterLock lock = std::move(m_lock);
    const int descriptor = std::exchange(m_descriptor, -1);
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(m_temporaryPath.c_str());
        return unexpected(FileError::fromErrno(m_path.string(), error));
    }
    const unsigned flags = existing == Existing::keep ? RENAME_NOREPLACE : 0;
    if (::renameat2(AT_FDCWD, m_temporaryPath.c_str(), AT_FDCWD, m_path.c_str(), flags) != 0) {
        const int error = errno;
        ::unlink(m_temporaryPath.c_str());
        return unexpected(FileError::fromErrno(m_path.string(), error));
    }
    lock.release();
    return syncFolder(m_path.parent_path());
}

Expected<void, FileError> writeFileAtomically(const std::filesystem::path& path,
                                              std::span<const std::byte> data) {
    auto file = AtomicFile::create(path);
    if (!file) {
        return unexpected(file.error());
    }
    if (auto written = file->write(data); !written) {
        return written;
    }
    return file->commit();
}

Expected<void, FileError> syncFolder(const std::filesystem::path& folder) {
    const std::filesystem::path target = folder.empty() ? std::filesystem::path(".") : folder;
    const int descriptor = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return unexpected(FileError::fromErrno(target.string(), errno));
    }
    // Some file systems cannot sync a folder (EINVAL): the rename itself has then happened all the same.
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(descriptor);
    if (!synced) {
        return unexpected(FileError::fromErrno(target.string(), error));
    }
    return {};
}

} // namespace Ferrowind
