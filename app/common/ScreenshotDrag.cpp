/*
 * Drags a screenshot whose mime data makes its PNG bytes and its temporary PNG file only when a
 * drop target asks for them. retrieveData serves image/png from the cached encoding. It serves
 * text/uri-list from file(), which encodes first if needed and writes into a fresh private folder
 * from the DragFolders singleton. That singleton deletes the previous drag's folder whenever it
 * makes a new one, and the last one when the application ends.
 */
#include "ScreenshotDrag.h"

#include <common/AtomicFile.h>
#include <output/ScreenshotExport.h>

#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QLoggingCategory>
#include <QPixmap>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <sys/stat.h>

namespace Ferrowind {

Q_LOGGING_CATEGORY(lcDrag, "ferrowind.drag")

namespace {

const QString uriList = QStringLiteral("text/uri-list");
const QString pngType = QStringLiteral("image/png");

/// The folder of the latest drag: removed when the next drag writes its file, and at the end of the program.
class DragFolders {
public:
    static DragFolders& instance() {
        static DragFolders folders;
        return folders;
    }
    /// A new private folder for a drag's file, after the previous one was removed.
    QString replace() {
        // Only one drag file exists at a time, so a receiver still holding the previous drag's
        // path finds it gone once a later drag writes its file.
        removeCurrent();
        const QString folder = QDir(QDir::tempPath())
                                   .filePath(QStringLiteral("Ferrowind-Drag-") +
                                             QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        // Mode 0700 leaves the folder readable by its owner alone; on failure the previous folder
        // is already removed and m_current stays empty.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
            qCWarning(lcDrag) << "cannot make a folder for a dragged screenshot:" << std::strerror(errno);
            return {};
        }
        m_current = folder;
        return folder;
    }
    void removeCurrent() {
        if (!m_current.isEmpty()) {
            QDir(m_current).removeRecursively();
            m_current.clear();
        }
    }

private:
    DragFolders() {
        // Registered on first use, so the current folder is removed when the QCoreApplication is
        // destroyed.
        qAddPostRoutine([] { DragFolders::instance().removeCurrent(); });
    }
    QString m_current;
};

} // namespace

QStringList ScreenshotMimeData::formats() const {
    return {uriList, pngType};
}

bool ScreenshotMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == uriList || mimeType == pngType;
}

const QByteArray& ScreenshotMimeData::png() const {
    // m_png is the cache; after a failed encoding it stays empty, so the next request tries to
    // encode again.
    if (m_png.isEmpty()) {
        auto data = pngData(m_image);
        if (data) {
            m_png = std::move(*data);
        } else {
            qCWarning(lcDrag).noquote()
                << "cannot encode a dragged screenshot:" << data.error().message().c_str();
        }
    }
    return m_png;
}

const QString& ScreenshotMimeData::file() const {
    // Once written, the path is reused for later requests of the same drag; without PNG data no
    // file is attempted.
    if (!m_filePath.isEmpty() || png().isEmpty()) {
        return m_filePath;
    }
    const QString folder = DragFolders::instance().replace();
    if (folder.isEmpty()) {
        return m_filePath;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("Screenshot.png"));
    const auto written = writeFileAtomically(
        path.toStdString(), std::as_bytes(std::span(m_png.constData(), size_t(m_png.size()))));
    if (!written) {
        qCWarning(lcDrag).noquote() << "cannot write a dragged screenshot:"
                                    << written.error().description().c_str();
        return m_filePath;
    }
    m_filePath = path;
    return m_filePath;
}

QVariant ScreenshotMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType == pngType) {
        return png();
    }
    if (mimeType != uriList || file().isEmpty()) {
        return {};
    }
    const QUrl url = QUrl::fromLocalFile(m_filePath);
    if (type.id() == QMetaType::QByteArray) {
        // Byte requests get the raw list form, the encoded URL ending in CRLF; other requests get
        // a list holding the QUrl.
        return url.toEncoded() + "\r\n";
    }
    return QVariantList{url};
}

void dragScreenshot(QWidget* source, const QImage& image) {
    if (image.isNull()) {
        return;
    }
    auto* drag = new QDrag(source);
    drag->setMimeData(new ScreenshotMimeData(image));
    // A picture of at most 144 points a side under the pointer.
    const qreal ratio = source->devicePixelRatioF();
    // Example: a 1440×900 image at ratio 2 gives scale 288/1440 = 0.2, a 288×180 pixmap shown at
    // 144×90 points; scale is capped at 1, so smaller images are never enlarged.
    const qreal scale = std::min(144.0 * ratio / std::max(image.width(), image.height()), 1.0);
    QPixmap picture = QPixmap::fromImage(image.scaled(std::max(1, qRound(image.width() * scale)),
                                                      std::max(1, qRound(image.height() * scale)),
                                                      Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture.setDevicePixelRatio(ratio);
    drag->setPixmap(picture);
    // Centres the picture under the pointer in points: 288/2/2 = 72 and 180/2/2 = 45 in the
    // example above.
    drag->setHotSpot(QPoint(qRound(picture.width() / ratio / 2), qRound(picture.height() / ratio / 2)));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace Ferrowind
