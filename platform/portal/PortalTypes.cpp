/*
 * Writes and reads the portal's D-Bus structures through QDBusArgument. Each pair of operators
 * puts the members in a structure in the order of their D-Bus signature, so the writer and the
 * reader have to list them alike. registerPortalTypes makes Qt's D-Bus layer aware of these types
 * and of the lists of them, which a reply has to be read into.
 */
#include "PortalTypes.h"

#include <QDBusMetaType>

#include <mutex>

namespace Ferrowind {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalStreamEntry& entry) {
    argument.beginStructure();
    // The node comes first and the map second, matching (ua{sv}); reversing them would misread
    // every entry.
    argument << entry.node << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalStreamEntry& entry) {
    argument.beginStructure();
    argument >> entry.node >> entry.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalIntPair& pair) {
    argument.beginStructure();
    argument << pair.first << pair.second;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalIntPair& pair) {
    argument.beginStructure();
    argument >> pair.first >> pair.second;
    argument.endStructure();
    return argument;
}

void registerPortalTypes() {
    static std::once_flag once;
    // call_once lets concurrent first calls register only once, and makes later calls do nothing.
    std::call_once(once, [] {
        qDBusRegisterMetaType<PortalStreamEntry>();
        // The list type is registered too, so that a session's "streams" value, an array of these
        // entries, can be read in one go.
        qDBusRegisterMetaType<QList<PortalStreamEntry>>();
        qDBusRegisterMetaType<PortalIntPair>();
        qDBusRegisterMetaType<PortalShortcutEntry>();
        qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
    });
}

} // namespace Ferrowind
