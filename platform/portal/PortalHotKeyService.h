#pragma once

#include "PortalGlobalShortcuts.h"

#include <capture/HotKeyService.h>

#include <QDBusConnection>
#include <QObject>

#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace Ferrowind {

/// Global shortcuts through the desktop's GlobalShortcuts portal. The desktop binds all of a program's
/// keys at once, perhaps after asking the user, and answers later: a registration is accepted for the
/// time being, every change binds all registered keys again in a new session (changes made together bind
/// together), and a key the desktop left out or bound to other keys is reported refused, as are all keys
/// of a session the desktop ends.
class PortalHotKeyService final : public QObject, public HotKeyService {
    Q_OBJECT

public:
    /// Binds through the portal reached over `bus`; made only where the desktop offers that portal.
    explicit PortalHotKeyService(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalHotKeyService() override;

    bool isAvailable() const override { return true; }
    bool keysStayBound() const override { return true; }
    bool installHandler(Handlers handlers) override;
    void removeHandler() override;
    bool registerHotKey(uint32_t id, const HotKey& hotKey, const HotKeyPurpose& purpose) override;
    void unregisterHotKey(uint32_t id) override;

private:
    struct Registration {
        HotKey hotKey;
        HotKeyPurpose purpose;
    };
    using Registrations = std::map<uint32_t, Registration>;
    using BindingResult = Expected<PortalShortcutBindings, PortalError>;

    void scheduleBinding();
    void bind();
    void finishBinding(const Registrations& asked, const BindingResult& result);
    /// The keys of `asked` that `bindings` does not bind as asked.
    static std::vector<uint32_t> refusedAmong(const Registrations& asked,
                                              const PortalShortcutBindings& bindings);
    /// Forgets the keys among `ids` that are still registered and reports them.
    void refuse(const std::vector<uint32_t>& ids);
    void deliverPress(const QString& name);
    /// The desktop ended the session: its keys are gone, which the user is told as for keys refused.
    void sessionClosed();

    QDBusConnection m_bus;
    Handlers m_handlers;
    Registrations m_registered;
    bool m_bindingScheduled = false;
    /// Keys changed while the desktop was answering: its answer is outdated.
    bool m_bindAgain = false;
    std::unique_ptr<PortalCancellation> m_cancellation;
    std::thread m_binding;
    /// The session of the last binding the desktop answered; its presses.
    std::unique_ptr<PortalShortcutPresses> m_presses;
};

} // namespace Ferrowind
