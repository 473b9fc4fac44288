#pragma once

#include <capture/CaptureError.h>
#include <capture/CaptureFailure.h>
#include <common/FileError.h>

#include <optional>
#include <string>

namespace Ferrowind {

/// Why the recovery copy could not be written, read or removed: a fixed capture failure (a copy that names
/// no plausible capture, a part that cannot be read), or the file system's own words, with the file named.
struct RecoveryError {
    std::optional<CaptureFailure> failure;
    std::string cause;

    RecoveryError(FileError error) : cause(error.description()) {}
    RecoveryError(CaptureError error) : failure(std::move(error.failure)), cause(std::move(error.cause)) {}
    RecoveryError(CaptureFailure failure, std::string cause = {})
        : failure(std::move(failure)), cause(std::move(cause)) {}

    /// What a user reads after the operation's own words: the failure's message with the cause on a line
    /// of its own, or the cause alone.
    std::string text() const {
        if (!failure) {
            return cause;
        }
        return cause.empty() ? failure->message() : failure->message() + "\n" + cause;
    }

    bool operator==(const RecoveryError&) const = default;
};

} // namespace Ferrowind
