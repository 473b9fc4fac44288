/*
 * Sends `Notify` calls over D-Bus to the freedesktop notification service when a file was saved.
 * It remembers the folder of each saved file under the id the server returns. When the server
 * emits `ActionInvoked`, that id is looked up and the folder opened through `m_openFolder`.
 * `NotificationClosed` removes the entry, so `m_folders` holds only notifications still open.
 * Without a session bus nothing is subscribed and `announceSaved` returns at once.
 */
#include "DesktopNotifications.h"
#include "AppLogging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace Ferrowind {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
/// How long the server keeps the notification, in milliseconds; -1 would leave it to the server.
constexpr int expireTimeout = 8000;

// The default opener: it hands the folder to the desktop's URL handler and only logs when nothing
// opened it.
void openWithDesktop(const QString& folder) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        qCWarning(lcApp) << "no program opened the folder of a saved screenshot";
    }
}

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, OpenFolder openFolder, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)),
      m_openFolder(openFolder ? std::move(openFolder) : OpenFolder(openWithDesktop)) {
    if (!m_bus.isConnected()) {
        qCInfo(lcApp) << "no session bus: saved files are not announced";
        return;
    }
    // These are bus signals, so they connect through SLOT strings whose argument lists must match
    // the signals: id and action key, then id and close reason.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifications::announceSaved(const QString& title, const QString& savedPath) {
    if (!m_bus.isConnected()) {
        return;
    }
    const QFileInfo saved(savedPath);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // The list alternates key and label. "default" is the key the spec sends when the notification
    // body is activated; `showFolderAction` is the button. Both open the folder.
    const QStringList actions{QStringLiteral("default"), QStringLiteral("Show in Folder"),
                              QString::fromLatin1(showFolderAction), QStringLiteral("Show in Folder")};
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("ferrowind")},
                            {QStringLiteral("category"), QStringLiteral("transfer.complete")}};
    // Notify's arguments follow the spec's order: application name, replaces-id 0 (a new
    // notification), icon, summary, body (the file's name only), actions, hints, timeout.
    call << QStringLiteral("Ferrowind") << uint(0) << QStringLiteral("ferrowind") << title << saved.fileName()
         << actions << hints << expireTimeout;
    // The call is asynchronous, so a slow or missing server never blocks the event loop. The
    // watcher is parented to this object.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, folder = saved.absolutePath()](QDBusPendingCallWatcher* finished) {
                // `deleteLater` is used because the watcher is still emitting `finished` when this
                // runs.
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    // Most often no notification server runs; the status line said it all already.
                    qCInfo(lcApp).noquote() << "no notification for a saved file:" << reply.error().message();
                    return;
                }
                // Only a successful reply stores a folder, keyed by the server's id. The folder
                // was computed before the call, so a later change of `saved` cannot affect it.
                m_folders[reply.value()] = folder;
            });
}

void DesktopNotifications::actionInvoked(uint id, const QString& action) {
    const auto found = m_folders.find(id);
    if (found == m_folders.end()) {
        return; // another program's notification
    }
    // Any other action key is ignored, and the entry stays until the notification closes.
    if (action == QLatin1String("default") || action == QLatin1String(showFolderAction)) {
        m_openFolder(found->second);
    }
}

void DesktopNotifications::notificationClosed(uint id, uint) {
    // The close reason is not used. Erasing an id that was never stored does nothing.
    m_folders.erase(id);
}

} // namespace Ferrowind
