#pragma once

#include <common/Expected.h>
#include <common/FileError.h>

#include <filesystem>
#include <string_view>

namespace Ferrowind {

/// What a sweep removes: regular files or folders.
enum class TemporaryKind { file, folder };

/// Marks a temporary file or folder as being written by a running program: an exclusive flock on the entry
/// itself, held for as long as the object lives.
///
/// The kernel drops the lock however the program ends, so a temporary entry whose lock can be taken was left
/// by a program killed while writing, and `removeStaleTemporaries` removes it. Unlike a recorded process id,
/// the lock cannot be mistaken for that of a later process that gets the same id. A sweep removes an entry
/// only while it holds its lock, so an entry still under its name once its writer holds the lock stays the
/// writer's.
class WriterLock {
public:
    /// Takes the lock of the entry of `kind` just made at `path`. On an error, `gone` says whether another
    /// program's sweep took the entry between its creation and its lock: the writer then makes one under a
    /// new name.
    static Expected<WriterLock, FileError> take(const std::filesystem::path& path, TemporaryKind kind,
                                                bool* gone = nullptr);

    WriterLock(WriterLock&& other) noexcept;
    WriterLock& operator=(WriterLock&& other) noexcept;
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    ~WriterLock();

    bool isHeld() const { return m_descriptor >= 0; }
    /// Whether the open `descriptor` is the very entry this lock marks.
    bool marks(int descriptor) const;
    /// Lets a sweep take the entry from now on (once it is under its final name, say).
    void release();

private:
    explicit WriterLock(int descriptor) : m_descriptor(descriptor) {}

    /// The entry opened read-only; its flock is the mark.
    int m_descriptor = -1;
};

/// Removes the temporary entries of `kind` directly in `folder` whose names `isTemporaryName` accepts, that
/// are this user's and that no running program holds the `WriterLock` of; returns how many.
int removeStaleTemporaries(const std::filesystem::path& folder, TemporaryKind kind,
                           bool (*isTemporaryName)(std::string_view name));

} // namespace Ferrowind
