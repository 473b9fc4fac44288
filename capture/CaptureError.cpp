#include "CaptureError.h"

namespace Ferrowind {

std::string CaptureError::message() const {
    if (const auto* failure = std::get_if<CaptureFailure>(&value)) {
        return failure->message();
    }
    return "Keep the capture window visible and try again.";
}

} // namespace Ferrowind
