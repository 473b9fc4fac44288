#include "X11Properties.h"
#include "X11Connection.h"
#include "X11Reply.h"

#include <cstring>

namespace Ferrowind {

namespace {

constexpr uint32_t longestText = 16 * 1024; // in 32-bit units: 64 KiB

} // namespace

std::optional<std::vector<uint32_t>> readCardinals(X11Connection& connection, xcb_window_t window,
                                                   std::string_view property, xcb_atom_t type,
                                                   uint32_t maximumCount) {
    const xcb_atom_t name = connection.atom(property);
    if (name == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection.get(), xcb_get_property(connection.get(), 0, window, name, type, 0, maximumCount),
        nullptr));
    if (!reply || reply->type != type || reply->format != 32) {
        return std::nullopt;
    }
    const auto bytes = static_cast<size_t>(xcb_get_property_value_length(reply.get()));
    std::vector<uint32_t> values(std::min<size_t>(bytes / 4, maximumCount));
    if (!values.empty()) {
        std::memcpy(values.data(), xcb_get_property_value(reply.get()), values.size() * 4);
    }
    return values;
}

std::optional<std::string> readText(X11Connection& connection, xcb_window_t window, std::string_view property,
                                    xcb_atom_t type) {
    const xcb_atom_t name = connection.atom(property);
    if (name == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection.get(), xcb_get_property(connection.get(), 0, window, name, type, 0, longestText),
        nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) {
        return std::nullopt;
    }
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(value, static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

} // namespace Ferrowind
