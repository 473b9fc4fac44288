#pragma once

#include <capture/CaptureError.h>
#include <capture/CaptureFailure.h>
#include <common/FileError.h>

#include <optional>
#include <string>

namespace Ferrowind {

/// Why an export did not complete: one of the fixed capture failures, or a file-system error, with the
/// system's own words as its cause.
struct ExportError {
    std::optional<CaptureFailure> failure; ///< absent for an error of the file system
    std::string cause;

    ExportError(CaptureFailure failure) : failure(std::move(failure)) {}
    ExportError(CaptureError error) : failure(std::move(error.failure)), cause(std::move(error.cause)) {}
    ExportError(FileError error) : cause(error.description()) {}
    static ExportError fileSystem(std::string description) { return ExportError(std::move(description)); }

    /// What the user reads: the failure's message with its cause on a line of its own, or the file system's
    /// words alone.
    std::string message() const;
    bool operator==(const ExportError&) const = default;

private:
    explicit ExportError(std::string cause) : cause(std::move(cause)) {}
};

} // namespace Ferrowind
