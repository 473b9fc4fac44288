/*
 * Bridges the common name tables to Qt text by converting through Latin-1, so both directions look
 * names up in the same tables.
 */
#pragma once

#include <common/NameTable.h>

#include <QString>
#include <QStringView>

#include <optional>

namespace Ferrowind {

// The name tables of common/ as Qt text, for JSON.

template <typename E, std::size_t N> QString nameText(const NameTable<E, N>& table, E value) {
    const std::string_view name = nameOf(table, value);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

template <typename E, std::size_t N>
std::optional<E> enumFromName(const NameTable<E, N>& table, QStringView name) {
    // The byte array owns the converted text and must outlive the string_view passed to the
    // lookup.
    const QByteArray latin1 = name.toLatin1();
    return enumFromName(table, std::string_view(latin1.constData(), static_cast<size_t>(latin1.size())));
}

} // namespace Ferrowind
