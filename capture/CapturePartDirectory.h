#pragma once

#include <capture/CaptureError.h>
#include <capture/CapturedPart.h>
#include <common/Expected.h>

#include <QDir>
#include <QImage>
#include <QString>

#include <cstddef>
#include <memory>
#include <span>

namespace Ferrowind {

/// A private folder ("Ferrowind-" + an upper-case UUID, mode 0700) that holds the PNG files of finished
/// parts. Shared by the parts stored in it; removed with everything in it when the last reference goes.
class CapturePartDirectory : public std::enable_shared_from_this<CapturePartDirectory> {
public:
    /// Creates the folder inside `parent` (which must exist; it is not created).
    static Expected<std::shared_ptr<CapturePartDirectory>, CaptureError>
    create(const QString& parent = QDir::tempPath());
    ~CapturePartDirectory();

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
    explicit CapturePartDirectory(QString path) : m_path(std::move(path)) {}
    QString newFilePath() const;

    QString m_path;
};

} // namespace Ferrowind
