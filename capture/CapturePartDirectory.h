#pragma once

#include <capture/CaptureError.h>
#include <capture/CapturedPart.h>
#include <common/Expected.h>

#include <QDir>
#include <QImage>
#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>
#include <span>

namespace Ferrowind {

/// A private folder ("Ferrowind-" + an upper-case UUID, mode 0700) that holds the PNG files of finished
/// parts. Shared by the parts stored in it; removed with everything in it when the last reference goes.
///
/// The program that made the folder holds an exclusive flock on the folder's ".owner" file for as long as
/// the folder lives. The kernel drops the lock when the program ends however it ends, so a folder whose lock
/// can be taken has no owner left; unlike a recorded process id, the lock cannot be mistaken for that of a
/// later process that happens to get the same id.
class CapturePartDirectory : public std::enable_shared_from_this<CapturePartDirectory> {
public:
    /// Creates the folder inside `parent` (which must exist; it is not created).
    static Expected<std::shared_ptr<CapturePartDirectory>, CaptureError>
    create(const QString& parent = QDir::tempPath());
    ~CapturePartDirectory();

    /// Removes this user's part folders in `parent` that no running program owns, as a program killed in
    /// the middle of a capture leaves them; returns how many were removed. A folder without an owner file
    /// (made by an older version, or caught between its creation and its lock) is removed only once it has
    /// not changed for `unlockedAge`.
    static int removeStale(const QString& parent = QDir::tempPath(),
                           std::chrono::seconds unlockedAge = std::chrono::minutes(10));

    CapturePartDirectory(const CapturePartDirectory&) = delete;
    CapturePartDirectory& operator=(const CapturePartDirectory&) = delete;

    const QString& path() const { return m_path; }

    /// Writes the image as a new PNG file named by a new UUID; returns a file part referring to this folder.
    Expected<CapturedPart, CaptureError> store(const QImage& image) const;
    /// Writes PNG data, checked by the caller, as a new file named by a new UUID, atomically.
    Expected<CapturedPart, CaptureError> storeData(std::span<const std::byte> png) const;
    /// Copies an existing image file into the folder under a new UUID name.
    Expected<CapturedPart, CaptureError> copy(const QString& sourcePath) const;

private:
    CapturePartDirectory(QString path, int ownerLock) : m_path(std::move(path)), m_ownerLock(ownerLock) {}
    QString newFilePath() const;

    QString m_path;
    /// The open ".owner" file whose flock marks the folder as ours.
    int m_ownerLock;
};

} // namespace Ferrowind
