#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace Ferrowind {

/// One enumerator and the word that stands for it wherever it is stored (JSON, preferences).
template <typename E> struct EnumName {
    E value;
    const char* name;
};

template <typename E, std::size_t N> using NameTable = std::array<EnumName<E>, N>;

template <typename E, std::size_t N> QString nameOf(const NameTable<E, N>& table, E value) {
    for (const auto& entry : table) {
        if (entry.value == value) {
            return QString::fromLatin1(entry.name);
        }
    }
    return {};
}

/// The enumerator stored as `name`, or none for a word the table does not hold (matched exactly).
template <typename E, std::size_t N>
std::optional<E> enumFromName(const NameTable<E, N>& table, QStringView name) {
    for (const auto& entry : table) {
        if (name == QLatin1String(entry.name)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

} // namespace Ferrowind
