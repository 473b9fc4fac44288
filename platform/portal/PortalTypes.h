#pragma once

#include <QDBusArgument>
#include <QMetaType>
#include <QVariantMap>

#include <cstdint>

namespace Ferrowind {

/// One stream of a screen-cast session as the portal lists it, D-Bus type (ua{sv}): the PipeWire node and
/// what the portal says about it ("position", "size", "source_type").
struct PortalStreamEntry {
    uint32_t node = 0;
    QVariantMap properties;
};

/// One global shortcut as the portal takes and lists it, D-Bus type (sa{sv}): its id and what the portal
/// says about it ("description", "preferred_trigger", "trigger_description").
struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;
};

/// A pair of integers, D-Bus type (ii): a stream's position or size.
struct PortalIntPair {
    int32_t first = 0;
    int32_t second = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalStreamEntry& entry);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalStreamEntry& entry);
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry);
QDBusArgument& operator<<(QDBusArgument& argument, const PortalIntPair& pair);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalIntPair& pair);

/// Registers the types above with Qt's D-Bus marshalling; safe to call more than once.
void registerPortalTypes();

} // namespace Ferrowind

Q_DECLARE_METATYPE(Ferrowind::PortalStreamEntry)
Q_DECLARE_METATYPE(Ferrowind::PortalIntPair)
Q_DECLARE_METATYPE(Ferrowind::PortalShortcutEntry)
