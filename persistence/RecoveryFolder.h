#pragma once

#include <capture/CapturedScreenshot.h>
#include <common/Expected.h>
#include <persistence/CaptureRecoveryMetadata.h>
#include <persistence/RecoveryError.h>

#include <QDir>
#include <QString>
#include <QUuid>

#include <filesystem>
#include <optional>
#include <string>

namespace Ferrowind {

/// A capture read back from its recovery copy: its parts, copied into a fresh part folder, and its
/// metadata.
struct RestoredCapture {
    CapturedScreenshot screenshot;
    CaptureRecoveryMetadata metadata;
};

/// The file work of the recovery copy, done on the calling thread: the folder (mode 0700) holding
/// "Capture.json" and one folder of originals named by the capture's id, with "Part 0001.png", … inside.
///
/// A write never leaves a mix: the new originals are complete before Capture.json names them, Capture.json
/// is replaced atomically, and the originals it named before are removed only afterwards. A read trusts
/// nothing it finds: no symbolic link is followed, only regular files of bounded size are read, every part
/// is decoded before the capture is handed out, and folder names come from parsed ids, never from stored
/// text.
class RecoveryFolder {
public:
    /// A part file larger than this is refused before it is read.
    static constexpr qint64 largestPartFileBytes = qint64{1} << 30;
    static constexpr char metadataFileName[] = "Capture.json";

    /// `partParent` is where the part folders of restored captures are made.
    explicit RecoveryFolder(std::filesystem::path path, QString partParent = QDir::tempPath());

    const std::filesystem::path& path() const { return m_path; }

    /// Writes or updates the copy. When Capture.json already names this capture and its originals are all
    /// there, only Capture.json is rewritten. A failure leaves the previous copy as it was.
    Expected<void, RecoveryError> save(const CapturedScreenshot& screenshot,
                                       const CaptureRecoveryMetadata& metadata);
    /// The kept capture; none when there is no copy. Fails on damaged metadata, on a copy that names no
    /// plausible capture (`missingImage`) and on a part that is missing or does not decode (`missingImage`,
    /// with the file and the reason).
    Expected<std::optional<RestoredCapture>, RecoveryError> restore();
    /// Removes the whole folder, if there is one.
    Expected<void, RecoveryError> clear();

    /// The originals folder's name: the id as an upper-case UUID.
    static std::string originalsName(const QUuid& id);
    /// "Part 0001.png" for 1.
    static std::string partFileName(int number);

private:
    Expected<void, RecoveryError> createFolder() const;
    std::optional<CaptureRecoveryMetadata> previousMetadata() const;
    bool hasCompleteOriginals(const CaptureRecoveryMetadata& metadata) const;
    Expected<void, RecoveryError> writeOriginals(const CapturedScreenshot& screenshot,
                                                 const std::filesystem::path& originals) const;
    Expected<CapturedScreenshot, RecoveryError> readOriginals(int folder,
                                                              const CaptureRecoveryMetadata& metadata) const;
    /// Removes every entry named by a UUID other than `keeping`, and temporary files a killed write left;
    /// anything else is the user's and stays. Errors are ignored.
    void pruneStaleOriginals(const std::optional<QUuid>& keeping) const;

    std::filesystem::path m_path;
    QString m_partParent;
};

} // namespace Ferrowind
