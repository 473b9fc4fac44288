#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Ferrowind {

namespace {

// Hidden, so that a file manager showing the folder never offers the unfinished file; short, so that a
// final name as long as the file system allows still leaves room for it.
std::string temporaryTemplate(const std::filesystem::path& path) {
    return (path.parent_path() / ".Ferrowind-XXXXXX").string();
}

/// The process's file-creation mask, read without changing it: setting and restoring it with umask() would
/// race with files other threads create meanwhile.
mode_t fileCreationMask() {
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Umask:", 0) == 0) {
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            }
        }
        return static_cast<mode_t>(022);
    }();
    return mask;
}

} // namespace

Expected<AtomicFile, FileError> AtomicFile::create(const std::filesystem::path& path) {
    if (path.filename().empty()) {
        return unexpected(FileError{path.string(), "The path names no file."});
    }
    std::string name = temporaryTemplate(path);
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int descriptor = mkostemp(buffer.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return unexpected(FileError::fromErrno(path.string(), errno));
    }
    // mkstemp makes the file 0600; a saved file gets the usual permissions under the user's umask.
    ::fchmod(descriptor, 0666 & ~fileCreationMask());
    return AtomicFile(path, std::filesystem::path(buffer.data()), descriptor);
}

AtomicFile::AtomicFile(std::filesystem::path path, std::filesystem::path temporaryPath, int descriptor)
    : m_path(std::move(path)), m_temporaryPath(std::move(temporaryPath)), m_descriptor(descriptor) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_temporaryPath(std::move(other.m_temporaryPath)),
      m_descriptor(std::exchange(other.m_descriptor, -1)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        discard();
        m_path = std::move(other.m_path);
        m_temporaryPath = std::move(other.m_temporaryPath);
        m_descriptor = std::exchange(other.m_descriptor, -1);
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
