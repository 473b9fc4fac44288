#include "ExportError.h"

namespace Ferrowind {

std::string ExportError::message() const {
    if (const auto* failure = std::get_if<CaptureFailure>(&value)) {
        return failure->message();
    }
    return std::get<FileSystem>(value).description;
}

} // namespace Ferrowind
