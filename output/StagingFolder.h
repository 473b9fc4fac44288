#pragma once

#include <common/Expected.h>
#include <common/FileError.h>
#include <common/WriterLock.h>

#include <QString>

namespace Ferrowind {

/// A hidden folder (".Ferrowind-<UUID>.partial") in which files are written before the whole folder moves
/// into place under its final name, so that nobody sees it half written.
///
/// The writer holds the folder's `WriterLock` until the folder is in place, so a staging folder whose lock
/// can be taken was left by a program killed while writing, and the next write into the same folder
/// removes it.
class StagingFolder {
public:
    /// Creates the folder inside `parent` (which must exist) and takes its lock.
    static Expected<StagingFolder, FileError> create(const QString& parent);

    /// Removes the staging folders in `parent` that no running program writes into; returns how many.
    static int removeStale(const QString& parent);

    StagingFolder(StagingFolder&& other) noexcept = default;
    StagingFolder& operator=(StagingFolder&& other) = delete;
    /// Removes the folder with everything in it unless it was moved into place.
    ~StagingFolder();

    const QString& path() const { return m_path; }

    /// Renames the folder to `destination`, never replacing anything there, not even an empty folder, with
    /// the permissions of a new folder under the user's umask, and flushes the rename to the disk.
    /// Afterwards the folder is the caller's.
    Expected<void, FileError> moveTo(const QString& destination);

private:
    StagingFolder(QString path, WriterLock lock) : m_path(std::move(path)), m_lock(std::move(lock)) {}

    QString m_path;
    /// Held while the folder is being written; released once it is in place.
    WriterLock m_lock;
};

} // namespace Ferrowind
