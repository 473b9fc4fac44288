/*
 * Saves screenshots into the Screenshots folder inside the user's Pictures location, under a name
 * that does not overwrite anything. Both save overloads first prepare the folder, creating it if
 * needed and checking it is a writable directory. They then try base, "base (2)", "base (3)" and
 * so on, skipping names already present. An image is encoded to PNG once and written through
 * AtomicFile; a render state writes its own parts under the name. Every failure is logged under
 * lcOutput and returned as an Error holding either an access refusal or a write error.
 */
#include "PicturesExport.h"

#include "OutputLogging.h"
#include "ScreenshotExport.h"

#include <common/AtomicFile.h>

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Ferrowind::PicturesExport {

namespace {

/// Names tried before giving up: enough for every save within one second, however quick.
constexpr int maximumAttempts = 1000;

// Permission and read-only errors mean the user can fix the folder; anything else, such as
// ENOTDIR, counts as unavailable.
AccessError::Kind refusalKind(int errorNumber) {
    return errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS
               ? AccessError::Kind::denied
               : AccessError::Kind::unavailable;
}

AccessError refusal(int errorNumber, const QString& folder) {
    // The cause quotes the folder and the system's error text; fail logs it.
    return AccessError{refusalKind(errorNumber),
                       "“" + folder.toStdString() + "”: " + std::strerror(errorNumber)};
}

/// Creates the folder when missing and checks that screenshots can be added to it.
Expected<void, AccessError> prepareFolder(const QString& folder) {
    if (folder.isEmpty()) {
        return unexpected(AccessError{AccessError::Kind::unavailable, "the Pictures location is unknown"});
    }
    const std::filesystem::path path = folder.toStdString();
    std::error_code error;
    // Succeeds without error when the folder already exists.
    std::filesystem::create_directories(path, error);
    if (error) {
        return unexpected(refusal(error.value(), folder));
    }
    // A file in the folder's place is not a directory but raises no error, so ENOTDIR is reported.
    if (!std::filesystem::is_directory(path, error)) {
        return unexpected(refusal(error ? error.value() : ENOTDIR, folder));
    }
    // Adding an entry to a directory needs both write and search permission on it.
    if (::access(path.c_str(), W_OK | X_OK) != 0) {
        return unexpected(refusal(errno, folder));
    }
    return {};
}

/// Whether anything, even a dangling link, already has this name.
bool taken(const QString& path) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as taken. A status that
    // cannot be read counts as free, and the write then decides.
    return std::filesystem::exists(std::filesystem::symlink_status(path.toStdString(), error));
}

Expected<QString, Error> fail(AccessError error) {
    qCWarning(lcOutput).noquote() << "the Pictures folder refused a screenshot:" << error.cause.c_str();
    return unexpected(Error{std::move(error), std::nullopt});
}

Expected<QString, Error> fail(ExportError error) {
    qCWarning(lcOutput).noquote() << "saving to Pictures failed:" << error.message().c_str();
    return unexpected(Error{std::nullopt, std::move(error)});
}

Expected<QString, Error> noFreeName(const QString& folder) {
    return fail(ExportError(FileError{folder.toStdString(), "no free name left for the screenshot"}));
}

Expected<void, FileError> writeNew(const QString& path, const QByteArray& data) {
    auto file = AtomicFile::create(path.toStdString());
    if (!file) {
        return unexpected(file.error());
    }
    if (auto written = file->write(std::string_view(data.constData(), size_t(data.size()))); !written) {
        return written;
    }
    return file->commit(AtomicFile::Existing::keep);
}

} // namespace

std::string AccessError::message() const {
    switch (kind) {
    case Kind::denied:
        return "Ferrowind can’t write to your Pictures folder. Check its permissions, or save the screenshot "
               "as a PNG.";
    case Kind::unavailable:
        return "The Pictures folder is unavailable. You can still save the screenshot as a PNG.";
    }
    return {};
}

std::string Error::message() const {
    // An access refusal takes precedence over a write error; with neither, the message is empty.
    return access ? access->message() : write ? write->message() : std::string();
}

QString screenshotsFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // An unknown Pictures location gives an empty folder, which prepareFolder reports as
    // unavailable.
    return pictures.isEmpty() ? QString() : QDir(pictures).filePath(QStringLiteral("Screenshots"));
}

QString baseName(const QDateTime& time) {
    // The name has one-second resolution, so saves within the same second share a base and are
    // told apart by candidateName.
    return QStringLiteral("Ferrowind Screenshot ") + time.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

QString candidateName(const QString& base, int attempt) {
    // Attempt 1 is the bare base and attempt 2 is "base (2)"; no name gets "(1)".
    return attempt <= 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(attempt);
}

Expected<QString, Error> save(const QImage& image, const QString& folder, const QString& base) {
    if (auto prepared = prepareFolder(folder); !prepared) {
        return fail(prepared.error());
    }
    // Encoded once, before the name loop, so trying further names does not re-encode.
    const auto png = pngData(image);
    if (!png) {
        return fail(png.error());
    }
    for (int attempt = 1; attempt <= maximumAttempts; ++attempt) {
        const QString path = QDir(folder).filePath(candidateName(base, attempt) + QStringLiteral(".png"));
        if (taken(path)) {
            continue;
        }
        if (auto written = writeNew(path, *png); !written) {
            // The name was free before the write. If it is taken now, another save won the race
            // and the next name is tried; otherwise the write error stands.
            if (taken(path)) {
                continue; // another save took the name first
            }
            return fail(ExportError(written.error()));
        }
        qCInfo(lcOutput) << "saved a screenshot to Pictures";
        return path;
    }
    return noFreeName(folder);
}

Expected<QString, Error> save(const CaptureRenderState& state, const QString& folder, const QString& base) {
    if (auto prepared = prepareFolder(folder); !prepared) {
        return fail(prepared.error());
    }
    for (int attempt = 1; attempt <= maximumAttempts; ++attempt) {
        const QString name = candidateName(base, attempt);
        // The bare name is checked here, because writeParts receives the name without an
        // extension.
        if (taken(QDir(folder).filePath(name))) {
            continue;
        }
        auto written = state.writeParts(folder, name);
        if (!written) {
            if (taken(QDir(folder).filePath(name))) {
                continue; // another save took the name while the parts were written
            }
            return fail(written.error());
        }
        // The path that writeParts reports is returned as is.
        return *written;
    }
    return noFreeName(folder);
}

} // namespace Ferrowind::PicturesExport
