#include "CapturePartDirectory.h"

#include <common/AtomicFile.h>
#include <common/FileError.h>

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <sys/stat.h>

namespace Ferrowind {

namespace {

QString upperCaseUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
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
    return std::shared_ptr<CapturePartDirectory>(new CapturePartDirectory(path));
}

CapturePartDirectory::~CapturePartDirectory() {
    QDir(m_path).removeRecursively(); // errors are ignored: nothing can be done about them here
}

QString CapturePartDirectory::newFilePath() const {
    return QDir(m_path).filePath(upperCaseUuid() + QStringLiteral(".png"));
}

Expected<CapturedPart, CaptureError> CapturePartDirectory::store(const QImage& image) const {
    const QString path = newFilePath();
    const auto written = CapturedPart::writePNG(image, path);
    if (!written) {
        return unexpected(written.error());
    }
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
    if (!source.copy(path)) {
        return unexpected(CaptureError::platform(
            FileError{sourcePath.toStdString(), source.errorString().toStdString()}.description()));
    }
    return CapturedPart{CapturedPart::File{shared_from_this(), path}};
}

} // namespace Ferrowind
