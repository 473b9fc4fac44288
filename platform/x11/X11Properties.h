#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ferrowind {

class X11Connection;

/// Window properties as other clients set them: untrusted, so every read is bounded and checked for its
/// format before its values are used.

/// Up to `maximumCount` 32-bit values of a property of `type` (CARDINAL, WINDOW, ATOM); absent when the
/// property is missing or of another type or format.
std::optional<std::vector<uint32_t>> readCardinals(X11Connection& connection, xcb_window_t window,
                                                   std::string_view property, xcb_atom_t type,
                                                   uint32_t maximumCount);

/// The 8-bit bytes of a text property of any type (UTF8_STRING, STRING), at most 64 KiB; absent when
/// missing.
std::optional<std::string> readText(X11Connection& connection, xcb_window_t window, std::string_view property,
                                    xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY);

} // namespace Ferrowind
