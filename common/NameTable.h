#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace Ferrowind {

/// One enumerator and the word that stands for it wherever it is stored (JSON, preferences) or logged.
template <typename E> struct EnumName {
    E value;
    std::string_view name;
};

/// Every enumerator of one enumeration with its word. The words are string literals, so `name.data()` is
/// terminated.
template <typename E, std::size_t N> using NameTable = std::array<EnumName<E>, N>;

/// The word for `value`; empty for a value the table does not hold.
template <typename E, std::size_t N>
constexpr std::string_view nameOf(const NameTable<E, N>& table, E value) {
    for (const auto& entry : table) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return {};
}

/// The enumerator stored as `name`, or none for a word the table does not hold (matched exactly).
template <typename E, std::size_t N>
constexpr std::optional<E> enumFromName(const NameTable<E, N>& table, std::string_view name) {
    for (const auto& entry : table) {
        if (entry.name == name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

} // namespace Ferrowind
