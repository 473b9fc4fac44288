/*
 * Composes the message the user reads from an optional fixed failure and a cause.
 */
#include "ExportError.h"

namespace Ferrowind {

std::string ExportError::message() const {
    if (!failure) {
        return cause;
    }
    return cause.empty() ? failure->message() : failure->message() + "\n" + cause;
}

} // namespace Ferrowind
