#pragma once

#include <capture/CaptureFailure.h>

#include <string>
#include <variant>

namespace Ferrowind {

/// The error of a capture operation: one of the fixed capture failures, or an error of the platform or the
/// file system, passed through with its own (diagnostic) description.
struct CaptureError {
    struct Platform {
        std::string description;
        bool operator==(const Platform&) const = default;
    };

    std::variant<CaptureFailure, Platform> value;

    CaptureError(CaptureFailure failure) : value(std::move(failure)) {}
    CaptureError(Platform platform) : value(std::move(platform)) {}

    static CaptureError platform(std::string description) { return Platform{std::move(description)}; }

    /// The text shown to the user: the failure's message, or a general hint for any other error.
    std::string message() const;

    bool operator==(const CaptureError&) const = default;
};

} // namespace Ferrowind
