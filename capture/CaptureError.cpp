/*
 * Builds a capture error's text: the failure's message or a general hint, then any known cause on
 * its own line.
 */
#include "CaptureError.h"

namespace Ferrowind {

std::string CaptureError::message() const {
    if (failure) {
        return failure->message();
    }
    return "Keep the capture window visible and try again.";
}

std::string CaptureError::explained(const std::string& text) const {
    return cause.empty() ? text : text + "\n" + cause;
}

} // namespace Ferrowind
