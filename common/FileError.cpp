/*
 * Builds the text of a file error, with the path quoted before the reason unless the path is
 * empty.
 */
#include "FileError.h"

#include <cstring>

namespace Ferrowind {

std::string FileError::description() const {
    if (path.empty()) {
        return reason;
    }
    return "“" + path + "”: " + reason;
}

FileError FileError::fromErrno(std::string path, int errorNumber) {
    return {std::move(path), std::strerror(errorNumber)};
}

} // namespace Ferrowind
