/*
 * Implements the fake portal as a D-Bus virtual object registered at the portal path and its
 * sub-paths, with its object moved to a thread of its own. handleMessage counts each call and
 * answers Session and Request Close and Properties Get. It also records pointer motion and passes
 * scrolls on for RemoteDesktop. For request methods, it records the options and builds the request
 * path from the caller's unique name and its handle_token. It then fills the results the script
 * asks for and sends the method's reply and a Request Response signal, in the order the script
 * picks. The script and all recorded state sit behind one mutex, shared by handleMessage and the
 * test's accessors.
 */
#include "FakePortal.h"

#include <platform/portal/PortalTypes.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <unistd.h>

namespace Ferrowind::Testing {

namespace {

// The object path the fake is registered at; request and session handles are built beneath it.
const QString portalPath = "/org/freedesktop/portal/desktop";

// Turns a unique bus name into the form used in handle paths: ":1.42" loses its colon and becomes
// "1_42".
QString senderPart(const QString& sender) {
    QString part = sender.mid(1);
    part.replace('.', '_');
    return part;
}

} // namespace

// Registers the object and claims the service name first, returning null if either fails. Only
// then does it move the object to m_thread and start that thread.
std::unique_ptr<FakePortal> FakePortal::start(QDBusConnection bus, Script script) {
    registerPortalTypes();
    std::unique_ptr<FakePortal> portal(new FakePortal(bus, std::move(script)));
    if (!bus.registerVirtualObject(portalPath, portal.get(), QDBusConnection::SubPath) ||
        !bus.registerService("org.freedesktop.portal.Desktop")) {
        return nullptr;
    }
    portal->moveToThread(&portal->m_thread);
    portal->m_thread.start();
    return portal;
}

FakePortal::FakePortal(QDBusConnection bus, Script script)
    : m_bus(std::move(bus)), m_script(std::move(script)) {}

// Releases the service name and the object tree first, then stops the thread and waits for it to
// finish.
FakePortal::~FakePortal() {
    m_bus.unregisterService("org.freedesktop.portal.Desktop");
    m_bus.unregisterObject(portalPath, QDBusConnection::UnregisterTree);
    m_thread.quit();
    m_thread.wait();
}

void FakePortal::setScript(Script script) {
    std::lock_guard lock(m_mutex);
    m_script = std::move(script);
}

// Each accessor takes the mutex that handleMessage holds while recording. A method never called
// gives an empty map here, and 0 in calls.
QVariantMap FakePortal::lastOptions(const QString& method) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_options.find(method);
    return found != m_options.end() ? found->second : QVariantMap();
}

int FakePortal::calls(const QString& method) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_calls.find(method);
    return found != m_calls.end() ? found->second : 0;
}

int FakePortal::closedSessions() const {
    std::lock_guard lock(m_mutex);
    return m_closedSessions;
}

int FakePortal::closedRequests() const {
    std::lock_guard lock(m_mutex);
    return m_closedRequests;
}

std::vector<std::pair<QString, QVariantMap>> FakePortal::askedShortcuts() const {
    std::lock_guard lock(m_mutex);
    return m_askedShortcuts;
}

QString FakePortal::lastSession() const {
    std::lock_guard lock(m_mutex);
    return m_lastSession;
}

// Emits GlobalShortcuts Activated from the portal path, carrying the session path, the shortcut
// id, a timestamp of 0 and no options.
void FakePortal::activate(const QString& session, const QString& id) {
    QDBusMessage signal =
        QDBusMessage::createSignal(portalPath, "org.freedesktop.portal.GlobalShortcuts", "Activated");
    signal << QVariant::fromValue(QDBusObjectPath(session)) << id << quint64(0) << QVariantMap();
    m_bus.send(signal);
}

// The Closed signal is sent from the session's own object path, not the portal path.
void FakePortal::endSession(const QString& session) {
    QDBusMessage signal = QDBusMessage::createSignal(session, "org.freedesktop.portal.Session", "Closed");
    signal << QVariantMap();
    m_bus.send(signal);
}

std::optional<std::pair<uint32_t, QPointF>> FakePortal::pointerPosition() const {
    std::lock_guard lock(m_mutex);
    return m_pointerPosition;
}

// Gives no introspection data for any path.
QString FakePortal::introspect(const QString&) const {
    return {};
}

// m_calls counts every message by member name, including Properties Get and calls answered below
// with an error.
bool FakePortal::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    std::unique_lock lock(m_mutex);
    const QString interface = message.interface();
    const QString method = message.member();
    ++m_calls[method];
    // Close on a session or a request is always answered and counted, whatever the script says.
    if (interface == "org.freedesktop.portal.Session" && method == "Close") {
        ++m_closedSessions;
        connection.send(message.createReply());
        return true;
    }
    if (interface == "org.freedesktop.portal.Request" && method == "Close") {
        ++m_closedRequests;
        connection.send(message.createReply());
        return true;
    }
    // Each flag is true only when the message is on that interface and the script turns it on:
    // ScreenCast by hasScreenCast, the others by a nonzero version.
    const bool screenCast = interface == "org.freedesktop.portal.ScreenCast" && m_script.hasScreenCast;
    const bool remoteDesktop =
        interface == "org.freedesktop.portal.RemoteDesktop" && m_script.remoteDesktopVersion > 0;
    const bool screenshot =
        interface == "org.freedesktop.portal.Screenshot" && m_script.screenshotVersion > 0;
    const bool globalShortcuts =
        interface == "org.freedesktop.portal.GlobalShortcuts" && m_script.globalShortcutsVersion > 0;
    const QVariantList arguments = message.arguments();
    // ScreenCast answers 1|2 for any property name. RemoteDesktop gives its version for "version"
    // and 1|2|4 for any other name. GlobalShortcuts and Screenshot give their version for any
    // name. An interface that is turned off or unknown gets UnknownInterface.
    if (interface == "org.freedesktop.DBus.Properties" && method == "Get") {
        const QString of = arguments.value(0).toString();
        const QString name = arguments.value(1).toString();
        if (of == "org.freedesktop.portal.ScreenCast" && m_script.hasScreenCast) {
            // Every cursor mode; any source type.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint32_t{1 | 2}))));
        } else if (of == "org.freedesktop.portal.RemoteDesktop" && m_script.remoteDesktopVersion > 0) {
            const uint32_t value = name == "version" ? m_script.remoteDesktopVersion : uint32_t{1 | 2 | 4};
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        } else if (of == "org.freedesktop.portal.GlobalShortcuts" && m_script.globalShortcutsVersion > 0) {
            connection.send(
                message.createReply(QVariant::fromValue(QDBusVariant(m_script.globalShortcutsVersion))));
        } else if (of == "org.freedesktop.portal.Screenshot" && m_script.screenshotVersion > 0) {
            connection.send(
                message.createReply(QVariant::fromValue(QDBusVariant(m_script.screenshotVersion))));
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownInterface, "no such interface"));
        }
        return true;
    }
    // Refuses a message on an interface the script leaves off, or on none of the four.
    if (!screenCast && !remoteDesktop && !screenshot && !globalShortcuts) {
        connection.send(message.createErrorReply(QDBusError::UnknownInterface, "no such interface"));
        return true;
    }
    // Reads arguments 2 to 4 as the stream node and the x and y position; the earlier arguments
    // are not read.
    if (remoteDesktop && method == "NotifyPointerMotionAbsolute") {
        m_pointerPosition = {arguments.value(2).toUInt(),
                             QPointF(arguments.value(3).toDouble(), arguments.value(4).toDouble())};
        connection.send(message.createReply());
        return true;
    }
    if (remoteDesktop && method == "NotifyPointerAxis") {
        if (m_script.onPointerAxis) {
            m_script.onPointerAxis(arguments.value(2).toDouble(), arguments.value(3).toDouble());
        }
        connection.send(message.createReply());
        return true;
    }
    // From here on, the last argument is read as the options map, and it replaces the map recorded
    // for that method.
    const QVariantMap options = qdbus_cast<QVariantMap>(arguments.last());
    m_options[method] = options;

    if (method == "OpenPipeWireRemote") {
        // With no openPipeWire callback, or a negative descriptor from it, the call fails with the
        // portal's Failed error.
        const int fd = m_script.openPipeWire ? m_script.openPipeWire() : -1;
        if (fd < 0) {
            connection.send(message.createErrorReply("org.freedesktop.portal.Error.Failed", "no PipeWire"));
            return true;
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fd))));
        close(fd); // the message holds its own copy
        return true;
    }
    // The request path is the portal path, "/request/", the converted sender and the handle_token
    // option. For example, sender ":1.42" with token "t1" gives ".../request/1_42/t1".
    const QString requestPath = portalPath + "/request/" + senderPart(message.service()) + "/" +
                                options.value("handle_token").toString();
    QVariantMap results;
    // The session path is built the same way from session_handle_token and kept for lastSession.
    if (method == "CreateSession") {
        m_lastSession = portalPath + "/session/" + senderPart(message.service()) + "/" +
                        options.value("session_handle_token").toString();
        results.insert("session_handle", m_lastSession);
    } else if (method == "Start") {
        // The kind of source the user was asked for: a monitor, or a window picked in the chooser.
        QVariantMap properties{{"source_type", m_options["SelectSources"].value("types").toUInt()}};
        // position and size go into the stream's properties only when the script sets them; the
        // one stream entry carries the script's node.
        if (m_script.position) {
            properties.insert("position", QVariant::fromValue(
                                              PortalIntPair{m_script.position->x(), m_script.position->y()}));
        }
        if (m_script.size) {
            properties.insert(
                "size", QVariant::fromValue(PortalIntPair{m_script.size->width(), m_script.size->height()}));
        }
        results.insert("streams", QVariant::fromValue(QList<PortalStreamEntry>{{m_script.node, properties}}));
        // An empty restore token is left out of the results.
        if (!m_script.restoreToken.isEmpty()) {
            results.insert("restore_token", m_script.restoreToken);
        }
        // Devices are granted only when this Start came on the RemoteDesktop interface.
        if (remoteDesktop) {
            results.insert("devices", m_script.grantedDevices);
        }
    } else if (globalShortcuts && method == "BindShortcuts") {
        // The new request replaces what the previous BindShortcuts recorded. Each shortcut gets
        // the trigger the script assigns to its id. Failing that, it gets its preferred_trigger
        // when assignsPreferred is set. If neither gives a valid value, the shortcut is left out
        // of the answer.
        QList<PortalShortcutEntry> asked;
        arguments.value(1).value<QDBusArgument>() >> asked;
        m_askedShortcuts.clear();
        QList<PortalShortcutEntry> given;
        for (const PortalShortcutEntry& entry : asked) {
            m_askedShortcuts.emplace_back(entry.id, entry.properties);
            QVariant trigger;
            if (const auto assigned = m_script.assignedTriggers.find(entry.id);
                assigned != m_script.assignedTriggers.end()) {
                trigger = assigned->second;
            } else if (m_script.assignsPreferred) {
                trigger = entry.properties.value("preferred_trigger");
            }
            if (trigger.isValid()) {
                given.append({entry.id,
                              {{"description", entry.properties.value("description")},
                               {"trigger_description", trigger}}});
            }
        }
        results.insert("shortcuts", QVariant::fromValue(given));
    } else if (screenshot && method == "Screenshot") {
        // Without a screenshotUri callback, a granted Screenshot answers with no uri.
        if (m_script.screenshotUri) {
            results.insert("uri", m_script.screenshotUri());
        }
    } else if (method != "SelectSources" && method != "SelectDevices") {
        // Any method not handled above is refused here. SelectSources and SelectDevices are the
        // exceptions: they go on with empty results.
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, "no such method"));
        return true;
    }
    // An unanswered method gets its reply carrying the request path, but no Response signal is
    // ever sent.
    if (m_script.unanswered.contains(method)) {
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(requestPath))));
        return true;
    }
    // A method missing from responses is granted with code 0. With any other code, the Response
    // carries an empty map instead of the results.
    const uint32_t code = m_script.responses.count(method) ? m_script.responses.at(method) : 0;
    QDBusMessage response =
        QDBusMessage::createSignal(requestPath, "org.freedesktop.portal.Request", "Response");
    response << code << (code == 0 ? results : QVariantMap());
    const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusObjectPath(requestPath)));
    // With answersBeforeReply, the client sees the Response on the request path before the reply
    // that tells it that path.
    if (m_script.answersBeforeReply) {
        connection.send(response);
        connection.send(reply);
    } else {
        connection.send(reply);
        connection.send(response);
    }
    return true;
}

} // namespace Ferrowind::Testing
