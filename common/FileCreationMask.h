#pragma once

#include <sys/types.h>

namespace Ferrowind {

/// The process's file-creation mask (umask), for giving what is made under a temporary mode the permissions
/// the user expects of a new file or folder.
mode_t fileCreationMask();

} // namespace Ferrowind
