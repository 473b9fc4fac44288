#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Ferrowind::Testing {

/// The desktop's portal service on a private bus, scripted by the test: the ScreenCast, RemoteDesktop,
/// Screenshot and GlobalShortcuts portals' requests answered with a grant, a cancel (1) or a refusal (2), or
/// left unanswered, and what it was asked recorded.
class FakePortal final : public QDBusVirtualObject {
    Q_OBJECT
public:
    struct Script {
        /// The response each request method gives (CreateSession, SelectSources, Start); 0 when not listed.
        std::map<QString, uint32_t> responses;
        /// Request methods that never answer, as a dialog the user leaves open.
        QStringList unanswered;
        bool hasScreenCast = true;
        /// Sends the answer before the method's reply, as a fast desktop may.
        bool answersBeforeReply = false;
        uint32_t node = 0;
        std::optional<QPoint> position;
        std::optional<QSize> size;
        QString restoreToken = "restore-1";
        /// A new connection to the PipeWire daemon for each OpenPipeWireRemote.
        std::function<int()> openPipeWire;
        /// The RemoteDesktop portal's version; 0 for none.
        uint32_t remoteDesktopVersion = 0;
        /// The devices a RemoteDesktop session's Start grants (2: the pointer).
        uint32_t grantedDevices = 2;
        /// Called with each scroll of the pointer, in pixels.
        std::function<void(double dx, double dy)> onPointerAxis;
        /// The Screenshot portal's version; 0 for none.
        uint32_t screenshotVersion = 0;
        /// The URI a granted Screenshot request answers with; none where unset.
        std::function<QString()> screenshotUri;
        /// The GlobalShortcuts portal's version; 0 for none.
        uint32_t globalShortcutsVersion = 0;
        /// The keys the desktop assigns, as it describes them, by shortcut id; a shortcut not listed is left
        /// out of the answer, as one taken by another program, unless `assignsPreferred`.
        std::map<QString, QString> assignedTriggers;
        /// Shortcuts not listed above get the keys they prefer.
        bool assignsPreferred = false;
    };

    /// Serves on `bus` (a connection of its own) under the portal's name, on a thread of its own.
    static std::unique_ptr<FakePortal> start(QDBusConnection bus, Script script);
    ~FakePortal() override;

    void setScript(Script script);
    /// The options of the last call of `method`.
    QVariantMap lastOptions(const QString& method) const;
    int calls(const QString& method) const;
    int closedSessions() const;
    int closedRequests() const;
    /// The shortcuts the last BindShortcuts asked for: id and properties.
    std::vector<std::pair<QString, QVariantMap>> askedShortcuts() const;
    /// The session the last CreateSession made.
    QString lastSession() const;
    /// Reports a press of the shortcut `id` of `session`, as the desktop does.
    void activate(const QString& session, const QString& id);
    /// Ends `session` on the desktop's side, as a desktop whose portal restarts does.
    void endSession(const QString& session);
    /// Where the pointer was last placed: the stream's node and the position in it.
    std::optional<std::pair<uint32_t, QPointF>> pointerPosition() const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    FakePortal(QDBusConnection bus, Script script);

    QDBusConnection m_bus;
    QThread m_thread;
    mutable std::mutex m_mutex;
    Script m_script;
    std::map<QString, QVariantMap> m_options;
    std::map<QString, int> m_calls;
    int m_closedSessions = 0;
    int m_closedRequests = 0;
    std::optional<std::pair<uint32_t, QPointF>> m_pointerPosition;
    std::vector<std::pair<QString, QVariantMap>> m_askedShortcuts;
    QString m_lastSession;
};

} // namespace Ferrowind::Testing
