#pragma once

#include <cstdlib>
#include <memory>

namespace Ferrowind {

/// Frees what XCB allocated with malloc (replies, errors, events).
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

/// An XCB reply, error or event, freed when it goes.
template <typename T> using X11Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace Ferrowind
