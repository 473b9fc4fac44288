/*
 * Reads window properties with a bounded length and a checked type and format. Both readers go
 * through readProperty, which resolves the property name to an atom and asks for at most the given
 * number of 32-bit units, returning no reply when the name has no atom. readCardinals then copies
 * out whole 32-bit values, and readText copies the raw bytes.
 */
#include "X11Properties.h"
#include "X11Connection.h"
#include "X11Reply.h"

#include <cstring>

namespace Ferrowind {

namespace {

constexpr uint32_t longestText = 16 * 1024; // in 32-bit units: 64 KiB

/// The property of the window, at most `length` 32-bit units of it; empty when the name is unknown.
X11Reply<xcb_get_property_reply_t> readProperty(X11Connection& connection, xcb_window_t window,
                                                std::string_view property, xcb_atom_t type, uint32_t length) {
    const xcb_atom_t name = connection.atom(property);
    if (name == XCB_ATOM_NONE) {
        return {};
    }
    // The property is read from offset 0 and is not deleted; the length counts 32-bit units,
    // whatever the format.
    return X11Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection.get(), xcb_get_property(connection.get(), 0, window, name, type, 0, length), nullptr));
}

} // namespace

std::optional<std::vector<uint32_t>> readCardinals(X11Connection& connection, xcb_window_t window,
                                                   std::string_view property, xcb_atom_t type,
                                                   uint32_t maximumCount) {
    const auto reply = readProperty(connection, window, property, type, maximumCount);
    if (!reply || reply->type != type || reply->format != 32) {
        return std::nullopt;
    }
    const auto bytes = static_cast<size_t>(xcb_get_property_value_length(reply.get()));
    // Values beyond maximumCount and a trailing partial word are dropped: a 10-byte value gives 2
    // values.
    std::vector<uint32_t> values(std::min<size_t>(bytes / 4, maximumCount));
    if (!values.empty()) {
        std::memcpy(values.data(), xcb_get_property_value(reply.get()), values.size() * 4);
    }
    return values;
}

std::optional<std::string> readText(X11Connection& connection, xcb_window_t window, std::string_view property,
                                    xcb_atom_t type) {
    const auto reply = readProperty(connection, window, property, type, longestText);
    // A reply type of NONE means the property doesn't exist; only the 8-bit format is read as
    // text.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) {
        return std::nullopt;
    }
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    // For format 8 the length is in bytes, and no terminating zero is assumed.
    return std::string(value, static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

} // namespace Ferrowind
