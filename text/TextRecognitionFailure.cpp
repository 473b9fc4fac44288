/*
 * Checks cancellation first, then a capture failure's message, else the recognizer's own
 * description.
 */
#include "TextRecognitionFailure.h"

namespace Ferrowind {

std::string TextRecognitionFailure::description() const {
    if (isCancelled()) {
        return "Text recognition was cancelled.";
    }
    if (const auto* capture = std::get_if<CaptureFailure>(&value)) {
        return capture->message();
    }
    return std::get<Recognizer>(value).description;
}

} // namespace Ferrowind
