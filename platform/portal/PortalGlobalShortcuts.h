#pragma once

#include "PortalRequest.h"

#include <capture/HotKey.h>

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace Ferrowind {

/// A shortcut the program asks the desktop for: a name of its own that never changes, what it does in
/// the user's words, and the keys it would like (the desktop decides).
struct PortalShortcut {
    QString id;
    QString description;
    std::optional<HotKey> preferred;
};

/// A shortcut the desktop bound, with the keys it assigned as the desktop describes them.
struct PortalShortcutBinding {
    QString id;
    QString trigger;

    bool operator==(const PortalShortcutBinding&) const = default;
};

/// What one binding brought: the session the shortcuts live in, the ones bound, and the ones the desktop
/// left out (taken by another program, or turned down by the user).
struct PortalShortcutBindings {
    QString session;
    std::vector<PortalShortcutBinding> bound;
    std::vector<QString> refused;
};

/// The GlobalShortcuts portal: the desktop binds the keys (usually after asking the user in a dialog of
/// its own) and reports each press as the session's Activated signal. A session binds once; other keys
/// need a new session.
class PortalGlobalShortcuts {
public:
    static constexpr const char* interface = "org.freedesktop.portal.GlobalShortcuts";

    static bool isOffered(const QDBusConnection& bus);

    /// Creates a session and binds `shortcuts` in it. Blocks the calling thread until the desktop
    /// answered: never call it on the main thread. A session that was made is closed when binding fails.
    static Expected<PortalShortcutBindings, PortalError> bind(const QDBusConnection& bus,
                                                              const std::vector<PortalShortcut>& shortcuts,
                                                              PortalCancellation& cancellation);
    /// Ends a session: the desktop lets its keys go.
    static void closeSession(const QDBusConnection& bus, const QString& session);
};

/// The presses of one session's shortcuts, reported on the thread this object lives on, and the end of the
/// session where the desktop ends it; closes the session when destroyed.
class PortalShortcutPresses final : public QObject {
    Q_OBJECT
public:
    PortalShortcutPresses(QDBusConnection bus, QString session, QObject* parent = nullptr);
    ~PortalShortcutPresses() override;

    const QString& session() const { return m_session; }

signals:
    void activated(const QString& id);
    /// The desktop ended the session: its keys no longer reach the program.
    void closed();

private slots:
    void onActivated(const QDBusMessage& message);
    void onClosed();

private:
    QDBusConnection m_bus;
    QString m_session;
};

} // namespace Ferrowind
