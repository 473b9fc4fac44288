/*
 * Opens a screen-cast session through the desktop's portals over D-Bus. open runs CreateSession,
 * then SelectDevices on the RemoteDesktop portal when the pointer is wanted and that portal
 * remembers grants, then SelectSources, then Start. It reads the shared streams from Start's
 * answer and opens a PipeWire descriptor. ScreenCastSession holds the session handle, the streams
 * and that descriptor; it closes the descriptor and the session when destroyed, unless the
 * descriptor was taken. Restore tokens are loaded before, and saved after, a monitor source's
 * selection, so that a remembered choice can skip the dialog.
 */
#include "ScreenCastPortal.h"
#include "PortalLogging.h"
#include "PortalPointer.h"
#include "PortalTypes.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

namespace Ferrowind {

namespace {

// The reason that every request of this session shows or logs.
const QString screenSharing = QStringLiteral("screen sharing");
// These are bit flags of the portal's cursor-mode and device-type masks, tested with '&'.
constexpr uint32_t hiddenCursor = 1;
/// The permission lasts until the user revokes it.
constexpr uint32_t persistUntilRevoked = 2;
constexpr uint32_t pointerDevice = 2;
/// The first version of the RemoteDesktop portal that remembers a session's permission.
constexpr uint32_t persistentRemoteDesktop = 2;

// Reads any (ii) pair; a value of some other kind gives no point. It is used for both position and
// size.
std::optional<QPoint> pointOf(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>()) {
        return std::nullopt;
    }
    PortalIntPair pair;
    value.value<QDBusArgument>() >> pair;
    return QPoint(pair.first, pair.second);
}

/// Whether the desktop can let a screen-cast session control the pointer and remember that it may. An
/// older RemoteDesktop portal would ask at every capture, where screen sharing alone asks once.
bool offersRememberedPointer(const QDBusConnection& bus) {
    // Both properties must be readable for the pointer to count as offered.
    const auto version = PortalRequest::property(bus, PortalPointer::interface, "version");
    const auto devices = PortalRequest::property(bus, PortalPointer::interface, "AvailableDeviceTypes");
    const bool offered =
        version && *version >= persistentRemoteDesktop && devices && (*devices & pointerDevice);
    qCInfo(lcPortal) << "pointer control through the RemoteDesktop portal:"
                     << (offered ? "offered" : "not offered") << "(version" << version.value_or(0) << ")";
    return offered;
}

Expected<int, PortalError> openPipeWireRemote(const QDBusConnection& bus, const QString& session) {
    QDBusMessage message = QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path,
                                                          ScreenCastPortal::interface, "OpenPipeWireRemote");
    message.setArguments({QVariant::fromValue(QDBusObjectPath(session)), QVariantMap()});
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(message);
    if (!reply.isValid() || !reply.value().isValid()) {
        return unexpected(PortalError{
            PortalRefusal::failed,
            ("The desktop did not connect Ferrowind to its screen stream: " + reply.error().message())
                .toStdString()});
    }
    // The reply's descriptor closes with it: ours is a copy.
    const int fd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 3);
    if (fd < 0) {
        return unexpected(PortalError{PortalRefusal::failed, "Ferrowind could not keep the screen stream."});
    }
    return fd;
}

} // namespace

ScreenCastSession::ScreenCastSession(QDBusConnection bus, QString handle,
                                     std::vector<ScreenCastStreamInfo> streams, int pipeWireFd)
    : m_bus(std::move(bus)), m_handle(std::move(handle)), m_streams(std::move(streams)),
      m_pipeWireFd(pipeWireFd) {}

ScreenCastSession::~ScreenCastSession() {
    // A descriptor handed out by takePipeWireFd is -1 here and is left to its new owner.
    if (m_pipeWireFd >= 0) {
        close(m_pipeWireFd);
    }
    // asyncCall sends Close without waiting for a reply, so the destructor does not block on the
    // desktop.
    m_bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service, m_handle,
                                                   "org.freedesktop.portal.Session", "Close"));
}

void ScreenCastSession::grant(std::vector<ScreenCastStreamInfo> streams, int pipeWireFd) {
    m_streams = std::move(streams);
    m_pipeWireFd = pipeWireFd;
}

int ScreenCastSession::takePipeWireFd() {
    // After this call the session no longer owns the descriptor, and a second call returns -1.
    return std::exchange(m_pipeWireFd, -1);
}

std::vector<ScreenCastStreamInfo> ScreenCastPortal::streamsOf(const QVariantMap& results) {
    // The types must be registered before the reply can be read into them.
    registerPortalTypes();
    std::vector<ScreenCastStreamInfo> streams;
    const QVariant value = results.value("streams");
    // An answer with no streams gives an empty list, which open turns into a failure.
    if (!value.canConvert<QDBusArgument>()) {
        return streams;
    }
    QList<PortalStreamEntry> entries;
    value.value<QDBusArgument>() >> entries;
    for (const PortalStreamEntry& entry : entries) {
        ScreenCastStreamInfo stream;
        stream.node = entry.node;
        stream.position = pointOf(entry.properties.value("position"));
        // A size that is not positive is left unset, and sharesOtherDisplay then skips the size
        // comparison.
        if (const auto size = pointOf(entry.properties.value("size"));
            size && size->x() > 0 && size->y() > 0) {
            stream.size = QSize(size->x(), size->y());
        }
        streams.push_back(stream);
    }
    return streams;
}

Expected<std::unique_ptr<ScreenCastSession>, PortalError>
ScreenCastPortal::open(const Settings& settings, PortalCancellation& cancellation) {
    const QDBusConnection& bus = settings.bus;
    if (!bus.isConnected()) {
        return unexpected(
            PortalError{PortalRefusal::unavailable, "There is no session bus to reach the desktop."});
    }
    // All three conditions must hold, so a window source never asks for the pointer.
    const bool combined =
        settings.withPointer && settings.source == ScreenCastSource::monitor && offersRememberedPointer(bus);
    // A session that controls the pointer is made, started and remembered by the RemoteDesktop portal; its
    // screen is chosen through the ScreenCast portal all the same.
    const QString sessionInterface = combined ? PortalPointer::interface : interface;
    // Separate token stores keep a token from one portal from being handed to the other.
    const RestoreTokenStore& tokens = combined ? settings.pointerRestoreTokens : settings.restoreTokens;
    const auto created = PortalRequest::call(bus, sessionInterface, "CreateSession", {},
                                             {{"session_handle_token", PortalRequest::newToken()}},
                                             screenSharing, cancellation);
    if (!created) {
        return unexpected(created.error());
    }
    const QString session = created->value("session_handle").toString();
    if (session.isEmpty()) {
        return unexpected(PortalError{PortalRefusal::failed, "The desktop made no screen-sharing session."});
    }
    // From here on the session closes with this object, whatever happens.
    auto granted = std::make_unique<ScreenCastSession>(bus, session, std::vector<ScreenCastStreamInfo>{}, -1);

    // Only monitor sources are remembered, and only where a loader is set.
    const bool persists = settings.source == ScreenCastSource::monitor && tokens.load;
    QVariantMap persistence;
    if (persists) {
        persistence.insert("persist_mode", persistUntilRevoked);
        // An empty token asks the user again and still requests that the answer be remembered.
        if (const QString token = tokens.load(); !token.isEmpty()) {
            persistence.insert("restore_token", token);
        }
    }
    const QVariantList onSession{QVariant::fromValue(QDBusObjectPath(session))};
    if (combined) {
        // In a combined session the persistence options go with SelectDevices, so SelectSources
        // below omits them.
        QVariantMap devices = persistence;
        devices.insert("types", pointerDevice);
        const auto selected = PortalRequest::call(bus, PortalPointer::interface, "SelectDevices", onSession,
                                                  devices, screenSharing, cancellation);
        if (!selected) {
            return unexpected(selected.error());
        }
    }
    // The source's value is sent as the types mask, and "multiple" false asks for a single stream.
    QVariantMap selection{{"types", static_cast<uint32_t>(settings.source)}, {"multiple", false}};
    // The cursor is hidden only where the portal offers that mode; otherwise the portal's default
    // applies.
    if (const auto cursors = PortalRequest::property(bus, interface, "AvailableCursorModes");
        cursors && (*cursors & hiddenCursor)) {
        selection.insert("cursor_mode", hiddenCursor);
    }
    if (!combined) {
        selection.insert(persistence);
    }
    const auto selected = PortalRequest::call(bus, interface, "SelectSources", onSession, selection,
                                              screenSharing, cancellation);
    if (!selected) {
        return unexpected(selected.error());
    }
    const auto started = PortalRequest::call(
        bus, sessionInterface, "Start", onSession + QVariantList{QString()}, {}, screenSharing, cancellation);
    if (!started) {
        return unexpected(started.error());
    }
    // Each token restores once: the answer brings the one for next time.
    if (persists && started->contains("restore_token") && tokens.save) {
        tokens.save(started->value("restore_token").toString());
    }
    if (combined) {
        // The user may share the screen and still turn control of the pointer down.
        granted->setControlsPointer((started->value("devices").toUInt() & pointerDevice) != 0);
    }
    std::vector<ScreenCastStreamInfo> streams = streamsOf(*started);
    if (streams.empty()) {
        return unexpected(PortalError{PortalRefusal::failed, "The desktop shared no screen."});
    }
    const auto fd = openPipeWireRemote(bus, session);
    if (!fd) {
        return unexpected(fd.error());
    }
    qCInfo(lcPortal) << "screen sharing granted:" << streams.size() << "stream(s), node"
                     << streams.front().node;
    // The streams and the descriptor are stored only once both have arrived, so a failed
    // descriptor leaves the session with nothing to close but itself.
    granted->grant(std::move(streams), *fd);
    return granted;
}

} // namespace Ferrowind
