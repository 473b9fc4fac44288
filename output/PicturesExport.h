#pragma once

#include <common/Expected.h>
#include <output/CaptureRenderState.h>
#include <output/ExportError.h>

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>
#include <string>

namespace Ferrowind {

/// Screenshots saved without a panel go to the user's Pictures folder, into a "Screenshots" folder that is
/// created when missing. Nothing there is ever replaced: each save takes a name that is still free.
namespace PicturesExport {

/// Why the Pictures folder cannot take a screenshot. The user reads a fixed text; `cause` (the system's
/// words) is for the log.
struct AccessError {
    enum class Kind {
        denied,      ///< the folder exists but may not be written
        unavailable, ///< there is no folder to write to (no Pictures location, a file in its place, …)
    };
    Kind kind;
    std::string cause;

    std::string message() const;
    bool operator==(const AccessError&) const = default;
};

/// A failed save: the folder refused access, or writing failed.
struct Error {
    std::optional<AccessError> access;
    std::optional<ExportError> write;

    std::string message() const;
};

/// "~/Pictures/Screenshots", from the user's Pictures location; empty when there is none.
QString screenshotsFolder();

/// The name of a save taken at `time` (local time) before a free one is looked for:
/// "Ferrowind Screenshot 2026-12-14 09.41.07".
QString baseName(const QDateTime& time = QDateTime::currentDateTime());

/// The `attempt`th candidate for `base` (1: the base itself, then "base (2)", "base (3)", …).
QString candidateName(const QString& base, int attempt);

/// Writes the image as "<free name>.png" in `folder` (created when missing) and returns the file's path.
Expected<QString, Error> save(const QImage& image, const QString& folder, const QString& base);

/// Writes every part, rendered with its edits, as "Part 0001.png", … into a new folder "<free name>" in
/// `folder`, complete or not at all, and returns that folder's path.
Expected<QString, Error> save(const CaptureRenderState& state, const QString& folder, const QString& base);

} // namespace PicturesExport

} // namespace Ferrowind
