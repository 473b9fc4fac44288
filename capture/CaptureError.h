#pragma once

#include <capture/CaptureFailure.h>

#include <optional>
#include <string>

namespace Ferrowind {

/// The error of a capture operation: one of the fixed capture failures, or an error of the platform or the
/// file system. Either carries its cause in the platform's or the file system's own words where one is known
/// ("Can’t connect to the X display “:1”.", "“/tmp/…/Part.png”: No space left on device").
struct CaptureError {
    std::optional<CaptureFailure> failure; ///< absent for an error of the platform or the file system
    std::string cause;
    /// The user said no in a dialog of the desktop: nothing went wrong, so nobody is alerted.
    bool cancelledByUser = false;

    CaptureError(CaptureFailure failure, std::string cause = {})
        : failure(std::move(failure)), cause(std::move(cause)) {}

    static CaptureError platform(std::string cause) { return CaptureError(std::nullopt, std::move(cause)); }
    static CaptureError cancelled(std::string cause) {
        CaptureError error(std::nullopt, std::move(cause));
        error.cancelledByUser = true;
        return error;
    }

    /// The fixed text: the failure's message, or a general hint for any other error.
    std::string message() const;
    /// `text` (the message unless the caller has a text of its own), then the cause on a line of its own.
    std::string explained(const std::string& text) const;
    std::string explained() const { return explained(message()); }

    bool operator==(const CaptureError&) const = default;

private:
    CaptureError(std::optional<CaptureFailure> failure, std::string cause)
        : failure(std::move(failure)), cause(std::move(cause)) {}
};

} // namespace Ferrowind
