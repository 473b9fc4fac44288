#pragma once

#include <common/Expected.h>
#include <common/FileError.h>
#include <common/WriterLock.h>

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

namespace Ferrowind {

/// A file that appears under its final name only once it is complete.
///
/// The data goes into a hidden temporary file in the destination folder; `commit()` flushes it to the disk
/// and renames it over the final name, so a full disk, a crash or a failed write never leaves a short file
/// there, and an existing file is replaced only by a complete one. Every write is checked, so no error is
/// found late and lost. Without a commit the temporary file is removed; the writer holds its `WriterLock`
/// meanwhile, so that what a killed program left is removed by the next file made in the same folder.
class AtomicFile {
public:
    /// What a commit does to a file already under the final name.
    enum class Existing { replace, keep };

    static Expected<AtomicFile, FileError> create(const std::filesystem::path& path);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    Expected<void, FileError> write(std::span<const std::byte> data);
    Expected<void, FileError> write(std::string_view data);
    /// Makes the file durable under its final name. With `Existing::keep` a file already there is an
    /// error (EEXIST) and stays as it was. The object is spent afterwards, whatever the outcome.
    Expected<void, FileError> commit(Existing existing = Existing::replace);

    const std::filesystem::path& path() const { return m_path; }
    /// Where the data is until the commit: for reading back what was written before it is put in place.
    const std::filesystem::path& temporaryPath() const { return m_temporaryPath; }

private:
    AtomicFile(std::filesystem::path path, std::filesystem::path temporaryPath, int descriptor,
               WriterLock lock);
    void discard();

    std::filesystem::path m_path;
    std::filesystem::path m_temporaryPath;
    int m_descriptor = -1;
    WriterLock m_lock;
};

/// Writes `data` to `path` through an `AtomicFile`.
Expected<void, FileError> writeFileAtomically(const std::filesystem::path& path,
                                              std::span<const std::byte> data);

/// Flushes a folder's entries (a rename into it, say) to the disk.
Expected<void, FileError> syncFolder(const std::filesystem::path& folder);

} // namespace Ferrowind
