/*
 * Keeps one capture's recovery copy in a private folder: a subfolder named after the capture's id
 * holding one PNG per part, and a metadata file describing the capture. save creates the folder
 * and reuses the existing originals when the stored metadata names the same id and part count and
 * every part file looks whole; otherwise it writes them afresh. It then writes the metadata
 * atomically and prunes other id-named folders and temporary leftovers. restore reads and checks
 * the metadata, then reads and decodes every part into a new part directory under the part parent.
 * Entries inside the folder are opened relative to a folder descriptor with O_NOFOLLOW, so
 * symbolic links are refused.
 */
#include "RecoveryFolder.h"

#include <capture/CapturePartDirectory.h>
#include <capture/PngCodec.h>
#include <common/AtomicFile.h>

#include <QFile>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Ferrowind {

namespace fs = std::filesystem;

namespace {

/// The prefix of the atomic writer's temporary files; a killed write leaves one behind.
constexpr std::string_view temporaryPrefix = ".Ferrowind-";
// Size of the buffer copyFile reads a part through; each read fills at most this much.
constexpr size_t copyChunkBytes = 1 << 20;
// hasCompleteOriginals reads exactly this many leading bytes of each part and hands them to
// PngCodec::pixelSize.
constexpr size_t pngHeaderBytes = 33;

/// A file descriptor closed when it goes.
class Descriptor {
public:
    // Takes ownership of a raw descriptor; a negative value stands for a failed open and is never
    // closed.
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    int get() const { return m_descriptor; }
    bool isOpen() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};

FileError openFailure(const fs::path& path, int error) {
    // O_NOFOLLOW answers a symbolic link with ELOOP, whose own words would puzzle anyone reading them.
    if (error == ELOOP) {
        return {path.string(), "It is a symbolic link, which the recovery copy never follows."};
    }
    // Any other errno keeps FileError's usual wording, with the path named.
    return FileError::fromErrno(path.string(), error);
}

/// Opens an entry of `folder` without following a symbolic link; `flags` adds O_DIRECTORY for a folder.
Expected<std::unique_ptr<Descriptor>, FileError> openEntry(int folder, const fs::path& path, int flags) {
    // Only the last component of `path` is opened, relative to the folder descriptor. O_NONBLOCK
    // keeps opening a FIFO from waiting for a writer, so the S_ISREG check can refuse it.
    const int descriptor =
        ::openat(folder, path.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags);
    if (descriptor < 0) {
        return unexpected(openFailure(path, errno));
    }
    return std::make_unique<Descriptor>(descriptor);
}

/// Reads a regular file of at most `limit` bytes whole; anything else (a folder, a pipe, a device) is
/// refused before a byte is read.
Expected<QByteArray, FileError> readRegularFile(int folder, const fs::path& path, qint64 limit) {
    auto file = openEntry(folder, path, 0);
    if (!file) {
        return unexpected(file.error());
    }
    // fstat runs on the open descriptor, so the checks apply to the very file that is read, not to
    // whatever the name points to later.
    struct stat status {};
    if (::fstat((*file)->get(), &status) != 0) {
        return unexpected(FileError::fromErrno(path.string(), errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return unexpected(FileError{path.string(), "It is not a regular file."});
    }
    // The limit is checked before allocating, so an oversized file costs no memory.
    if (status.st_size > limit) {
        return unexpected(FileError{path.string(), "The file is too large."});
    }
    // The buffer is sized from st_size. A file that shrinks after the fstat ends in "ended early";
    // one that grows is read only up to that size.
    QByteArray data(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t count = ::read((*file)->get(), data.data() + done, size_t(data.size() - done));
        // A read interrupted by a signal is simply retried.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return unexpected(FileError::fromErrno(path.string(), errno));
        }
        if (count == 0) {
            return unexpected(FileError{path.string(), "The file ended early."});
        }
        done += count;
    }
    return data;
}

// A view of the array's bytes without copying; it is valid only while `data` lives and is
// unchanged.
std::span<const std::byte> bytesOf(const QByteArray& data) {
    return std::as_bytes(std::span(data.constData(), size_t(data.size())));
}

/// Copies a part's file byte for byte, through the atomic writer.
Expected<void, FileError> copyFile(const QString& source, const fs::path& target) {
    // encodeName converts the QString to the file system's encoding for ::open.
    const QByteArray sourceName = QFile::encodeName(source);
    const Descriptor input(::open(sourceName.constData(), O_RDONLY | O_CLOEXEC));
    if (!input.isOpen()) {
        return unexpected(FileError::fromErrno(sourceName.toStdString(), errno));
    }
    // The copy becomes the target only through the commit at the end; each early return skips it.
    auto output = AtomicFile::create(target);
    if (!output) {
        return unexpected(output.error());
    }
    std::vector<std::byte> buffer(copyChunkBytes);
    for (;;) {
        const ssize_t count = ::read(input.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return unexpected(FileError::fromErrno(sourceName.toStdString(), errno));
        }
        if (count == 0) {
            break;
        }
        if (auto written = output->write(std::span(buffer.data(), size_t(count))); !written) {
            return unexpected(written.error());
        }
    }
    return output->commit();
}

// Lets pruneStaleOriginals tell an originals folder from other entries; a name that does not parse
// yields nullopt.
std::optional<QUuid> uuidNamed(const std::string& name) {
    const QUuid id = QUuid::fromString(QString::fromStdString(name));
    return id.isNull() ? std::nullopt : std::optional(id);
}

} // namespace

RecoveryFolder::RecoveryFolder(fs::path path, QString partParent)
    : m_path(std::move(path)), m_partParent(std::move(partParent)) {}

// Upper-case UUID without braces. This is the originals folder's name, and the form uuidNamed
// parses back when pruning.
std::string RecoveryFolder::originalsName(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// Parts are numbered from 1 and padded to four digits: part 7 gives "Part 0007.png", and numbers
// above 9999 simply take more digits.
std::string RecoveryFolder::partFileName(int number) {
    return QString::asprintf("Part %04d.png", number).toStdString();
}

Expected<void, RecoveryError> RecoveryFolder::createFolder() const {
    std::error_code error;
    fs::create_directories(m_path.parent_path(), error);
    if (error) {
        return unexpected(FileError{m_path.parent_path().string(), error.message()});
    }
    // An existing entry is accepted here. The open below fails if it is a symbolic link or not a
    // folder.
    if (::mkdir(m_path.c_str(), 0700) != 0 && errno != EEXIST) {
        return unexpected(FileError::fromErrno(m_path.string(), errno));
    }
    // Opened without following a link, so that the folder written into is this one and private.
    const Descriptor folder(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) {
        return unexpected(openFailure(m_path, errno));
    }
    ::fchmod(folder.get(), 0700);
    return {};
}

// Any failure (no folder, an unreadable file, damaged JSON) reads as no previous copy, which makes
// save write the originals afresh.
std::optional<CaptureRecoveryMetadata> RecoveryFolder::previousMetadata() const {
    const Descriptor folder(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) {
        return std::nullopt;
    }
    const auto json =
        readRegularFile(folder.get(), m_path / metadataFileName, CaptureRecoveryMetadata::largestFileBytes);
    if (!json) {
        return std::nullopt;
    }
    auto metadata = CaptureRecoveryMetadata::fromJson(*json);
    return metadata ? std::optional(std::move(metadata).value()) : std::nullopt;
}

// Checks only that each numbered part is a regular file whose first bytes PngCodec::pixelSize
// accepts; the pixels themselves are not decoded here.
bool RecoveryFolder::hasCompleteOriginals(const CaptureRecoveryMetadata& metadata) const {
    const fs::path originals = m_path / originalsName(metadata.id);
    const Descriptor folder(::open(originals.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) {
        return false;
    }
    for (int number = 1; number <= metadata.partCount; ++number) {
        auto file = openEntry(folder.get(), originals / partFileName(number), 0);
        if (!file) {
            return false;
        }
        struct stat status {};
        std::array<uint8_t, pngHeaderBytes> header{};
        if (::fstat((*file)->get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            ::read((*file)->get(), header.data(), header.size()) != ssize_t(header.size()) ||
            !PngCodec::pixelSize(header)) {
            return false;
        }
    }
    return true;
}

// Replaces whatever is at `originals` with a new private folder holding the parts as "Part
// 0001.png" onward. On any failure the partly written folder is removed, so the originals are
// never half present.
Expected<void, RecoveryError> RecoveryFolder::writeOriginals(const CapturedScreenshot& screenshot,
                                                             const fs::path& originals) const {
    std::error_code error;
    fs::remove_all(originals, error);
    if (error) {
        return unexpected(FileError{originals.string(), error.message()});
    }
    // Unlike createFolder, an existing entry is an error here, since remove_all has just cleared
    // the name.
    if (::mkdir(originals.c_str(), 0700) != 0) {
        return unexpected(FileError::fromErrno(originals.string(), errno));
    }
    for (size_t index = 0; index < screenshot.parts.size(); ++index) {
        const fs::path target = originals / partFileName(int(index) + 1);
        const CapturedPart& part = screenshot.parts[index];
        // Starts as success; only a failed copy or encode below replaces it.
        Expected<void, RecoveryError> written;
        // A part already in a file is copied byte for byte; an in-memory image is encoded as PNG
        // straight to the target.
        if (const auto* file = std::get_if<CapturedPart::File>(&part.value)) {
            if (auto copied = copyFile(file->path, target); !copied) {
                written = unexpected(RecoveryError(copied.error()));
            }
        } else if (auto encoded = PngCodec::write(std::get<CapturedPart::Image>(part.value).image,
                                                  QFile::decodeName(target.c_str()));
                   !encoded) {
            written = unexpected(RecoveryError(CaptureError::platform(encoded.error().description)));
        }
        if (!written) {
            fs::remove_all(originals, error);
            return written;
        }
    }
    // The folder's own entry must be on the disk before Capture.json names it.
    if (auto synced = syncFolder(m_path); !synced) {
        fs::remove_all(originals, error);
        return unexpected(synced.error());
    }
    return {};
}

Expected<void, RecoveryError> RecoveryFolder::save(const CapturedScreenshot& screenshot,
                                                   const CaptureRecoveryMetadata& metadata) {
    if (auto created = createFolder(); !created) {
        return created;
    }
    const std::optional<CaptureRecoveryMetadata> previous = previousMetadata();
    // Reuse requires the stored copy to name the same capture and part count and its parts to look
    // whole; the screenshot passed in is then not written at all.
    const bool originalsKept = previous && previous->id == metadata.id &&
                               previous->partCount == metadata.partCount && hasCompleteOriginals(*previous);
    const fs::path originals = m_path / originalsName(metadata.id);
    if (!originalsKept) {
        if (auto written = writeOriginals(screenshot, originals); !written) {
            return written;
        }
    }
    const QByteArray json = metadata.toJson();
    // The metadata is written after the originals, so it never names a subfolder that is not yet
    // complete.
    if (auto written = writeFileAtomically(m_path / metadataFileName, bytesOf(json)); !written) {
        // Originals written by this save are removed again. Kept originals belong to the previous
        // copy and stay.
        if (!originalsKept) {
            std::error_code ignored;
            fs::remove_all(originals, ignored);
        }
        return unexpected(written.error());
    }
    if (!originalsKept) {
        // Pruning runs only when a new originals folder was written; with reused originals nothing
        // is removed.
        pruneStaleOriginals(metadata.id);
    }
    return {};
}

// Reads every part whole and decodes it, then stores the file's bytes into a fresh part directory
// under m_partParent. The first missing, oversized or undecodable part fails the whole restore as
// a missing image, with the file named.
Expected<CapturedScreenshot, RecoveryError>
RecoveryFolder::readOriginals(int folder, const CaptureRecoveryMetadata& metadata) const {
    const fs::path originalsPath = m_path / originalsName(metadata.id);
    auto originals = openEntry(folder, originalsPath, O_DIRECTORY);
    if (!originals) {
        return unexpected(RecoveryError(CaptureFailure::missingImage(), originals.error().description()));
    }
    auto partFolder = CapturePartDirectory::create(m_partParent);
    if (!partFolder) {
        return unexpected(partFolder.error());
    }
    CapturedScreenshot screenshot;
    for (int number = 1; number <= metadata.partCount; ++number) {
        const fs::path path = originalsPath / partFileName(number);
        // Each part is read through the originals folder's descriptor and refused above
        // largestPartFileBytes.
        const auto data = readRegularFile((*originals)->get(), path, largestPartFileBytes);
        if (!data) {
            return unexpected(RecoveryError(CaptureFailure::missingImage(), data.error().description()));
        }
        // Decoded once here, so that a damaged part is found before anything is shown, not later.
        if (auto decoded = PngCodec::decode(
                std::span(reinterpret_cast<const uint8_t*>(data->constData()), size_t(data->size())));
            !decoded) {
            return unexpected(
                RecoveryError(CaptureFailure::missingImage(),
                              FileError{path.string(), decoded.error().description}.description()));
        }
        // The stored bytes are the file's own, not a re-encoding of the decoded image.
        auto part = (*partFolder)->storeData(bytesOf(*data));
        if (!part) {
            return unexpected(part.error());
        }
        screenshot.parts.push_back(std::move(part).value());
    }
    return screenshot;
}

Expected<std::optional<RestoredCapture>, RecoveryError> RecoveryFolder::restore() {
    const Descriptor folder(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) {
        // No folder means no copy: a success holding nothing, not an error.
        if (errno == ENOENT) {
            return std::optional<RestoredCapture>();
        }
        return unexpected(RecoveryError(openFailure(m_path, errno)));
    }
    const fs::path jsonPath = m_path / metadataFileName;
    struct stat status {};
    // Only a missing metadata file means no copy. Any other fstatat failure falls through to
    // readRegularFile, which reports it. Leftover originals and temporary files are pruned, with
    // no id kept.
    if (::fstatat(folder.get(), metadataFileName, &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        pruneStaleOriginals(std::nullopt);
        return std::optional<RestoredCapture>();
    }
    const auto json = readRegularFile(folder.get(), jsonPath, CaptureRecoveryMetadata::largestFileBytes);
    if (!json) {
        return unexpected(RecoveryError(json.error()));
    }
    auto metadata = CaptureRecoveryMetadata::fromJson(*json);
    if (!metadata) {
        return unexpected(
            RecoveryError(FileError{jsonPath.string(), metadata.error().description().toStdString()}));
    }
    // Refuses zero parts, more than mostParts, and a shown part outside 0 to partCount-1. For
    // example, 3 parts with selectedPart 3 reads "It names 3 parts with part 4 shown.", the part
    // number counted from 1.
    if (metadata->partCount < 1 || metadata->partCount > CaptureRecoveryMetadata::mostParts ||
        metadata->selectedPart < 0 || metadata->selectedPart >= metadata->partCount) {
        return unexpected(
            RecoveryError(CaptureFailure::missingImage(),
                          FileError{jsonPath.string(), QStringLiteral("It names %1 parts with part %2 shown.")
                                                           .arg(metadata->partCount)
                                                           .arg(metadata->selectedPart + 1)
                                                           .toStdString()}
                              .description()));
    }
    auto screenshot = readOriginals(folder.get(), *metadata);
    if (!screenshot) {
        return unexpected(screenshot.error());
    }
    // Other captures' originals and temporaries are removed only after every part has been read,
    // keeping the one just restored.
    pruneStaleOriginals(metadata->id);
    return std::optional(RestoredCapture{std::move(screenshot).value(), std::move(metadata).value()});
}

// Removes the whole recovery folder; a folder already gone is no error.
Expected<void, RecoveryError> RecoveryFolder::clear() {
    std::error_code error;
    // remove_all removes a symbolic link itself, never what it points to.
    fs::remove_all(m_path, error);
    if (error) {
        return unexpected(FileError{m_path.string(), error.message()});
    }
    return {};
}

// Removes each entry whose name parses as a UUID other than `keeping`, and each other entry
// starting with temporaryPrefix. With `keeping` empty, every UUID-named folder goes. The metadata
// file and other names are left, and iteration stops quietly at the first error.
void RecoveryFolder::pruneStaleOriginals(const std::optional<QUuid>& keeping) const {
    std::error_code error;
    for (fs::directory_iterator entry(m_path, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const std::optional<QUuid> id = uuidNamed(name);
        const bool stale = id ? id != keeping : name.starts_with(temporaryPrefix);
        if (stale) {
            std::error_code ignored;
            // A failed removal is ignored; the entry is tried again on the next prune.
            fs::remove_all(entry->path(), ignored);
        }
    }
}

} // namespace Ferrowind
