#pragma once

#include <capture/CaptureFailure.h>

#include <string>
#include <variant>

namespace Ferrowind {

/// Why an export did not complete: one of the fixed capture failures, or a file-system error with the
/// system's own description, which is what the user is shown.
struct ExportError {
    struct FileSystem {
        std::string description;
        bool operator==(const FileSystem&) const = default;
    };

    std::variant<CaptureFailure, FileSystem> value;

    ExportError(CaptureFailure failure) : value(std::move(failure)) {}
    static ExportError fileSystem(std::string description) { return {FileSystem{std::move(description)}}; }

    std::string message() const;
    bool operator==(const ExportError&) const = default;

private:
    ExportError(FileSystem error) : value(std::move(error)) {}
};

} // namespace Ferrowind
