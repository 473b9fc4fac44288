#pragma once

#include <string>

namespace Ferrowind {

/// Why a file or folder could not be written, read or moved: the path and the system's own words
/// ("No space left on device"), so that whoever reports it can say what went wrong where.
struct FileError {
    std::string path;
    std::string reason;

    /// "“/home/ada/Part 1.png”: No space left on device".
    std::string description() const;

    /// The error of the last failed system call on `path`.
    static FileError fromErrno(std::string path, int errorNumber);

    bool operator==(const FileError&) const = default;
};

} // namespace Ferrowind
