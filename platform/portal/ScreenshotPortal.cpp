/*
 * Asks the desktop's Screenshot portal for a picture without a dialog and reads the PNG file whose
 * URI the portal answers with. take checks the bus, notes when the request was made, calls the
 * portal and passes the URI to readHandedOver. readHandedOver opens the file first and then checks
 * it through that same descriptor: it must be a regular file owned by the effective user, its real
 * path must lie under an accepted folder, and it must be no larger than maximumFileBytes. The
 * bytes are read whole and decoded strictly as PNG; only after a successful decode is the
 * desktop's copy removed, and only when it was written since the request and is still the same
 * file.
 */
#include "ScreenshotPortal.h"
#include "PortalLogging.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ferrowind {

namespace {

// Passed to every Screenshot call made through PortalRequest::call.
const QString screenshotRequest = QStringLiteral("screenshot");
/// A file's time may run a little behind ours (another clock, coarse file times).
constexpr std::chrono::seconds clockSlack{2};

/// A file descriptor, closed on leaving.
class OpenFile {
public:
    // Takes ownership of fd. A negative value, as open returns on failure, is kept but never
    // closed, so fd() can be tested after construction.
    explicit OpenFile(int fd) : m_fd(fd) {}
    ~OpenFile() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    // Not copyable, so the descriptor is closed exactly once.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Builds a failed refusal that names the path and the reason; used for every read failure once the
// URI has become a path.
PortalError unreadable(const QString& path, const QString& why) {
    return {PortalRefusal::failed,
            QStringLiteral("Ferrowind could not read the desktop’s screenshot “%1”: %2")
                .arg(path, why)
                .toStdString()};
}

/// Where the open file really is, whatever links its name went through.
QString realPathOf(int fd) {
    // Reads the /proc/self/fd link, which names the file the descriptor refers to even if the path
    // has changed since open. If the link cannot be read the result is empty, and liesIn rejects
    // it.
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

bool liesIn(const QString& path, const std::vector<QString>& folders) {
    return std::any_of(folders.begin(), folders.end(), [&path](const QString& folder) {
        // Each folder is canonicalised so that it compares with the fully resolved file path. A
        // folder that does not exist canonicalises to empty and is skipped.
        const QString real = QFileInfo(folder).canonicalFilePath();
        // The appended slash keeps a folder from matching a sibling whose name starts the same
        // way: /tmp accepts /tmp/a.png but not /tmpx/a.png.
        return !real.isEmpty() && path.startsWith(real.endsWith('/') ? real : real + '/');
    });
}

// Fills a buffer sized from fstat up front. A read interrupted by a signal is retried. End of file
// before size bytes fails, so a file truncated after fstat gives no partial picture. A size of
// zero returns an empty array, which decodePNG then refuses.
Expected<QByteArray, PortalError> readWhole(int fd, int64_t size, const QString& path) {
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return unexpected(unreadable(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (got == 0) {
            return unexpected(unreadable(path, QStringLiteral("it ended early.")));
        }
        done += got;
    }
    return bytes;
}

Expected<QImage, PortalError> decodePNG(const QByteArray& bytes, const QString& path) {
    // Only bytes that start with the eight-byte PNG signature reach the decoder.
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature)) {
        return unexpected(unreadable(path, QStringLiteral("it is not a PNG image.")));
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    // With format detection off, the reader decodes the bytes as PNG only and never as another
    // format Qt might recognise.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) {
        return unexpected(unreadable(path, reader.errorString()));
    }
    return image;
}

/// Removes the desktop's copy made for this request, and nothing that merely took its name since.
void removeHandedOver(const QString& path, const struct stat& read,
                      std::chrono::system_clock::time_point requested) {
    // Only whole seconds of the modification time count, and clockSlack makes up for that.
    // Requested at 10.5 s and written at 9 s gives 11 s, which is not before the request, so the
    // file is removed. Written at 8 s gives 10 s, and the file is kept.
    const auto written = std::chrono::system_clock::time_point(std::chrono::seconds(read.st_mtim.tv_sec));
    struct stat now {};
    const QByteArray name = QFile::encodeName(path);
    // lstat looks at the name itself without following links. The file is unlinked only if the
    // name still refers to the device and inode that were read. Any failure here keeps the file.
    if (written + clockSlack < requested || lstat(name.constData(), &now) != 0 || now.st_dev != read.st_dev ||
        now.st_ino != read.st_ino) {
        return;
    }
    // A failed removal is only logged; the decoded picture is still returned.
    if (unlink(name.constData()) != 0) {
        qCWarning(lcPortal) << "could not remove the desktop's screenshot:" << std::strerror(errno);
    }
}

} // namespace

std::vector<QString> ScreenshotPortal::defaultHandOverFolders() {
    // An empty location from Qt is harmless here, because liesIn skips folders that do not
    // canonicalise.
    std::vector<QString> folders{QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                 QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                                 QDir::tempPath()};
    if (const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        !runtime.isEmpty()) {
        folders.push_back(runtime);
    }
    return folders;
}

bool ScreenshotPortal::isOffered(const QDBusConnection& bus) {
    // The portal counts as offered when its version property can be read.
    return PortalRequest::property(bus, interface, "version").has_value();
}

Expected<QImage, PortalError> ScreenshotPortal::take(const Settings& settings,
                                                     PortalCancellation& cancellation) {
    // Reported as unavailable rather than failed, because there is nobody to ask.
    if (!settings.bus.isConnected()) {
        return unexpected(
            PortalError{PortalRefusal::unavailable, "There is no session bus to reach the desktop."});
    }
    // Taken before the call, so a file the desktop writes while the call is pending still counts
    // as written for this request.
    const auto requested = std::chrono::system_clock::now();
    const auto answer =
        PortalRequest::call(settings.bus, interface, "Screenshot", {QString()},
                            {{"interactive", false}, {"modal", false}}, screenshotRequest, cancellation);
    if (!answer) {
        return unexpected(answer.error());
    }
    const QString uri = answer->value("uri").toString();
    // An answer that succeeds but carries no uri is still a failure.
    if (uri.isEmpty()) {
        return unexpected(PortalError{PortalRefusal::failed, "The desktop answered without a screenshot."});
    }
    return readHandedOver(uri, settings.handOverFolders, requested);
}

Expected<QImage, PortalError>
ScreenshotPortal::readHandedOver(const QString& uri, const std::vector<QString>& folders,
                                 std::chrono::system_clock::time_point requested) {
    // StrictMode refuses malformed URIs. Only file URIs with no host, or with localhost, give a
    // path; any other URI leaves path empty, and the absolute-path check refuses it.
    const QUrl url(uri, QUrl::StrictMode);
    const bool onThisComputer =
        url.isValid() && url.isLocalFile() && (url.host().isEmpty() || url.host() == "localhost");
    const QString path = onThisComputer ? url.toLocalFile() : QString();
    if (!QDir::isAbsolutePath(path)) {
        qCWarning(lcPortal) << "the desktop handed a screenshot over as a URI that is no local file";
        return unexpected(PortalError{
            PortalRefusal::failed,
            QStringLiteral(
                "The desktop handed over its screenshot as “%1”, which is not a file on this computer.")
                .arg(uri)
                .toStdString()});
    }
    // Opened before it is checked, so that the checks hold for the file that is read.
    const OpenFile file(
        open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    // O_NOFOLLOW makes the open fail when the last component is a symbolic link. O_NONBLOCK keeps
    // the open from waiting on a FIFO, which the S_ISREG check then refuses. On failure, the errno
    // from open is reported.
    if (file.fd() < 0) {
        return unexpected(unreadable(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat status {};
    // fstat on the open descriptor checks the very file that will be read.
    if (fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
        return unexpected(unreadable(path, QStringLiteral("it is not a file of your own.")));
    }
    // Checked on the descriptor's resolved path, so a name reached through a linked directory must
    // still resolve into an accepted folder.
    if (!liesIn(realPathOf(file.fd()), folders)) {
        qCWarning(lcPortal) << "the desktop handed a screenshot over outside the folders it is accepted from";
        return unexpected(PortalError{
            PortalRefusal::failed,
            QStringLiteral("The desktop handed over its screenshot in “%1”, outside the folders Ferrowind "
                           "accepts it from.")
                .arg(path)
                .toStdString()});
    }
    // Checked before readWhole allocates st_size bytes.
    if (status.st_size > maximumFileBytes) {
        return unexpected(unreadable(path, QStringLiteral("it is larger than 1 GiB.")));
    }
    const auto bytes = readWhole(file.fd(), status.st_size, path);
    if (!bytes) {
        return unexpected(bytes.error());
    }
    auto image = decodePNG(*bytes, path);
    if (image) {
        // Removed only after a successful decode; a file that cannot be read or decoded is left in
        // place.
        removeHandedOver(path, status, requested);
    }
    return image;
}

} // namespace Ferrowind
