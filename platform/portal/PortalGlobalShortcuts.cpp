/*
 * Binds a list of shortcuts through the GlobalShortcuts portal and relays their presses. `bind`
 * makes a session with a CreateSession request, then asks for the shortcuts with a BindShortcuts
 * request in that session, and closes the session if the second request fails. It then sorts each
 * asked shortcut into bound or refused by matching ids against the desktop's answer.
 * PortalShortcutPresses listens to the portal's Activated signal and the session's Closed signal
 * for as long as it lives, keeps only its own session's presses, and closes the session when
 * destroyed.
 */
#include "PortalGlobalShortcuts.h"
#include "PortalLogging.h"
#include "PortalShortcutTrigger.h"
#include "PortalTypes.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>

namespace Ferrowind {

namespace {

// Passed as `what` to PortalRequest::call, which puts it in its error texts, as in "You cancelled
// the global shortcuts."
const QString globalShortcuts = QStringLiteral("global shortcuts");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

} // namespace

void PortalGlobalShortcuts::closeSession(const QDBusConnection& bus, const QString& session) {
    bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service, session, sessionInterface, "Close"));
}

bool PortalGlobalShortcuts::isOffered(const QDBusConnection& bus) {
    return PortalRequest::property(bus, interface, "version").has_value();
}

Expected<PortalShortcutBindings, PortalError>
PortalGlobalShortcuts::bind(const QDBusConnection& bus, const std::vector<PortalShortcut>& shortcuts,
                            PortalCancellation& cancellation) {
    // Makes the portal's D-Bus types known before the shortcut list is sent and the answer's list
    // is read below.
    registerPortalTypes();
    // CreateSession takes only options; the session token sits next to the handle token that
    // PortalRequest::call adds.
    const auto created = PortalRequest::call(bus, interface, "CreateSession", {},
                                             {{"session_handle_token", PortalRequest::newToken()}},
                                             globalShortcuts, cancellation);
    if (!created) {
        return unexpected(created.error());
    }
    PortalShortcutBindings bindings;
    bindings.session = created->value("session_handle").toString();
    // An answer with no session handle leaves nothing to bind in, so the request ends here.
    if (bindings.session.isEmpty()) {
        return unexpected(PortalError{PortalRefusal::failed, "The desktop made no shortcut session."});
    }
    QList<PortalShortcutEntry> asked;
    for (const PortalShortcut& shortcut : shortcuts) {
        QVariantMap properties{{"description", shortcut.description}};
        // A shortcut with no preferred keys, or whose keys render as an empty trigger, goes
        // without preferred_trigger, and the desktop picks the keys.
        if (const QString trigger = shortcut.preferred ? shortcutTrigger(*shortcut.preferred) : QString();
            !trigger.isEmpty()) {
            properties.insert("preferred_trigger", trigger);
        }
        asked.append({shortcut.id, properties});
    }
    // The arguments are the session's object path, the shortcut list and an empty parent window.
    const auto answer = PortalRequest::call(
        bus, interface, "BindShortcuts",
        {QVariant::fromValue(QDBusObjectPath(bindings.session)), QVariant::fromValue(asked), QString()}, {},
        globalShortcuts, cancellation);
    if (!answer) {
        // The session was already made, so it is closed here; otherwise its keys would stay held.
        closeSession(bus, bindings.session);
        return unexpected(answer.error());
    }
    QList<PortalShortcutEntry> given;
    // Where the answer has no readable shortcut list, `given` stays empty and every asked shortcut
    // ends up refused.
    if (const QVariant value = answer->value("shortcuts"); value.canConvert<QDBusArgument>()) {
        value.value<QDBusArgument>() >> given;
    }
    // Matching is by id, so the order of the desktop's list does not matter; an empty trigger
    // description is kept as bound, and callers judge it.
    for (const PortalShortcut& shortcut : shortcuts) {
        const auto found =
            std::find_if(given.begin(), given.end(),
                         [&shortcut](const PortalShortcutEntry& entry) { return entry.id == shortcut.id; });
        if (found == given.end()) {
            qCWarning(lcPortal) << "the desktop did not bind the shortcut" << shortcut.id;
            bindings.refused.push_back(shortcut.id);
        } else {
            bindings.bound.push_back(
                {shortcut.id, found->properties.value("trigger_description").toString()});
        }
    }
    qCInfo(lcPortal) << "global shortcuts bound:" << bindings.bound.size() << "of" << shortcuts.size();
    return bindings;
}

PortalShortcutPresses::PortalShortcutPresses(QDBusConnection bus, QString session, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_session(std::move(session)) {
    // Activated comes from the portal's main object rather than the session, so presses of every
    // session arrive here and are filtered in onActivated.
    m_bus.connect(PortalRequest::service, PortalRequest::path, PortalGlobalShortcuts::interface, "Activated",
                  this, SLOT(onActivated(QDBusMessage)));
    m_bus.connect(PortalRequest::service, m_session, sessionInterface, "Closed", this, SLOT(onClosed()));
}

PortalShortcutPresses::~PortalShortcutPresses() {
    m_bus.disconnect(PortalRequest::service, PortalRequest::path, PortalGlobalShortcuts::interface,
                     "Activated", this, SLOT(onActivated(QDBusMessage)));
    m_bus.disconnect(PortalRequest::service, m_session, sessionInterface, "Closed", this, SLOT(onClosed()));
    // The signals are disconnected first, so the Closed signal this close may cause is never
    // delivered to this object.
    PortalGlobalShortcuts::closeSession(m_bus, m_session);
}

void PortalShortcutPresses::onClosed() {
    emit closed();
}

void PortalShortcutPresses::onActivated(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // Every session of this program hears the signal: only this one's presses are ours.
    if (arguments.size() < 2 || arguments.at(0).value<QDBusObjectPath>().path() != m_session) {
        return;
    }
    // Argument 1 is the shortcut's id as it was given to `bind`.
    emit activated(arguments.at(1).toString());
}

} // namespace Ferrowind
