#pragma once

#include <capture/CaptureFailure.h>

#include <string>
#include <variant>

namespace Ferrowind {

/// Why recognising the text of an image failed: the caller cancelled, a tile could not be cut out of the
/// image (`CaptureFailure::exportFailed`), or the recognizer reported an error (with its own description).
struct TextRecognitionFailure {
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };
    struct Recognizer {
        std::string description;
        bool operator==(const Recognizer&) const = default;
    };

    std::variant<Cancelled, CaptureFailure, Recognizer> value;

    static TextRecognitionFailure cancelled() { return {Cancelled{}}; }
    static TextRecognitionFailure capture(CaptureFailure failure) { return {std::move(failure)}; }
    static TextRecognitionFailure recognizer(std::string description) {
        return {Recognizer{std::move(description)}};
    }

    bool isCancelled() const { return std::holds_alternative<Cancelled>(value); }
    /// For diagnostics; the controller shows its own status text.
    std::string description() const;

    bool operator==(const TextRecognitionFailure&) const = default;
};

} // namespace Ferrowind
